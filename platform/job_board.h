#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <vector>

#include "platform/services.h"

namespace platform {

// The first phase's jobs as the workers share them: each worker takes the next job in the order
// until none is left, or until every job left comes after one that failed. A job after the first
// failure in the order is stopped, and what it throws is dropped: its result could not be reported.
// What the others throw is kept for the window thread, which reports the first failure in the
// order, whatever the order in which the jobs ended. Only atomics: the statically linked run-time's
// thread model has no mutex. The board keeps its own copy of the jobs and their staged copies, so
// that a worker that could not be stopped may outlive the caller's wait, holding the board alive.
class JobBoard {
 public:
  explicit JobBoard(std::vector<Job> jobs);
  JobBoard(const JobBoard&) = delete;
  JobBoard& operator=(const JobBoard&) = delete;
  ~JobBoard() { DropCopies(); }

  // What each worker runs, on its own thread, until no job is left for it.
  void Work() noexcept;
  // Stops every job, running or not (the end of the session).
  void StopAll() { allStopped_.store(true); }
  // Whether the job is stopped: the session ends, or a job before it failed.
  bool Stopped(std::size_t job) const { return allStopped_.load() || job > firstFailed_.load(); }
  // Whether the phase's outcome is known: every job has ended, or one has failed and every job
  // before it has ended. Jobs after the failure may still run.
  bool Decided() const;
  // What each job threw, in the jobs' order; nothing for the jobs after the first failure. Read
  // once Decided.
  std::vector<std::exception_ptr> Failures() const;
  // Deletes the copies staged so far, with their temporary files; a stopped job that ends later
  // deletes its own.
  void DropCopies();
  // The phase as the window thread takes it, once Decided: every copy when no job failed; otherwise
  // the failures, the copies dropped.
  PhaseOutcome TakeOutcome();

 private:
  class Stop;

  void Run(std::size_t job) noexcept;
  void HandOver(std::size_t job, std::unique_ptr<StagedCopy> copy);
  void NoteFailure(std::size_t job);
  bool EndedUpTo(std::size_t last) const;

  const std::vector<Job> jobs_;
  std::vector<std::exception_ptr> failures_;  // each slot written by the one worker that ran its job
  // Each job's staged copy, owned by whichever thread takes it out of the slot: the job that hands
  // it over and the window thread exchange it, so that never both delete it, nor neither.
  std::unique_ptr<std::atomic<StagedCopy*>[]> copies_;
  std::unique_ptr<std::atomic<bool>[]> ended_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> firstFailed_;  // the jobs' count while none has failed
  std::atomic<bool> allStopped_{false};
};

}  // namespace platform
