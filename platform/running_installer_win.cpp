#include "platform/running_installer_win.h"

namespace platform {
namespace {

// Never change these names: an installer of any version must find one of any other version running.
// The session's marker has a name of its own: on Windows XP, Local\ in session 0 is the global
// namespace itself, where the same name would be the machine's mark.
constexpr wchar_t kMachineMark[] = L"Global\\merako8-cestina-installer";
constexpr wchar_t kSessionMark[] = L"Local\\merako8-cestina-installer-in-this-session";

constexpr DWORD kPollMs = 50;

}  // namespace

RunningInstallerMark RunningInstallerMark::Take() {
  KernelObject machine(CreateMutexW(nullptr, FALSE, kMachineMark));
  // Access denied: the mark exists, made by an installer of an account that this one may not open.
  if (!machine) return RunningInstallerMark(GetLastError() == ERROR_ACCESS_DENIED);
  // The mark is never released: the end of its owner's process abandons it, and the next wait for
  // it gives WAIT_ABANDONED, which makes it that waiter's as WAIT_OBJECT_0 does; so does a killed
  // installer's.
  if (WaitForSingleObject(machine.get(), 0) == WAIT_TIMEOUT) return RunningInstallerMark(true);
  KernelObject session(CreateMutexW(nullptr, FALSE, kSessionMark));
  return RunningInstallerMark(std::move(machine), std::move(session));
}

bool MarkHolderRunsInThisSession(DWORD patienceMs) {
  for (DWORD waited = 0;; waited += kPollMs) {
    const KernelObject session(OpenMutexW(SYNCHRONIZE, FALSE, kSessionMark));
    if (session || GetLastError() == ERROR_ACCESS_DENIED) return true;
    if (waited >= patienceMs) return false;
    Sleep(kPollMs);
  }
}

}  // namespace platform
