#include "tests/support/fake_workers.h"

#include <thread>

#include "platform/job_board.h"

namespace testing_support {

std::vector<std::exception_ptr> ThreadWorkers::RunAll(const std::vector<platform::Job>& jobs,
                                                      const std::function<void()>& whileWaiting) {
  platform::JobBoard board(jobs);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < workers_; ++i) threads.emplace_back([&] { board.Work(); });
  for (std::thread& thread : threads) thread.join();
  whileWaiting();
  return board.Failures();
}

}  // namespace testing_support
