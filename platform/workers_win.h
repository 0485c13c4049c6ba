#pragma once

#include <windows.h>

#include <string>

#include "platform/media_drive_win.h"
#include "platform/services.h"

namespace platform {

class WorkerThreads;

// The first phase's workers: threads of the statically linked C run-time (_beginthreadex, so that
// its per-thread state and exceptions work in them), never more than there are jobs. A worker
// touches no window. Meanwhile the window thread keeps the installer's windows painted under the
// busy cursor and answers what other programs send (the end of the session among them); keys and
// clicks stay queued, to be discarded before the next window or message. Once the outcome is known
// (every job ended, or one failed and every job before it ended), the window thread stops the rest,
// cancels their stalled reads where the system can, and gives them a moment to go with their
// temporary files: a job that does not end within it is left behind, holding what it needs.
class WindowThreadWorkers : public Workers {
 public:
  // At most this many workers.
  explicit WindowThreadWorkers(unsigned workers);
  PhaseOutcome RunAll(const std::vector<Job>& jobs, const std::function<void()>& whileWaiting) override;
  void StopRunning() override;
  unsigned workers() const { return workers_; }

 private:
  unsigned workers_;
  WorkerThreads* running_ = nullptr;  // while RunAll waits
};

// The processors that the system schedules this process on: those of its affinity mask.
unsigned ProcessorCount();

}  // namespace platform
