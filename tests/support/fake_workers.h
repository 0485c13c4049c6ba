#pragma once

#include <atomic>

#include "platform/job_board.h"
#include "platform/services.h"

namespace testing_support {

// The first phase's workers as plain threads of the test's own platform, this many of them. The
// window thread's wait is only its call of whileWaiting once the workers have ended.
class ThreadWorkers : public platform::Workers {
 public:
  explicit ThreadWorkers(unsigned workers) : workers_(workers) {}
  platform::PhaseOutcome RunAll(const std::vector<platform::Job>& jobs,
                                const std::function<void()>& whileWaiting) override;
  // Stops the jobs of the RunAll under way, from any thread.
  void StopRunning() override;

 private:
  unsigned workers_;
  std::atomic<platform::JobBoard*> running_{nullptr};
};

}  // namespace testing_support
