#include "app/message_loop.h"

namespace app {
namespace {

bool IsTabKey(const MSG& message) { return message.message == WM_KEYDOWN && message.wParam == VK_TAB; }

bool IsShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

}  // namespace

int RunMessageLoop(const FormClass& forms) {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    const HWND active = GetActiveWindow();
    if (forms.IsForm(active) && IsTabKey(message)) {
      // The forms' tab order is not their z-order, which is all the dialog manager would follow
      // in a window that is not a dialog; the form moves the focus by its own order instead.
      SendMessageW(active, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
      SendMessageW(active, WM_NEXTDLGCTL, IsShiftDown() ? 1 : 0, FALSE);
      continue;
    }
    if (active != nullptr && IsDialogMessageW(active, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace app
