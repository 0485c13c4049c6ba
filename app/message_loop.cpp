#include "app/message_loop.h"

#include "platform/run_error_win.h"

namespace app {
namespace {

bool IsTabKey(const MSG& message) { return message.message == WM_KEYDOWN && message.wParam == VK_TAB; }

bool IsShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

// The next message of the thread's queue, WM_QUIT included. Throws RunError when the queue cannot be read.
MSG NextMessage() {
  MSG message;
  if (GetMessageW(&message, nullptr, 0, 0) == -1) throw platform::RunErrorFromWin32(GetLastError());
  return message;
}

void Deliver(const FormClass& forms, MSG& message) {
  const HWND active = GetActiveWindow();
  if (forms.IsForm(active) && IsTabKey(message)) {
    // The forms' tab order is not their z-order, which is all the dialog manager would follow
    // in a window that is not a dialog; the form moves the focus by its own order instead.
    SendMessageW(active, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    SendMessageW(active, WM_NEXTDLGCTL, IsShiftDown() ? 1 : 0, FALSE);
    return;
  }
  if (active != nullptr && IsDialogMessageW(active, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

}  // namespace

void DeliverWaitingMessages() {
  const DWORD called = GetTickCount();
  MSG message;
  // Bounded by the time of the call: another program that keeps posting cannot hold the run here.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message != WM_QUIT) DispatchMessageW(&message);
    if (static_cast<LONG>(message.time - called) > 0) return;
  }
}

void RunMessageLoop(const FormClass& forms) {
  for (;;) {
    MSG message = NextMessage();
    // Nothing in this program posts WM_QUIT: every way out ends the process through EndProgram with
    // the exit code that says how the run went. A WM_QUIT is therefore another program's, or a
    // library's, and its wParam would be taken for one of those codes; it is passed over, and the
    // windows stay until the user leaves by one of their own ways.
    if (message.message == WM_QUIT) continue;
    Deliver(forms, message);
  }
}

}  // namespace app
