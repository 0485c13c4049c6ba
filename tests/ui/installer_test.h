#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/drive/installer_process.h"
#include "tests/drive/installer_windows.h"
#include "tests/drive/message_box.h"
#include "tests/drive/windows.h"
#include "tests/ui/host_state.h"

namespace ui_test {

// The installer under test; set once by main from the command line.
void SetInstallerPath(std::wstring path);
// A test program that the script placed in the installer's folder.
std::wstring BesideInstaller(const std::wstring& name);
// What the user can see of the welcome window's state.
struct WelcomeState {
  bool shown;
  bool agreed;
  bool installEnabled;
  HWND focus;
  bool operator==(const WelcomeState& other) const {
    return shown == other.shown && agreed == other.agreed && installEnabled == other.installEnabled &&
           focus == other.focus;
  }
};
std::ostream& operator<<(std::ostream& out, const WelcomeState& state);

// How a run ended: its exit code (none if it still ran at the deadline) and the titles of the
// windows that came up on the way out although none should have.
struct Ending {
  std::optional<DWORD> exitCode;
  std::vector<std::wstring> strayWindows;
};

// Names each test of a table after its row's name.
struct RowName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

// Each test gets a fresh media folder, host folder and registry, and one installer run at a time,
// which is killed if the test leaves it running.
class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // The program that the media carry and Launch starts: the installer of this build.
  virtual std::wstring ProgramUnderTest() const;

  // Writes the host's values, starts the installer and finds the welcome window's controls.
  // Call it inside ASSERT_NO_FATAL_FAILURE.
  void Launch(const HostValues& values = {});
  // The same with the installer at that path, on other media than the host state's.
  void LaunchFrom(const std::wstring& installerPath, const HostValues& values = {});
  WelcomeState ReadWelcome() const;
  // Ticks the agreement box and waits until the install button is enabled.
  void Agree();
  // The first visible message box, or the completion window, of the run; nullptr when it did not
  // come up in time or the run ended first.
  HWND WaitForMessageBox() const;
  HWND WaitForCompletionWindow() const;
  // Whether the run has ended, and with which code, for the report of a failed check.
  std::string RunState() const;
  // Waits for the run to end and notes any visible window besides the known ones on the way.
  Ending WatchUntilExit(const std::vector<HWND>& known) const;
  // The same for a period or until the run ends, whichever comes first.
  Ending Watch(std::chrono::milliseconds period, const std::vector<HWND>& known) const;
  // The visible windows of the run other than the known ones.
  std::vector<std::wstring> OtherWindows(const std::vector<HWND>& known) const;

  // The first visible window of the run that is wanted; nullptr as for the waits above.
  HWND WaitForWindowOfRun(bool (*wanted)(HWND window)) const;

  std::optional<HostState> host_;
  std::optional<InstallerProcess> installer_;
  WelcomeWindow welcome_;
};

}  // namespace ui_test
