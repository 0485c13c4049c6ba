// Window ghosting: during a long copy from a slow CD the window thread does not read its messages,
// and the system would replace the windows with a "Not responding" ghost that offers to end the
// program half-way through the copies. The installer turns it off at start. Wine has no ghosting
// and its function is a stub, but it reports each call of a stub in its log of the window channel,
// which scripts/ui-tests keeps for the tests.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/ui/installer_test.h"

namespace ui_test {
namespace {

// Whether Wine logged a call of the named stub from the thread.
bool LoggedStubCall(const std::wstring& log, DWORD threadId, const std::string& function) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%04lx:", static_cast<unsigned long>(threadId));
  const std::string wanted = prefix + std::string("fixme:win:") + function + " ";
  std::ifstream in{std::filesystem::path(log)};
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(wanted, 0) == 0) return true;
  }
  return false;
}

TEST_F(InstallerTest, TurnsWindowGhostingOffAtStart) {
  const std::optional<std::wstring> log = ScriptSetting(L"UI_TESTS_WINE_LOG");
  if (!log) GTEST_SKIP() << "no Wine log of the window channel (UI_TESTS_WINE_LOG); run through scripts/ui-tests";
  ASSERT_NO_FATAL_FAILURE(Launch());
  const DWORD windowThread = GetWindowThreadProcessId(welcome_.window, nullptr);
  EXPECT_TRUE(WaitFor([&] { return LoggedStubCall(*log, windowThread, "DisableProcessWindowsGhosting"); }))
      << "the installer did not call DisableProcessWindowsGhosting";
}

}  // namespace
}  // namespace ui_test
