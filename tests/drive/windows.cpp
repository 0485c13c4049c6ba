/*
 * Finds another process's windows, reads their state and drives them with messages or synthetic
 * input. TopLevelWindows and Descendants supply the handles that the readers, clicks and close
 * requests work on. Messages whose answer matters go out with a bounded wait, so a stuck window
 * cannot hold a test for ever; clicks and close requests return without an answer. Typed keys and
 * mouse clicks name no window, so the intended one must be in front first. ForeignWindow serves a
 * window from its own thread, which signals an event once creation was tried.
 */
#include "tests/drive/windows.h"

#include <cstdlib>

namespace ui_test {
namespace {

// Bounds one send, not a whole loop: telling several silent windows in turn can take this long for
// each.
constexpr UINT kSendTimeoutMs = 5000;

// The LPARAM carries the vector to fill; returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

INPUT KeyEvent(WORD virtualKey, bool release) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
  return input;
}

constexpr WORD kNoKey = 0;

// Presses the key, with the held key (Alt, Shift) down around it unless it is kNoKey.
void TypeKey(WORD key, WORD heldKey) {
  std::vector<INPUT> keys;
  if (heldKey != kNoKey) keys.push_back(KeyEvent(heldKey, false));
  keys.push_back(KeyEvent(key, false));
  keys.push_back(KeyEvent(key, true));
  if (heldKey != kNoKey) keys.push_back(KeyEvent(heldKey, true));
  // One call for the whole sequence keeps other input from slipping between its events. Alt with
  // F4 gives Alt down, F4 down, F4 up, Alt up.
  SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
}

// A window procedure has the system's calling convention, which a lambda lacks on 32-bit Windows.
LRESULT CALLBACK ForeignWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int PatienceScale() {
  const char* scale = std::getenv("UI_TESTS_PATIENCE_SCALE");
  // atoi gives 0 for text that is no number, so such a value falls back to 1, as do zero and
  // negative ones.
  const int value = scale != nullptr ? std::atoi(scale) : 0;
  return value > 0 ? value : 1;
}

LRESULT SendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  // A failed or timed-out send gives the same 0 as a window that really answered 0; callers cannot
  // tell them apart.
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result)) return 0;
  return static_cast<LRESULT>(result);
}

std::wstring TextOf(HWND window) {
  const auto length = static_cast<size_t>(SendBounded(window, WM_GETTEXTLENGTH));
  // WM_GETTEXT counts the terminator in the buffer size but not in its result: for "OK" the length
  // is 2, the buffer 3 and the copied count 2, which the resize keeps. Without an answer the text
  // ends up empty.
  std::wstring text(length + 1, L'\0');
  const auto copied =
      static_cast<size_t>(SendBounded(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0])));
  text.resize(copied);
  return text;
}

std::wstring TitleOf(HWND window) {
  // A title longer than 255 characters is cut to fit.
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  return title;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  if (window != nullptr) GetWindowThreadProcessId(window, &process);
  return process;
}

LONG_PTR StyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

RECT OuterRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

SIZE ClientSize(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  // A client rectangle starts at 0,0, so its right and bottom are the width and height.
  return {rect.right, rect.bottom};
}

POINT CentreOf(HWND window) {
  const RECT rect = OuterRect(window);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

std::vector<HWND> TopLevelWindows(DWORD processId) {
  std::vector<HWND> all;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&all));
  std::vector<HWND> owned;
  for (HWND window : all) {
    if (ProcessOf(window) == processId) owned.push_back(window);
  }
  return owned;
}

std::vector<HWND> VisibleTopLevelWindows(DWORD processId) {
  std::vector<HWND> visible;
  for (HWND window : TopLevelWindows(processId)) {
    if (IsWindowVisible(window)) visible.push_back(window);
  }
  return visible;
}

std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> all;
  EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&all));
  return all;
}

HWND FindControl(HWND parent, const wchar_t* className, const std::wstring& text) {
  for (HWND control : Descendants(parent)) {
    // The class is compared first, so windows of other classes are not sent text messages.
    if (ClassOf(control) == className && TextOf(control) == text) return control;
  }
  return nullptr;
}

HWND FocusIn(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

bool IsChecked(HWND checkBox) { return SendBounded(checkBox, BM_GETCHECK) == BST_CHECKED; }

void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void CloseBySystemMenu(HWND window) { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

void CloseByMessage(HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); }

void SendCloseMessage(HWND window) { SendNotifyMessageW(window, WM_CLOSE, 0, 0); }

SessionEndAnswer EndSessionOf(DWORD processId, LPARAM reason) {
  // Both rounds use this one list, so the windows told the outcome are those that were asked. A
  // process without windows counts as kLetEnd.
  const std::vector<HWND> windows = TopLevelWindows(processId);
  SessionEndAnswer answer = SessionEndAnswer::kLetEnd;
  for (HWND window : windows) {
    DWORD_PTR agreed = FALSE;
    if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, reason, SMTO_ABORTIFHUNG, kSendTimeoutMs, &agreed)) {
      // Leaves before any WM_ENDSESSION is sent, so windows that already agreed hear no outcome.
      return SessionEndAnswer::kNoAnswer;
    }
    // The loop goes on after a refusal, so the remaining windows are still asked.
    if (!agreed) answer = SessionEndAnswer::kRefused;
  }
  const WPARAM ending = answer == SessionEndAnswer::kLetEnd;
  // The first window that hears of the end may end the process: the others then answer no more.
  for (HWND window : windows)
    SendMessageTimeoutW(window, WM_ENDSESSION, ending, reason, SMTO_ABORTIFHUNG, kSendTimeoutMs, nullptr);
  return answer;
}

void EndSessionAnyway(DWORD processId, LPARAM reason) {
  for (HWND window : TopLevelWindows(processId)) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, reason, SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored);
  }
  // Lists the windows afresh, since handling the query may have closed some or opened others.
  for (HWND window : TopLevelWindows(processId)) {
    SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, reason, SMTO_ABORTIFHUNG, kSendTimeoutMs, nullptr);
  }
}

bool PostQuitToThreadOf(HWND window, WPARAM code) {
  return PostThreadMessageW(GetWindowThreadProcessId(window, nullptr), WM_QUIT, code, 0) != FALSE;
}

void PressAltWith(WORD key) { TypeKey(key, VK_MENU); }

void PressKey(WORD key) { TypeKey(key, kNoKey); }

void ClickAt(POINT screenPoint) {
  // Absolute mouse positions run from 0 to 65535 across the primary screen.
  const auto normalise = [](LONG pixel, int metric) {
    // The added 1 offsets rounding down. On a screen 1920 wide, pixel 1 scales to 34, which maps
    // back to 0.996 and so to pixel 0; 35 maps back to 1.03, pixel 1.
    return static_cast<LONG>(MulDiv(pixel, 65536, GetSystemMetrics(metric)) + 1);
  };
  INPUT events[3]{};
  for (INPUT& event : events) {
    event.type = INPUT_MOUSE;
    event.mi.dx = normalise(screenPoint.x, SM_CXSCREEN);
    event.mi.dy = normalise(screenPoint.y, SM_CYSCREEN);
  }
  events[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  events[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
  events[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
  SendInput(3, events, sizeof(INPUT));
}

void PressTab(bool backwards) { TypeKey(VK_TAB, backwards ? VK_SHIFT : kNoKey); }

// created_ is declared before thread_, so the event exists before Serve can signal it.
ForeignWindow::ForeignWindow()
    : created_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      thread_(CreateThread(nullptr, 0, Serve, this, 0, nullptr)) {
  WaitForSingleObject(created_.get(), INFINITE);
}

ForeignWindow::~ForeignWindow() {
  // Only the thread that made a window can destroy it, hence the message: DefWindowProcW answers
  // WM_CLOSE by destroying the window, WM_DESTROY posts the quit, and Serve's loop ends.
  if (window_ != nullptr) PostMessageW(window_, WM_CLOSE, 0, 0);
  WaitForSingleObject(thread_.get(), INFINITE);
}

DWORD WINAPI ForeignWindow::Serve(void* self) {
  auto& foreign = *static_cast<ForeignWindow*>(self);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ForeignWindowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"UiTestsForeignWindow";
  RegisterClassW(&windowClass);
  foreign.window_ = CreateWindowExW(0, windowClass.lpszClassName, L"Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                    0, 0, 300, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
  const bool made = foreign.window_ != nullptr;
  // Signalled after a failed creation too, or the constructor would wait for ever.
  SetEvent(foreign.created_.get());
  if (made) {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  }
  // Frees the class name so that a later ForeignWindow can register it again.
  UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
  return 0;
}

bool ForeignWindow::BringToFront() const {
  SetForegroundWindow(window_);
  return WaitFor([&] { return GetForegroundWindow() == window_; });
}

}  // namespace ui_test
