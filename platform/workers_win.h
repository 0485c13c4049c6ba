#pragma once

#include <windows.h>

#include "platform/services.h"

namespace platform {

// The first phase's workers: threads of the statically linked C run-time (_beginthreadex, so that
// its per-thread state and exceptions work in them), one per processor and never more than there
// are jobs. A worker touches no window. Meanwhile the window thread keeps the installer's windows
// painted under the busy cursor and answers what other programs send (the end of the session
// among them); keys and clicks stay queued, to be discarded before the next window or message.
class WindowThreadWorkers : public Workers {
 public:
  // At most this many workers; none given: one per processor.
  explicit WindowThreadWorkers(unsigned workers = 0);
  std::vector<std::exception_ptr> RunAll(const std::vector<Job>& jobs,
                                         const std::function<void()>& whileWaiting) override;
  unsigned workers() const { return workers_; }

 private:
  unsigned workers_;
};

// The processors that the system schedules this process on.
unsigned ProcessorCount();

}  // namespace platform
