#include "tests/ui/installer_test.h"

#include <algorithm>
#include <chrono>

#include "tests/support/narrow.h"

namespace ui_test {
namespace {

using testing_support::Narrow;

std::wstring& InstallerPath() {
  static std::wstring path;
  return path;
}

bool Contains(const std::vector<HWND>& windows, HWND window) {
  return std::find(windows.begin(), windows.end(), window) != windows.end();
}

}  // namespace

void SetInstallerPath(std::wstring path) { InstallerPath() = std::move(path); }

std::wstring BesideInstaller(const std::wstring& name) {
  const std::wstring& installer = InstallerPath();
  return installer.substr(0, installer.find_last_of(L'\\') + 1) + name;
}

std::ostream& operator<<(std::ostream& out, const WelcomeState& state) {
  return out << "{shown " << state.shown << ", agreed " << state.agreed << ", install enabled " << state.installEnabled
             << ", focus on \"" << Narrow(state.focus ? TextOf(state.focus) : L"(none)") << "\"}";
}

void InstallerTest::SetUp() { host_.emplace(ProgramUnderTest()); }

std::wstring InstallerTest::ProgramUnderTest() const { return InstallerPath(); }

void InstallerTest::Launch(const HostValues& values) { LaunchFrom(host_->installerCopy(), values); }

void InstallerTest::LaunchFrom(const std::wstring& installerPath, const HostValues& values) {
  host_->Register(values);
  installer_.emplace(InstallerProcess::Start(installerPath));
  const HWND welcome = WaitFor([&] { return VisibleWelcomeWindow(installer_->id()); });
  ASSERT_NE(welcome, nullptr) << "the welcome window did not come up";
  welcome_ = WelcomeControls(welcome);
  ASSERT_NE(welcome_.version, nullptr);
  ASSERT_NE(welcome_.agree, nullptr);
  ASSERT_NE(welcome_.install, nullptr);
  ASSERT_NE(welcome_.exit, nullptr);
}

WelcomeState InstallerTest::ReadWelcome() const {
  return {IsWindowVisible(welcome_.window) != FALSE, IsChecked(welcome_.agree),
          IsWindowEnabled(welcome_.install) != FALSE, FocusIn(welcome_.window)};
}

void InstallerTest::Agree() {
  Click(welcome_.agree);
  ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(welcome_.install) != FALSE; }))
      << "ticking the agreement box did not enable the install button";
}

// Both may come at the end of an installation, so both wait as long as one may take, unless the run
// ends first.
HWND InstallerTest::WaitForWindowOfRun(bool (*wanted)(HWND window)) const {
  HWND found = nullptr;
  WaitFor(
      [&] {
        for (HWND window : VisibleTopLevelWindows(installer_->id())) {
          if (wanted(window)) {
            found = window;
            return true;
          }
        }
        return installer_->WaitForExit(std::chrono::milliseconds(0)).has_value();
      },
      kInstallationPatience);
  return found;
}

HWND InstallerTest::WaitForMessageBox() const { return WaitForWindowOfRun(IsMessageBox); }

HWND InstallerTest::WaitForCompletionWindow() const { return WaitForWindowOfRun(IsCompletionWindow); }

std::string InstallerTest::RunState() const {
  const std::optional<DWORD> exitCode = installer_->WaitForExit(std::chrono::milliseconds(0));
  return exitCode ? "the run ended with " + std::to_string(*exitCode) : "the run goes on";
}

std::vector<std::wstring> InstallerTest::OtherWindows(const std::vector<HWND>& known) const {
  std::vector<std::wstring> others;
  for (HWND window : VisibleTopLevelWindows(installer_->id())) {
    if (Contains(known, window)) continue;
    std::wstring description = ClassOf(window) + L" \"" + TextOf(window) + L"\"";
    // A message box that should not be there says best by its text why it came.
    if (IsMessageBox(window)) description += L": " + MessageTextOf(window);
    others.push_back(description);
  }
  return others;
}

Ending InstallerTest::WatchUntilExit(const std::vector<HWND>& known) const { return Watch(kPatience, known); }

Ending InstallerTest::Watch(std::chrono::milliseconds period, const std::vector<HWND>& known) const {
  Ending ending;
  const auto deadline = std::chrono::steady_clock::now() + period;
  while (!ending.exitCode && std::chrono::steady_clock::now() < deadline) {
    for (auto& title : OtherWindows(known)) {
      if (std::find(ending.strayWindows.begin(), ending.strayWindows.end(), title) == ending.strayWindows.end()) {
        ending.strayWindows.push_back(title);
      }
    }
    ending.exitCode = installer_->WaitForExit(kPollInterval);
  }
  return ending;
}

}  // namespace ui_test
