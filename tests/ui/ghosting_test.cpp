// Window ghosting: during a long copy from a slow CD the window thread does not read its messages,
// and the system would replace the windows with a "Not responding" ghost that offers to end the
// program half-way through the copies. The installer turns it off at start. Wine has no ghosting
// and its function is a stub, but it reports each call of a stub in its log of the window channel,
// which scripts/ui-tests keeps for the tests.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/ui/installer_test.h"
#include "tests/ui/wine_log.h"

namespace ui_test {
namespace {

TEST_F(InstallerTest, TurnsWindowGhostingOffAtStart) {
  const std::optional<std::wstring> log = ScriptSetting(L"UI_TESTS_WINE_LOG");
  if (!log) GTEST_SKIP() << "no Wine log of the window channel (UI_TESTS_WINE_LOG); run through scripts/ui-tests";
  ASSERT_NO_FATAL_FAILURE(Launch());
  const DWORD windowThread = GetWindowThreadProcessId(welcome_.window, nullptr);
  EXPECT_TRUE(WaitFor([&] {
    const std::vector<std::string> calls = StubCallsOf(*log, windowThread);
    return std::find(calls.begin(), calls.end(), "win:DisableProcessWindowsGhosting") != calls.end();
  })) << "the installer did not call DisableProcessWindowsGhosting";
}

}  // namespace
}  // namespace ui_test
