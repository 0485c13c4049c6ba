// Works the installer's windows as a user would, one step per argument, and reports what it saw
// and how long it took. The demo and the benchmark run it under Wine beside the installer.
//
//   window_driver EXE STEP...
//   arg:TEXT  give EXE the argument TEXT on its command line (before start)
//   start     start EXE in its own folder; wait until it shows a window    prints "visible MS"
//   tick      tick the agreement box and wait until the install button is enabled
//   install   press the install button; wait for the completion window    prints "completed MS"
//             or a message box                                              prints "message MS"
//   finish    press the completion window's finish button
//   ok        press the message box's OK button
//   close     ask the program's window to close (WM_CLOSE)
//   memory    the program's peak working set                                prints "peak_kb KB"
//   pause:N   print "pause N" and wait for a line on standard input (time for a screenshot)
//   nsis      (before install) EXE is an NSIS Modern UI 2 installer (tools/bench/peer_installer.nsi):
//             its completion is the finish page, not a window of its own (below)
// The completion window is the visible window with the finish button (&Dokončit). The installer
// and the minimal programs paint it before they wait again, so that it is painted when they answer
// the driver; an NSIS installer paints its pages from its message loop, after it has answered: for
// it, the driver waits until its window and controls have nothing left to paint as well. An NSIS
// installer's pages are dialogs inside its one window, whose Next button takes the
// finish page's caption in the page's pre-function, before the page exists: its finish page is
// there when that button has the finish caption and a visible page (a child dialog of the window)
// lies exactly over the hidden placeholder with the control ID 1044, the area of the whole window
// that only MUI2's welcome and finish pages take (nsDialogs::Create 1044; the other pages lie over
// the placeholder 1018, within the frame under the header). The peer has no welcome page.
// After the last step it waits for the program to end and prints "exit CODE". The driver's own
// exit code is 0 when every step worked; when a step did not, it ends the program and gives 1.
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/handles_win.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(60);  // long enough for a 200 MB installation
constexpr wchar_t kInstallCaption[] = L"&Nainstalovat";
constexpr wchar_t kFinishCaption[] = L"&Dokon\u010Dit";
constexpr wchar_t kMessageBoxClass[] = L"#32770";  // and of every dialog
constexpr int kNsisFullWindowPage = 1044;  // the placeholder of MUI2's welcome and finish pages

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &result[0], size, nullptr, nullptr);
  result.resize(static_cast<size_t>(size > 0 ? size - 1 : 0));
  return result;
}

void Report(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Polls as often as the scheduler allows, so the time measured is the program's, not the poll's.
template <typename Probe>
auto WaitFor(const char* what, Probe probe) -> decltype(probe()) {
  const auto deadline = Clock::now() + kPatience;
  for (;;) {
    if (auto result = probe()) return result;
    if (Clock::now() >= deadline) throw std::runtime_error(std::string("timed out waiting for ") + what);
    Sleep(1);
  }
}

std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

BOOL CALLBACK Collect(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> VisibleWindowsOf(DWORD processId) {
  std::vector<HWND> all, visible;
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&all));
  for (HWND window : all) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == processId && IsWindowVisible(window)) visible.push_back(window);
  }
  return visible;
}

std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(parent, Collect, reinterpret_cast<LPARAM>(&children));
  return children;
}

HWND FindChild(HWND parent, const std::function<bool(HWND)>& wanted) {
  for (HWND child : ChildrenOf(parent)) {
    if (wanted(child)) return child;
  }
  return nullptr;
}

HWND ButtonWithCaption(HWND parent, const wchar_t* caption) {
  return FindChild(parent, [caption](HWND child) { return ClassOf(child) == L"Button" && TextOf(child) == caption; });
}

// Whether the window and every visible control in it have been painted: nothing left to update.
bool IsPainted(HWND window) {
  if (GetUpdateRect(window, nullptr, FALSE)) return false;
  for (HWND child : ChildrenOf(window)) {
    if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) return false;
  }
  return true;
}

bool IsCheckBox(HWND child) {
  const auto type = GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK;
  return ClassOf(child) == L"Button" && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX);
}

class Session {
 public:
  explicit Session(std::wstring exe) : exe_(std::move(exe)), commandLine_(L"\"" + exe_ + L"\"") {}
  void AddArgument(const std::wstring& argument) { commandLine_ += L" \"" + argument + L"\""; }

  void Run(const std::string& step) {
    if (step == "start") return Start();
    if (step == "tick") return Tick();
    if (step == "install") return Install();
    if (step == "nsis") {
      nsis_ = true;
      return;
    }
    if (step == "finish") return Click(WaitFor("the finish button", [&] { return FinishButton(); }));
    if (step == "ok") return Click(WaitFor("the message box", [&] { return MessageBoxButton(); }));
    if (step == "close") return Close();
    if (step == "memory") return ReportMemory();
    if (step.rfind("pause:", 0) == 0) return Pause(step.substr(6));
    throw std::runtime_error("unknown step " + step);
  }

  // A program left running would hold its files and its Wine prefix after a failed step.
  void EndAfterFailure() {
    if (process_) TerminateProcess(process_.get(), 3);
  }

  DWORD WaitForExit() {
    if (WaitForSingleObject(process_.get(), 60000) != WAIT_OBJECT_0) throw std::runtime_error("the program did not end");
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return code;
  }

 private:
  void Start() {
    const auto folder = exe_.substr(0, exe_.find_last_of(L'\\'));
    std::wstring commandLine = commandLine_;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const auto started = Clock::now();
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(exe_.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process)) {
      throw std::runtime_error("cannot start the program, error " + std::to_string(GetLastError()));
    }
    process_ = platform::KernelObject(process.hProcess);
    thread_ = platform::KernelObject(process.hThread);
    processId_ = process.dwProcessId;
    main_ = WaitFor("a window", [&] { return FirstVisibleWindow(); });
    Report("visible " + std::to_string(MillisecondsSince(started)));
  }

  void Tick() {
    HWND box = WaitFor("the agreement box", [&] { return FindChild(main_, IsCheckBox); });
    Click(box);
    HWND install = WaitFor("the install button", [&] { return ButtonWithCaption(main_, kInstallCaption); });
    WaitFor("the install button to be enabled", [&] { return IsWindowEnabled(install); });
  }

  void Install() {
    HWND install = ButtonWithCaption(main_, kInstallCaption);
    if (!install) throw std::runtime_error("no install button");
    const auto pressed = Clock::now();
    Click(install);
    HWND shown = WaitFor("the completion window or a message", [&] {
      HWND finish = FinishButton();
      if (finish && nsis_ && !IsPainted(GetAncestor(finish, GA_ROOT))) finish = nullptr;
      return finish ? finish : MessageBoxButton();
    });
    const bool completed = TextOf(shown) == kFinishCaption;
    Report((completed ? "completed " : "message ") + std::to_string(MillisecondsSince(pressed)));
    if (!completed) ReportMessageBox(GetParent(shown));
  }

  void Close() {
    PostMessageW(main_, WM_CLOSE, 0, 0);
  }

  void ReportMemory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process_.get(), &counters, sizeof counters)) throw std::runtime_error("no memory figures");
    Report("peak_kb " + std::to_string(counters.PeakWorkingSetSize / 1024));
  }

  static void Pause(const std::string& name) {
    Report("pause " + name);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin)) throw std::runtime_error("standard input closed during a pause");
  }

  HWND FirstVisibleWindow() const {
    const auto windows = VisibleWindowsOf(processId_);
    return windows.empty() ? nullptr : windows.front();
  }

  // A button with this caption in any visible window of the program; the window must be shown,
  // not merely created, for a user to press it.
  HWND InTopWindows(const wchar_t* caption) const {
    for (HWND window : VisibleWindowsOf(processId_)) {
      if (HWND button = ButtonWithCaption(window, caption)) return button;
    }
    return nullptr;
  }

  // The completion window's finish button; for an NSIS installer, its Next button once the finish
  // page is shown.
  HWND FinishButton() const {
    HWND button = InTopWindows(kFinishCaption);
    if (!button || !nsis_) return button;
    HWND window = GetAncestor(button, GA_ROOT);
    HWND placeholder = GetDlgItem(window, kNsisFullWindowPage);
    RECT area{};
    if (!placeholder || !GetWindowRect(placeholder, &area)) return nullptr;
    for (HWND page = GetWindow(window, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT)) {
      RECT place{};
      if (ClassOf(page) == kMessageBoxClass && IsWindowVisible(page) && GetWindowRect(page, &place) &&
          EqualRect(&place, &area)) {
        return button;
      }
    }
    return nullptr;
  }

  HWND MessageBoxButton() const {
    for (HWND window : VisibleWindowsOf(processId_)) {
      // An NSIS installer's own window is a dialog too, whose Next button is IDOK.
      if (nsis_ && window == main_) continue;
      if (ClassOf(window) == kMessageBoxClass) {
        if (HWND ok = GetDlgItem(window, IDOK)) return ok;
      }
    }
    return nullptr;
  }

  static void ReportMessageBox(HWND box) {
    Report("  caption: " + Utf8(TextOf(box)));
    Report("  text: " + Utf8(TextOf(GetDlgItem(box, 0xFFFF))));
  }

  static void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

  std::wstring exe_;
  std::wstring commandLine_;
  platform::KernelObject process_;
  platform::KernelObject thread_;  // never used, only closed
  DWORD processId_ = 0;
  HWND main_ = nullptr;
  bool nsis_ = false;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_driver EXE STEP...\n");
    return 2;
  }
  Session session(argv[1]);
  try {
    for (int i = 2; i < argc; ++i) {
      if (std::wcsncmp(argv[i], L"arg:", 4) == 0) {
        session.AddArgument(argv[i] + 4);
      } else {
        session.Run(Utf8(argv[i]));
      }
    }
    Report("exit " + std::to_string(session.WaitForExit()));
    return 0;
  } catch (const std::exception& error) {
    Report(std::string("driver: ") + error.what());
    session.EndAfterFailure();
    return 1;
  }
}
