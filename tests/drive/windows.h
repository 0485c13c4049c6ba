#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/handles_win.h"

// Looking at and working another process's windows, as a user or an automation tool would.
namespace ui_test {

// How many times longer than on a real machine the waits below last: UI_TESTS_PATIENCE_SCALE, 1 when
// unset. An emulated machine (the vm layer) runs the 32-bit installer several times slower, and its
// first start in a fresh prefix there took more than the ten seconds below.
int PatienceScale();

inline const std::chrono::milliseconds kPatience{10000 * PatienceScale()};  // longest wait for the installer to react
// Longest wait for what ends an installation: it flushes every file it copies to the disk, and on a
// disk that is busy (a CI machine right after its builds) that took more than kPatience once.
inline const std::chrono::milliseconds kInstallationPatience{60000 * PatienceScale()};
constexpr std::chrono::milliseconds kPollInterval{25};

// Polls the probe until it gives something that converts to true, or the time is up; gives the
// last result either way.
template <typename Probe>
auto WaitFor(Probe probe, std::chrono::milliseconds timeout = kPatience,
             std::chrono::milliseconds interval = kPollInterval) -> decltype(probe()) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto result = probe();
    if (result || std::chrono::steady_clock::now() >= deadline) return result;
    std::this_thread::sleep_for(interval);
  }
}

// A message sent across processes with a bounded wait; 0 when the window did not answer.
LRESULT SendBounded(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

std::wstring TextOf(HWND window);
// A top-level window's title, read without sending the window a message: it answers at once even
// while the window's thread is busy.
std::wstring TitleOf(HWND window);
std::wstring ClassOf(HWND window);
// The process that owns the window; 0 for no window.
DWORD ProcessOf(HWND window);
LONG_PTR StyleOf(HWND window);
RECT OuterRect(HWND window);  // screen coordinates, frame and title bar included
SIZE ClientSize(HWND window);
POINT CentreOf(HWND window);  // screen coordinates

// Top-level windows of a process, in z-order; the hidden ones included.
std::vector<HWND> TopLevelWindows(DWORD processId);
std::vector<HWND> VisibleTopLevelWindows(DWORD processId);
// All windows below the parent, children of children included, in z-order of each level.
std::vector<HWND> Descendants(HWND parent);
// The first descendant of that class and exact text; nullptr when there is none.
HWND FindControl(HWND parent, const wchar_t* className, const std::wstring& text);

// The window that has the keyboard focus in the thread that owns the given window.
HWND FocusIn(HWND window);
bool IsChecked(HWND checkBox);

// Clicks a button as the mouse would, without waiting for what the click opens.
void Click(HWND button);
// Asks a window to close as its close box does, through the system menu command.
void CloseBySystemMenu(HWND window);
// Asks a window to close with WM_CLOSE, as Alt+F4 and the close box do in the end.
void CloseByMessage(HWND window);
// Sends WM_CLOSE without waiting for it to be handled: it runs whenever the window's thread next reads
// its queue, before any posted message, even from inside a PeekMessage that looks for input only.
void SendCloseMessage(HWND window);
// Posts WM_QUIT with the code to the thread of the window, as another program may; whether it was posted.
bool PostQuitToThreadOf(HWND window, WPARAM code);
// Types Alt with a key (a capital letter or a virtual-key code) on the keyboard; it goes to the
// foreground window.
void PressAltWith(WORD key);
// Presses and releases one key on the keyboard; it goes to the foreground window.
void PressKey(WORD key);
// Clicks the left mouse button at that point of the screen, whatever window lies there.
void ClickAt(POINT screenPoint);
// Presses Tab on the keyboard, or Shift+Tab when backwards; it goes to the foreground window.
void PressTab(bool backwards);

// How a process answered the end of the session.
enum class SessionEndAnswer {
  kLetEnd,    // every window agreed; each was then told that the session ends
  kRefused,   // a window said no; each was told that the session goes on
  kNoAnswer,  // a window did not answer in time, as the system's own wait would see it
};
// Ends the session for one process as Wine's `wineboot --end-session` and Windows do: asks each of
// its top-level windows, hidden ones included, with WM_QUERYENDSESSION, then tells each with
// WM_ENDSESSION whether the session ends. The reason is the messages' lParam: 0 for a shutdown or
// restart, ENDSESSION_LOGOFF, ENDSESSION_CLOSEAPP.
SessionEndAnswer EndSessionOf(DWORD processId, LPARAM reason);
// Ends the session for one process as a session ends whatever the programs answered (the user chose
// to end it anyway): the query, then WM_ENDSESSION with TRUE to each of its top-level windows.
void EndSessionAnyway(DWORD processId, LPARAM reason);

// A window of another program in front of the installer: a top-level window of this process,
// served by a thread of its own so that it answers the messages activation sends it.
class ForeignWindow {
 public:
  ForeignWindow();
  ~ForeignWindow();
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;

  HWND handle() const { return window_; }
  // Makes it the foreground window; false when the system did not let it come to the front.
  bool BringToFront() const;

 private:
  static DWORD WINAPI Serve(void* self);

  platform::KernelObject created_;  // set once window_ is made, or failed to be
  platform::KernelObject thread_;
  HWND window_ = nullptr;
};

}  // namespace ui_test
