#include "platform/job_board.h"

namespace platform {

void JobBoard::Work() noexcept {
  for (;;) {
    const std::size_t job = next_.fetch_add(1);
    if (job >= jobs_.size() || job > firstFailed_.load()) return;
    // Whatever a job throws is carried to the window thread and thrown again there, where the
    // installation's own handlers decide about it: nothing is swallowed here.
    try {
      jobs_[job]();
    } catch (...) {
      failures_[job] = std::current_exception();
      NoteFailure(job);
    }
  }
}

void JobBoard::NoteFailure(std::size_t job) {
  std::size_t first = firstFailed_.load();
  while (job < first && !firstFailed_.compare_exchange_weak(first, job)) {
  }
}

}  // namespace platform
