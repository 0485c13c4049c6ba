#include <windows.h>

#include <iterator>
#include <optional>
#include <string>

#include "app/test_hooks.h"
#include "platform/handles_win.h"
#include "tests/ui/hooks/test_events.h"

// The installer for which the system refuses one of its windows, or the forms' window class, as it
// does once the session's window resources have run out. The test names the refusal in the
// environment (test_events.h): the class, a form by its title, or a control by its form's title
// and its id, with the reason that the refusal leaves as the last error, if any.
namespace {

// The refused window: a form's title, and a control's id on that form (0: the form itself).
struct Refusal {
  std::wstring formTitle;
  int controlId = 0;
  std::optional<DWORD> reason;  // none: what the system leaves (Wine: ERROR_INVALID_WINDOW_HANDLE)
};

Refusal& Chosen() {
  static Refusal refusal;
  return refusal;
}

std::wstring Setting(const wchar_t* name) {
  wchar_t value[256] = {};
  const DWORD length = GetEnvironmentVariableW(name, value, static_cast<DWORD>(std::size(value)));
  return length > 0 && length < std::size(value) ? std::wstring(value, length) : std::wstring();
}

std::wstring TitleOf(HWND window) {
  wchar_t title[256] = {};
  GetWindowTextW(window, title, static_cast<int>(std::size(title)));
  return title;
}

bool IsChosen(const CREATESTRUCTW& window) {
  const Refusal& chosen = Chosen();
  if (chosen.controlId == 0) {
    return window.hwndParent == nullptr && !IS_INTRESOURCE(window.lpszName) && window.lpszName == chosen.formTitle;
  }
  return window.hwndParent != nullptr && TitleOf(window.hwndParent) == chosen.formTitle &&
         reinterpret_cast<INT_PTR>(window.hMenu) == chosen.controlId;
}

LRESULT CALLBACK RefuseTheChosenWindow(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && IsChosen(*reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs)) {
    if (Chosen().reason) SetLastError(*Chosen().reason);
    return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A class of the forms' name registered first, the name that never changes (a later start finds a
// running installer by it): the installer's own registration is refused.
void TakeTheFormsClassName(HINSTANCE instance) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"CestinaInstallerForm";
  RegisterClassExW(&windowClass);
}

class RefusingAWindow : public app::TestHooks {
 public:
  void BeforeWindowsAreMade() const override {
    const std::wstring refused = Setting(test_events::kRefusedWindow);
    if (refused == test_events::kRefusedFormsClass) {
      TakeTheFormsClassName(GetModuleHandleW(nullptr));
      return;
    }
    Refusal& chosen = Chosen();
    const std::size_t hash = refused.find(L'#');
    chosen.formTitle = refused.substr(0, hash);
    if (hash != std::wstring::npos) chosen.controlId = std::stoi(refused.substr(hash + 1));
    const std::wstring reason = Setting(test_events::kRefusalReason);
    if (!reason.empty()) chosen.reason = static_cast<DWORD>(std::stoul(reason));
    // Kept until the process ends: the completion window is made long after the start.
    static const platform::WindowsHook hook(
        SetWindowsHookExW(WH_CBT, RefuseTheChosenWindow, nullptr, GetCurrentThreadId()));
  }
};

}  // namespace

const app::TestHooks& app::InstalledTestHooks() {
  static const RefusingAWindow hooks;
  return hooks;
}
