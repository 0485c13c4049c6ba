#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

namespace platform {

// The first phase's jobs as the workers share them: each worker takes the next job in the order
// until none is left, or until every job left comes after one that failed. What a job throws is
// kept for the window thread, which reports the first failure in the order, whatever the order in
// which the jobs ended. Only atomics: the statically linked run-time's thread model has no mutex.
class JobBoard {
 public:
  explicit JobBoard(const std::vector<std::function<void()>>& jobs)
      : jobs_(jobs), failures_(jobs.size()), firstFailed_(jobs.size()) {}
  JobBoard(const JobBoard&) = delete;
  JobBoard& operator=(const JobBoard&) = delete;

  // What each worker runs, on its own thread, until no job is left for it.
  void Work() noexcept;
  // What each job threw, in the jobs' order; read once every worker has returned from Work.
  std::vector<std::exception_ptr> TakeFailures() { return std::move(failures_); }

 private:
  void NoteFailure(std::size_t job);

  const std::vector<std::function<void()>>& jobs_;
  std::vector<std::exception_ptr> failures_;  // each slot written by the one worker that ran its job
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> firstFailed_;  // the jobs' count while none has failed
};

}  // namespace platform
