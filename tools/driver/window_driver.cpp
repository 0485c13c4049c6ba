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
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/drive/installer_process.h"
#include "tests/drive/windows.h"

namespace {

using ui_test::ClassOf;
using ui_test::Click;
using ui_test::Descendants;
using ui_test::FindControl;
using ui_test::InstallerProcess;
using ui_test::TextOf;
using ui_test::VisibleTopLevelWindows;

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(60);  // long enough for a 200 MB installation
constexpr wchar_t kInstallCaption[] = L"&Nainstalovat";
constexpr wchar_t kFinishCaption[] = L"&Dokon\u010Dit";
constexpr wchar_t kMessageBoxClass[] = L"#32770";  // and of every dialog
constexpr int kNsisFullWindowPage = 1044;          // the placeholder of MUI2's welcome and finish pages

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
  if (auto result = ui_test::WaitFor(probe, kPatience, std::chrono::milliseconds(1))) return result;
  throw std::runtime_error(std::string("timed out waiting for ") + what);
}

HWND ButtonWithCaption(HWND parent, const wchar_t* caption) { return FindControl(parent, L"Button", caption); }

// Whether the window and every visible control in it have been painted: nothing left to update.
bool IsPainted(HWND window) {
  if (GetUpdateRect(window, nullptr, FALSE)) return false;
  for (HWND child : Descendants(window)) {
    if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) return false;
  }
  return true;
}

bool IsCheckBox(HWND child) {
  const auto type = GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK;
  return ClassOf(child) == L"Button" && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX);
}

HWND FindChild(HWND parent, bool (*wanted)(HWND)) {
  for (HWND child : Descendants(parent)) {
    if (wanted(child)) return child;
  }
  return nullptr;
}

class Session {
 public:
  explicit Session(std::wstring exe) : exe_(std::move(exe)) {}

  void AddArgument(const std::wstring& argument) { arguments_.push_back(argument); }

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
    if (process_) process_->Kill();
  }

  DWORD WaitForExit() {
    const std::optional<DWORD> code = process_ ? process_->WaitForExit(kPatience) : std::nullopt;
    if (!code) throw std::runtime_error("the program did not end");
    return *code;
  }

 private:
  void Start() {
    const auto started = Clock::now();
    process_.emplace(InstallerProcess::Start(exe_, arguments_));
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

  void Close() { PostMessageW(main_, WM_CLOSE, 0, 0); }

  void ReportMemory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!process_ || !GetProcessMemoryInfo(process_->handle(), &counters, sizeof counters)) {
      throw std::runtime_error("no memory figures");
    }
    Report("peak_kb " + std::to_string(counters.PeakWorkingSetSize / 1024));
  }

  static void Pause(const std::string& name) {
    Report("pause " + name);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin)) throw std::runtime_error("standard input closed during a pause");
  }

  DWORD ProcessId() const { return process_ ? process_->id() : 0; }

  HWND FirstVisibleWindow() const {
    const auto windows = VisibleTopLevelWindows(ProcessId());
    return windows.empty() ? nullptr : windows.front();
  }

  // A button with this caption in any visible window of the program; the window must be shown,
  // not merely created, for a user to press it.
  HWND InTopWindows(const wchar_t* caption) const {
    for (HWND window : VisibleTopLevelWindows(ProcessId())) {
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
    for (HWND window : VisibleTopLevelWindows(ProcessId())) {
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

  std::wstring exe_;
  std::vector<std::wstring> arguments_;
  std::optional<InstallerProcess> process_;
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
