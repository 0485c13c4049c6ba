#include "tests/support/fake_workers.h"

#include <thread>

namespace testing_support {

platform::PhaseOutcome ThreadWorkers::RunAll(const std::vector<platform::Job>& jobs,
                                             const std::function<void()>& whileWaiting) {
  platform::JobBoard board(jobs);
  running_.store(&board);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < workers_; ++i) threads.emplace_back([&] { board.Work(); });
  for (std::thread& thread : threads) thread.join();
  running_.store(nullptr);
  whileWaiting();
  return board.TakeOutcome();
}

void ThreadWorkers::StopRunning() {
  if (platform::JobBoard* board = running_.load()) board->StopAll();
}

}  // namespace testing_support
