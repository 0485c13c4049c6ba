#include "tests/drive/installer_windows.h"

#include <vector>

#include "tests/drive/message_box.h"
#include "tests/drive/windows.h"

namespace ui_test {

HWND VisibleWelcomeWindow(DWORD processId) {
  for (HWND window : VisibleTopLevelWindows(processId)) {
    if (TextOf(window) == kWelcomeTitle && !IsMessageBox(window)) return window;
  }
  return nullptr;
}

WelcomeWindow WelcomeControls(HWND welcome) {
  WelcomeWindow controls;
  controls.window = welcome;
  controls.version = FindControl(welcome, L"Button", L"&Verze");
  controls.agree = FindControl(welcome, L"Button", L"  &Souhlasím");
  controls.install = FindControl(welcome, L"Button", L"&Nainstalovat");
  controls.exit = FindControl(welcome, L"Button", L"&Konec");
  return controls;
}

bool IsCompletionWindow(HWND window) { return TextOf(window) == kCompletionTitle && !IsMessageBox(window); }

bool HasCompletionTitle(HWND window) { return TitleOf(window) == kCompletionTitle && !IsMessageBox(window); }

HWND FinishButton(HWND completion) { return FindControl(completion, L"Button", L"&Dokončit"); }

std::optional<std::wstring> ScriptSetting(const wchar_t* name) {
  std::vector<wchar_t> value(32768);  // the longest value a variable can hold
  const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  if (length == 0 || length >= value.size()) return std::nullopt;
  return std::wstring(value.data(), length);
}

}  // namespace ui_test
