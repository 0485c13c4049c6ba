// The least a Win32 program can do to show a window: the benchmark's yardstick for the installer's
// start, memory and size. It ends when its window is closed.
//
// Given pairs of files (minimal_window SOURCE TARGET...), it is the yardstick of a small
// installation too: its window then has an install button, which copies each pair as the
// installer's verified copy at the least must (CopyFileW, flushed, SHA-256 of the same bytes),
// hides the window and shows a second one with a finish button, painted before the program waits
// again, as the installer paints its completion window; the button ends the program.
//
// Built as minimal_styled_window (MINIMAL_WITH_COMMON_CONTROLS), it carries the installer's manifest
// and loads version 6 of the common controls as the installer does (app/main.cpp): what the visual
// styles that the installer's look asks for cost a start, apart from its windows.
#include <windows.h>

#include <commctrl.h>

#include <stdlib.h>

#include "bench/verified_copy.h"
#include "platform/timing_marks.h"

namespace {

constexpr int kInstallId = 1;
constexpr int kFinishId = 2;

// The pairs of files from the command line: source, target, source, target...
int g_copyArguments = 0;
wchar_t** g_copies = nullptr;
HWND g_finished = nullptr;

HWND CreateMainWindow(HINSTANCE instance, const wchar_t* title) {
  return CreateWindowExW(0, L"MinimalWindow", title, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                         CW_USEDEFAULT, 400, 280, nullptr, nullptr, instance, nullptr);
}

void AddButton(HWND window, const wchar_t* caption, int id) {
  CreateWindowExW(0, L"Button", caption, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 150, 200, 100, 30, window,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

void Install(HWND window) {
  platform::TimingMark("install clicked");
  for (int i = 0; i + 1 < g_copyArguments; i += 2) {
    if (!bench::CopyAsFloor(g_copies[i], g_copies[i + 1], bench::CopyFloor::kVerified)) {
      PostQuitMessage(1);
      return;
    }
    platform::TimingMark("file copied");
  }
  ShowWindow(window, SW_HIDE);
  platform::TimingMark("first window hidden");
  g_finished = CreateMainWindow(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)), L"Finished");
  AddButton(g_finished, L"&Dokon\u010Dit", kFinishId);
  platform::TimingMark("form created");
  ShowWindow(g_finished, SW_SHOW);
  platform::TimingMark("form shown");
  // A user sees a window when it is painted, and the benchmark sees it when the program answers again.
  UpdateWindow(g_finished);
  platform::TimingMark("form painted");
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kInstallId) {
    Install(window);
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kFinishId) {
    PostQuitMessage(0);
    return 0;
  }
  if (message == WM_DESTROY && window != g_finished) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

#ifdef MINIMAL_WITH_COMMON_CONTROLS
void LoadCommonControls() {
  const HMODULE commonControls = LoadLibraryW(L"comctl32.dll");
  using InitCommonControlsExFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  const auto initCommonControlsEx = reinterpret_cast<InitCommonControlsExFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(commonControls, "InitCommonControlsEx")));
  if (initCommonControlsEx == nullptr) return;
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_STANDARD_CLASSES};
  initCommonControlsEx(&classes);
}
#endif

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  platform::TimingMark("program entered");
#ifdef MINIMAL_WITH_COMMON_CONTROLS
  LoadCommonControls();
  platform::TimingMark("common controls loaded");
#endif
  g_copyArguments = __argc - 1;
  g_copies = __wargv + 1;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"MinimalWindow";
  RegisterClassW(&windowClass);
  HWND window = CreateMainWindow(instance, L"Minimal");
  if (g_copyArguments >= 2) AddButton(window, L"&Nainstalovat", kInstallId);
  platform::TimingMark("form created");
  ShowWindow(window, showCommand);
  platform::TimingMark("form shown");
  UpdateWindow(window);
  platform::TimingMark("form painted");
  MSG message;
  int result;
  while ((result = GetMessageW(&message, nullptr, 0, 0)) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return result == 0 ? static_cast<int>(message.wParam) : 1;
}
