#include "platform/job_board.h"

#include <algorithm>
#include <utility>

namespace platform {

// A job's view of the board: stopped once a job before it failed or the session ends.
class JobBoard::Stop final : public JobStop {
 public:
  Stop(const JobBoard& board, std::size_t job) : board_(board), job_(job) {}
  bool Stopped() const override { return board_.Stopped(job_); }

 private:
  const JobBoard& board_;
  std::size_t job_;
};

JobBoard::JobBoard(std::vector<Job> jobs)
    : jobs_(std::move(jobs)),
      failures_(jobs_.size()),
      copies_(new std::atomic<StagedCopy*>[jobs_.size()]()),
      ended_(new std::atomic<bool>[jobs_.size()]()),
      firstFailed_(jobs_.size()) {}

void JobBoard::Work() noexcept {
  for (;;) {
    const std::size_t job = next_.fetch_add(1);
    if (job >= jobs_.size() || Stopped(job)) return;
    Run(job);
  }
}

// Whatever a job that is still wanted throws is carried to the window thread and thrown again
// there, where the installation's own handlers decide about it: nothing is swallowed here.
void JobBoard::Run(std::size_t job) noexcept {
  const Stop stop(*this, job);
  try {
    HandOver(job, jobs_[job](stop));
  } catch (...) {
    if (!Stopped(job)) {
      failures_[job] = std::current_exception();
      NoteFailure(job);
    }
  }
  ended_[job].store(true);
}

// A job stopped by now takes its copy back and deletes it; otherwise the window thread's DropCopies
// or TakeOutcome, which come after the stop, find it in the slot.
void JobBoard::HandOver(std::size_t job, std::unique_ptr<StagedCopy> copy) {
  delete copies_[job].exchange(copy.release());
  if (Stopped(job)) delete copies_[job].exchange(nullptr);
}

void JobBoard::DropCopies() {
  for (std::size_t job = 0; job < jobs_.size(); ++job) delete copies_[job].exchange(nullptr);
}

PhaseOutcome JobBoard::TakeOutcome() {
  PhaseOutcome outcome;
  outcome.failures = Failures();
  const bool failed = firstFailed_.load() < jobs_.size();
  for (std::size_t job = 0; job < jobs_.size() && !failed; ++job)
    outcome.staged.emplace_back(copies_[job].exchange(nullptr));
  const bool whole = std::all_of(outcome.staged.begin(), outcome.staged.end(),
                                 [](const std::unique_ptr<StagedCopy>& copy) { return copy != nullptr; });
  if (failed || !whole) {
    outcome.staged.clear();
    DropCopies();
    // A phase stopped whole (the session ends, and the program with it) has no copies to give.
    if (!failed) outcome.failures.front() = std::make_exception_ptr(JobStopped());
  }
  return outcome;
}

void JobBoard::NoteFailure(std::size_t job) {
  std::size_t first = firstFailed_.load();
  while (job < first && !firstFailed_.compare_exchange_weak(first, job)) {
  }
}

bool JobBoard::EndedUpTo(std::size_t last) const {
  for (std::size_t job = 0; job <= last; ++job) {
    if (!ended_[job].load()) return false;
  }
  return true;
}

bool JobBoard::Decided() const {
  if (jobs_.empty()) return true;
  const std::size_t first = firstFailed_.load();
  return EndedUpTo(first < jobs_.size() ? first : jobs_.size() - 1);
}

std::vector<std::exception_ptr> JobBoard::Failures() const {
  const std::size_t first = firstFailed_.load();
  std::vector<std::exception_ptr> failures(jobs_.size());
  for (std::size_t job = 0; job < jobs_.size() && job <= first; ++job) failures[job] = failures_[job];
  return failures;
}

}  // namespace platform
