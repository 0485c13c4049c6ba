#include "platform/workers_win.h"

#include <process.h>

#include <algorithm>
#include <vector>

#include "platform/handles_win.h"
#include "platform/job_board.h"

namespace platform {
namespace {

// How often the window thread looks at the progress while nothing else wakes it.
constexpr DWORD kProgressIntervalMs = 100;
// What one wait can watch besides the thread's own queue.
constexpr unsigned kMostWorkers = MAXIMUM_WAIT_OBJECTS - 1;

unsigned __stdcall RunWorker(void* board) {
  static_cast<JobBoard*>(board)->Work();
  return 0;
}

// The started workers, each owned until it has ended: the owner waits for every one before it
// closes their handles, so no worker outlives the phase, whatever ends the wait.
class WorkerThreads {
 public:
  WorkerThreads(JobBoard& board, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const auto thread = _beginthreadex(nullptr, 0, RunWorker, &board, 0, nullptr);
      if (thread == 0) break;
      threads_.emplace_back(reinterpret_cast<HANDLE>(thread));
    }
    // A system out of threads still gets the work done, on the window thread itself.
    if (threads_.empty()) board.Work();
  }
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;
  ~WorkerThreads() {
    for (const KernelObject& thread : threads_) WaitForSingleObject(thread.get(), INFINITE);
  }

  std::vector<HANDLE> Running() const {
    std::vector<HANDLE> handles;
    for (const KernelObject& thread : threads_) handles.push_back(thread.get());
    return handles;
  }

 private:
  std::vector<KernelObject> threads_;
};

// The wait cursor over the installer's windows while the workers run. The thread reads no mouse
// input meanwhile, so nothing asks its windows for another cursor until it is put back.
class BusyCursor {
 public:
  BusyCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
  ~BusyCursor() { SetCursor(previous_); }

 private:
  HCURSOR previous_;
};

// Paints what needs painting in the thread's windows. Reading the queue also delivers the messages
// that other threads send meanwhile; nothing else is taken from the queue.
void PaintWindows() {
  MSG message;
  while (PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&message);
}

void WaitUntilEnded(std::vector<HANDLE> running, const std::function<void()>& whileWaiting) {
  while (!running.empty()) {
    const auto count = static_cast<DWORD>(running.size());
    const DWORD woken =
        MsgWaitForMultipleObjects(count, running.data(), FALSE, kProgressIntervalMs, QS_PAINT | QS_SENDMESSAGE);
    if (woken == WAIT_FAILED) return;  // the owner of the threads still waits for each
    if (woken < WAIT_OBJECT_0 + count) running.erase(running.begin() + (woken - WAIT_OBJECT_0));
    PaintWindows();
    whileWaiting();
  }
}

}  // namespace

unsigned ProcessorCount() {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  return std::max<unsigned>(1, system.dwNumberOfProcessors);
}

WindowThreadWorkers::WindowThreadWorkers(unsigned workers)
    : workers_(std::min(kMostWorkers, workers == 0 ? ProcessorCount() : workers)) {}

std::vector<std::exception_ptr> WindowThreadWorkers::RunAll(const std::vector<Job>& jobs,
                                                            const std::function<void()>& whileWaiting) {
  JobBoard board(jobs);
  {
    const BusyCursor busy;
    const WorkerThreads threads(board, std::min<std::size_t>(workers_, jobs.size()));
    WaitUntilEnded(threads.Running(), whileWaiting);
  }
  return board.Failures();
}

}  // namespace platform
