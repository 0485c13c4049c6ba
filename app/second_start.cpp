#include "app/second_start.h"

#include <windows.h>

#include "app/form_window.h"
#include "app/test_hooks.h"
#include "install/messages.h"

namespace app {
namespace {

// The running installer marks its session an instant after the machine; its window comes once it
// has started, which on a busy machine can take seconds.
constexpr DWORD kSessionMarkPatienceMs = 1000;
constexpr DWORD kWindowPatienceMs = 10000;
constexpr DWORD kPollMs = 50;

HWND AwaitShownForm() {
  for (DWORD waited = 0;; waited += kPollMs) {
    const HWND form = FindShownFormOfAnotherInstaller();
    if (form != nullptr || waited >= kWindowPatienceMs) return form;
    Sleep(kPollMs);
  }
}

}  // namespace

void GiveWayToRunningInstaller(platform::Services& services, platform::RunningInstallerMark& mark) {
  InstalledTestHooks().BetweenMarkLooks();
  const bool inThisSession = platform::MarkHolderRunsInThisSession(kSessionMarkPatienceMs);
  if (inThisSession) {
    if (const HWND form = AwaitShownForm()) {
      // The message box that it has open takes the user's answer, not the window that the box disables.
      SetForegroundWindow(GetLastActivePopup(form));
      services.program.EndProgram(platform::ExitCode::kAlreadyRunning);
    }
  }
  // No mark of this session, or no window: the holder may have ended since the machine's mark was
  // seen held, and then no installer runs anywhere. The mark is looked at again before this start
  // claims another session or gives way to a window that is gone.
  mark = platform::RunningInstallerMark::Take();
  if (!mark.heldByAnother()) return;
  if (!inThisSession) {
    const install::Message message = install::RunningElsewhereMessage();
    services.messages.ShowMessage(message.text, message.flags, message.caption);
  }
  services.program.EndProgram(platform::ExitCode::kAlreadyRunning);
}

}  // namespace app
