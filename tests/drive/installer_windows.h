#pragma once

#include <windows.h>

#include <optional>
#include <string>

// The installer's own windows as a user finds them, and the settings that the test scripts pass
// in; shared by the UI tests and the interference hunter.
namespace ui_test {

constexpr wchar_t kWelcomeTitle[] = L"Vítejte";
constexpr wchar_t kCompletionTitle[] = L"Ukončení instalace";

// The controls of the welcome window that a user works.
struct WelcomeWindow {
  HWND window = nullptr;
  HWND version = nullptr;  // "&Verze"
  HWND agree = nullptr;    // "  &Souhlasím"
  HWND install = nullptr;  // "&Nainstalovat"
  HWND exit = nullptr;     // "&Konec"
};

// The run's visible welcome window; nullptr while there is none.
HWND VisibleWelcomeWindow(DWORD processId);
// Its controls, found by class and text; a control that is missing stays nullptr.
WelcomeWindow WelcomeControls(HWND welcome);
// Asks the window for its text, so it waits while the installer's thread is busy: the completion
// window is found once the installer has finished showing it and hiding the welcome window.
bool IsCompletionWindow(HWND window);
// Reads the title without asking the window: true as soon as the completion window is visible.
bool HasCompletionTitle(HWND window);
// The completion window's finish button; nullptr when there is none.
HWND FinishButton(HWND completion);

// What a test script prepared outside Wine for what a Windows program cannot set up alone, named
// by an environment variable; nothing when it is not set.
std::optional<std::wstring> ScriptSetting(const wchar_t* name);

}  // namespace ui_test
