#include "platform/workers_win.h"

#include <process.h>

#include <algorithm>
#include <bitset>
#include <memory>
#include <utility>
#include <vector>

#include "platform/handles_win.h"
#include "platform/job_board.h"
#include "platform/system_functions_win.h"

namespace platform {
namespace {

// How often the window thread looks at the progress while nothing else wakes it.
constexpr DWORD kProgressIntervalMs = 100;
// What one wait can watch besides the thread's own queue.
constexpr unsigned kMostWorkers = MAXIMUM_WAIT_OBJECTS - 1;
// How long stopped jobs get to end, their temporary files deleted, once the outcome is known: the
// failure's message comes within 200 ms of it, whatever a stalled read does.
constexpr DWORD kStoppedJobsPatienceMs = 100;
// The same at the end of the session: Windows gives a program about five seconds to return from
// WM_ENDSESSION (Vista on, twenty on XP), and a temporary file that a scanner holds gets a second.
constexpr DWORD kSessionEndPatienceMs = 2000;
// How often a stopped job's read is cancelled again: one that began just after the last cancel.
constexpr DWORD kCancelIntervalMs = 10;

static_assert(static_cast<unsigned>(DriveType::kOptical) == DRIVE_CDROM &&
                  static_cast<unsigned>(DriveType::kRemote) == DRIVE_REMOTE &&
                  static_cast<unsigned>(DriveType::kFixed) == DRIVE_FIXED &&
                  static_cast<unsigned>(DriveType::kRemovable) == DRIVE_REMOVABLE &&
                  static_cast<unsigned>(DriveType::kRamDisk) == DRIVE_RAMDISK,
              "DriveType mirrors GetDriveTypeW's values");

// What the workers share with the window thread: the board. Each worker holds it too, so that a
// worker left behind keeps it alive after the window thread let go.
struct Crew {
  explicit Crew(std::vector<Job> jobs) : board(std::move(jobs)) {}
  JobBoard board;
};

// What one worker is started with; the worker owns it from its first statement on.
struct WorkerStart {
  std::shared_ptr<Crew> crew;
};

unsigned __stdcall RunWorker(void* start) {
  const std::unique_ptr<WorkerStart> owned(static_cast<WorkerStart*>(start));
  owned->crew->board.Work();
  return 0;
}

bool HasEnded(HANDLE thread) { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }

// Paints what needs painting in the thread's windows. Reading the queue also delivers the messages
// that other threads send meanwhile; nothing else is taken from the queue.
void PaintWindows() {
  MSG message;
  while (PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&message);
}

}  // namespace

// The started workers. Whatever a worker needs is made before the first one starts, so nothing can
// fail between starting a worker and owning its thread. The owner waits for each worker that still
// matters; stopped ones get a bounded moment and are then left behind with the crew they hold.
class WorkerThreads {
 public:
  WorkerThreads(const std::shared_ptr<Crew>& crew, std::size_t count) : crew_(crew) {
    std::vector<std::unique_ptr<WorkerStart>> starts;
    for (std::size_t i = 0; i < count; ++i) starts.push_back(std::make_unique<WorkerStart>(WorkerStart{crew}));
    threads_.reserve(count);
    for (std::unique_ptr<WorkerStart>& start : starts) {
      const auto thread = _beginthreadex(nullptr, 0, RunWorker, start.get(), 0, nullptr);
      if (thread == 0) break;
      static_cast<void>(start.release());  // the worker's now
      threads_.emplace_back(reinterpret_cast<HANDLE>(thread));
    }
    // A system out of threads still gets the work done, on the window thread itself.
    if (threads_.empty()) crew->board.Work();
  }
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;
  ~WorkerThreads() { StopAndWait(kStoppedJobsPatienceMs); }

  // Waits, painting and answering what is sent, until the outcome is known.
  void WaitUntilDecided(const std::function<void()>& whileWaiting) const {
    for (;;) {
      std::vector<HANDLE> running = Unended();
      if (running.empty() || crew_->board.Decided()) return;
      const auto count = static_cast<DWORD>(running.size());
      if (MsgWaitForMultipleObjects(count, running.data(), FALSE, kProgressIntervalMs, QS_PAINT | QS_SENDMESSAGE) ==
          WAIT_FAILED) {
        return;  // the destructor still stops and waits for each
      }
      PaintWindows();
      whileWaiting();
    }
  }

  // Stops every job and waits, within the patience, for the workers to end; a read stalled in the
  // system is cancelled, again and again, where the system can (Vista on; a read that it cannot
  // cancel keeps its worker, which is left behind).
  void StopAndWait(DWORD patience) const {
    if (Unended().empty()) return;
    crew_->board.StopAll();
    const auto cancel = SystemFunction<system_functions::CancelSynchronousIo>();
    const DWORD start = GetTickCount();
    for (;;) {
      std::vector<HANDLE> running = Unended();
      if (running.empty()) return;
      if (cancel != nullptr) {
        for (HANDLE thread : running) cancel(thread);
      }
      const DWORD waited = GetTickCount() - start;
      if (waited >= patience) return;
      WaitForMultipleObjects(static_cast<DWORD>(running.size()), running.data(), FALSE,
                             std::min(kCancelIntervalMs, patience - waited));
    }
  }

  // The session ends: the workers stopped and waited for, the copies staged so far deleted.
  void StopForSessionEnd() const {
    StopAndWait(kSessionEndPatienceMs);
    crew_->board.DropCopies();
  }

 private:
  std::vector<HANDLE> Unended() const {
    std::vector<HANDLE> handles;
    for (const KernelObject& thread : threads_) {
      if (!HasEnded(thread.get())) handles.push_back(thread.get());
    }
    return handles;
  }

  std::shared_ptr<Crew> crew_;
  std::vector<KernelObject> threads_;
};

namespace {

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

// Who the workers are while RunAll waits, for the end of the session.
class RunningWorkers {
 public:
  RunningWorkers(WorkerThreads*& slot, WorkerThreads& threads) : slot_(slot) { slot_ = &threads; }
  RunningWorkers(const RunningWorkers&) = delete;
  RunningWorkers& operator=(const RunningWorkers&) = delete;
  ~RunningWorkers() { slot_ = nullptr; }

 private:
  WorkerThreads*& slot_;
};

}  // namespace

unsigned ProcessorCount() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(std::bitset<sizeof process * 8>(process).count());
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return std::max<unsigned>(1, info.dwNumberOfProcessors);
}

WindowThreadWorkers::WindowThreadWorkers(unsigned workers) : workers_(std::min(kMostWorkers, std::max(1u, workers))) {}

PhaseOutcome WindowThreadWorkers::RunAll(const std::vector<Job>& jobs, const std::function<void()>& whileWaiting) {
  const auto crew = std::make_shared<Crew>(jobs);
  {
    const BusyCursor busy;
    WorkerThreads threads(crew, std::min<std::size_t>(workers_, jobs.size()));
    const RunningWorkers running(running_, threads);
    threads.WaitUntilDecided(whileWaiting);
  }
  return crew->board.TakeOutcome();
}

void WindowThreadWorkers::StopRunning() {
  if (running_ != nullptr) running_->StopForSessionEnd();
}

}  // namespace platform
