// The least a Win32 program can do to show a window: the benchmark's yardstick for the installer's
// start, memory and size. It ends when its window is closed.
//
// Given pairs of files (minimal_window SOURCE TARGET...), it is the yardstick of a small
// installation too: its window then has an install button, which copies each pair as the
// installer's verified copy at the least must (CopyFileW, flushed, SHA-256 of the same bytes),
// hides the window and shows a second one, painted before the program waits again, as the installer
// paints its completion window. That second window carries what the completion window carries
// (app/completion_window.cpp), made the plainest way: a window of its size with its ten controls
// (the two banners, the LE one hidden, as static bitmaps, the watermark as a static bitmap
// stretched to its control, six labels, the green result among them, over the watermark, and the
// finish button), its font (Tahoma 8.25 pt) and its artwork (tools/bench/minimal_completion.rc);
// its finish button ends the program.
//
// Built as minimal_parallel_window (MINIMAL_SIDE_BY_SIDE), it makes the copies side by side as the
// installer stages its files, and each in the installer's own pass (bench::CopyFloor::kOverlapped:
// the next read in flight while the last chunk is written and hashed): threads of the C run-time
// (_beginthreadex), one per processor and no more than there are pairs, each taking the next pair;
// the window thread waits for them.
//
// Built as minimal_styled_window (MINIMAL_WITH_COMMON_CONTROLS), it carries the installer's manifest
// and loads version 6 of the common controls as the installer does (app/main.cpp): what the visual
// styles that the installer's look asks for cost a start, apart from its windows.
#include <windows.h>

#include <commctrl.h>

#include <process.h>
#include <stdlib.h>

#include "bench/verified_copy.h"
#include "platform/handles_win.h"
#include "platform/system_functions_win.h"
#include "platform/timing_marks.h"

namespace {

constexpr int kInstallId = 1;
constexpr int kFinishId = 2;

// The pairs of files from the command line: source, target, source, target...
int g_copyArguments = 0;
wchar_t** g_copies = nullptr;
HWND g_finished = nullptr;
HFONT g_font = nullptr;
HWND g_result = nullptr;
HWND g_webText = nullptr;

// The completion window's bitmaps (tools/bench/minimal_completion.rc).
constexpr int kStandardBanner = 102;
constexpr int kLeBanner = 103;
constexpr int kWatermark = 104;

// The completion window's client size and its controls' places, in pixels at 96 DPI (its twips / 15).
constexpr int kCompletionWidth = 390;
constexpr int kCompletionHeight = 261;

HWND CreateMainWindow(HINSTANCE instance, const wchar_t* title) {
  return CreateWindowExW(0, L"MinimalWindow", title, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                         CW_USEDEFAULT, 400, 280, nullptr, nullptr, instance, nullptr);
}

void AddButton(HWND window, const wchar_t* caption, int id) {
  CreateWindowExW(0, L"Button", caption, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 150, 200, 100, 30, window,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

HWND AddControl(HWND window, const wchar_t* className, const wchar_t* text, DWORD style, int x, int y, int width,
                int height, int id = 0) {
  HWND control = CreateWindowExW(0, className, text, WS_CHILD | style, x, y, width, height, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (g_font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), FALSE);
  return control;
}

void AddBitmap(HWND window, HINSTANCE instance, int bitmap, DWORD style, int x, int y, int width, int height) {
  HWND control = AddControl(window, L"Static", nullptr, SS_BITMAP | style, x, y, width, height);
  SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP,
               reinterpret_cast<LPARAM>(LoadImageW(instance, MAKEINTRESOURCEW(bitmap), IMAGE_BITMAP, 0, 0, 0)));
}

// The completion window's contents: its font, its ten controls and its artwork, in the order of
// its layout (the labels above the watermark, which lies at the bottom).
HWND CreateCompletionWindow(HINSTANCE instance) {
  RECT frame = {0, 0, kCompletionWidth, kCompletionHeight};
  AdjustWindowRectEx(&frame, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_WINDOWEDGE);
  HWND window =
      CreateWindowExW(WS_EX_WINDOWEDGE, L"MinimalWindow", L"Ukon\u010Den\u00ED instalace",
                      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                      frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  g_font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, EASTEUROPE_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Tahoma");
  AddBitmap(window, instance, kLeBanner, 0, 1, 1, 122, 262);
  AddBitmap(window, instance, kStandardBanner, WS_VISIBLE, 1, 1, 120, 261);
  AddControl(window, L"Button", L"&Dokon\u010Dit", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 304, 232, 81, 25,
             kFinishId);
  const DWORD label = WS_VISIBLE | SS_NOPREFIX;
  AddControl(window, L"Static", L"service and support team", label, 128, 200, 177, 17);
  AddControl(window, L"Static", L"DUNVEL, s.r.o.,", label, 128, 184, 145, 17);
  AddControl(window, L"Static", L"Hodn\u011B \u00FAsp\u011Bch\u016F p\u0159eje", label, 128, 168, 193, 17);
  AddControl(window, L"Static",
             L"Nenajdete-li uspokojivou pomoc ani tam,           volejte +420 555 010 101, +420 555 010 102 ", label,
             128, 112, 249, 33);
  g_webText = AddControl(
      window, L"Static",
      L"V p\u0159\u00EDpad\u011B pot\u00ED\u017E\u00ED hledejte nejprve pomoc na www.dunvel.cz/support, "
      L"kde se sna\u017E\u00EDme nej\u010Dast\u011Bj\u0161\u00ED probl\u00E9my a jejich \u0159e\u0161en\u00ED "
      L"zve\u0159ejnit.",
      label, 128, 56, 257, 41);
  g_result = AddControl(window, L"Static", L"Instalace \u010De\u0161tiny prob\u011Bhla \u00FAsp\u011B\u0161n\u011B",
                        label | SS_CENTER, 128, 8, 249, 41);
  AddBitmap(window, instance, kWatermark, WS_VISIBLE | SS_REALSIZECONTROL, 120, 0, 271, 264);
  return window;
}

#ifdef MINIMAL_SIDE_BY_SIDE
volatile LONG g_nextPair = 0;
volatile LONG g_failed = 0;

unsigned __stdcall CopyPairs(void*) {
  for (;;) {
    const LONG pair = InterlockedIncrement(&g_nextPair) - 1;
    if (2 * pair + 1 >= g_copyArguments) return 0;
    if (!bench::CopyAsFloor(g_copies[2 * pair], g_copies[2 * pair + 1], bench::CopyFloor::kOverlapped)) {
      InterlockedExchange(&g_failed, 1);
    }
  }
}

bool CopyFiles() {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const DWORD pairs = static_cast<DWORD>(g_copyArguments / 2);
  DWORD count = system.dwNumberOfProcessors < pairs ? system.dwNumberOfProcessors : pairs;
  if (count > MAXIMUM_WAIT_OBJECTS) count = MAXIMUM_WAIT_OBJECTS;
  HANDLE threads[MAXIMUM_WAIT_OBJECTS];  // as WaitForMultipleObjects takes them
  platform::KernelObject owned[MAXIMUM_WAIT_OBJECTS];
  DWORD started = 0;
  for (; started < count; ++started) {
    threads[started] = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, CopyPairs, nullptr, 0, nullptr));
    if (threads[started] == nullptr) break;
    owned[started] = platform::KernelObject(threads[started]);
  }
  if (started == 0) return false;
  WaitForMultipleObjects(started, threads, TRUE, INFINITE);
  platform::TimingMark("files copied");
  return g_failed == 0;
}
#else
bool CopyFiles() {
  for (int i = 0; i + 1 < g_copyArguments; i += 2) {
    if (!bench::CopyAsFloor(g_copies[i], g_copies[i + 1], bench::CopyFloor::kVerified)) return false;
    platform::TimingMark("file copied");
  }
  return true;
}
#endif

void Install(HWND window) {
  platform::TimingMark("install clicked");
  if (!CopyFiles()) {
    PostQuitMessage(1);
    return;
  }
  ShowWindow(window, SW_HIDE);
  platform::TimingMark("first window hidden");
  g_finished = CreateCompletionWindow(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)));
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
  // The labels draw their text over the watermark, the result in green, the web text in black.
  if (message == WM_CTLCOLORSTATIC && window == g_finished) {
    const HWND control = reinterpret_cast<HWND>(lParam);
    const HDC dc = reinterpret_cast<HDC>(wParam);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, control == g_result    ? RGB(0, 128, 0)
                     : control == g_webText ? RGB(0, 0, 0)
                                            : GetSysColor(COLOR_BTNTEXT));
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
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
  const auto initCommonControlsEx =
      platform::SystemFunctionIn<platform::system_functions::InitCommonControlsEx>(commonControls);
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
