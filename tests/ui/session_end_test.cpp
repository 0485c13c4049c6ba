// The end of the Windows session (log off, restart, shut down, a program that asks applications to
// close) at each moment of a run: the installer lets it end, and ends with the code of where it
// stood, except while it installs, when it holds the session with a reason (ended_run_test.cpp).
// The messages are those that Wine's and Windows' own end of a session send (EndSessionOf).
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"
#include "tests/ui/installer_test.h"
#include "tests/ui/wine_log.h"

namespace ui_test {
namespace {

constexpr UINT kShutdown = 0;
const std::vector<std::string> kReasonSetAndLifted = {"graphics:ShutdownBlockReasonCreate",
                                                      "graphics:ShutdownBlockReasonDestroy"};

class SessionEndTest;

struct Moment {
  const char* name;
  HostValues values;
  bool (*reach)(SessionEndTest& test);  // brings the run to the moment; whether it came
  UINT reason;  // ENDSESSION_* flags, unsigned: the highest one does not fit a 32-bit LPARAM literal
  platform::ExitCode exitCode;
  bool installed;  // the host's files are the media's; otherwise all still English
  std::vector<std::string> blockReasonCalls;
  const wchar_t* testBuild = nullptr;  // the test build of the installer to run instead of this build's
};

void PrintTo(const Moment& moment, std::ostream* out) { *out << moment.name; }

class SessionEndTest : public InstallerTest, public ::testing::WithParamInterface<Moment> {
 public:
  std::wstring ProgramUnderTest() const override {
    const wchar_t* testBuild = GetParam().testBuild;
    return testBuild != nullptr ? BesideInstaller(testBuild) : InstallerTest::ProgramUnderTest();
  }
  const WelcomeWindow& welcome() const { return welcome_; }
  bool AtWelcome() { return true; }
  bool BoxAfter(HWND button) {
    Click(button);
    return WaitForMessageBox() != nullptr;
  }
  bool AfterInstallClick(bool completion) {
    Agree();
    Click(welcome_.install);
    return (completion ? WaitForCompletionWindow() : WaitForMessageBox()) != nullptr;
  }

  bool HostIsEnglish() const {
    for (const std::wstring& name : kHostFiles) {
      if (ReadWholeFile(host_->HostFile(name)) != HostState::EnglishContent(name)) return false;
    }
    return true;
  }
};

HostValues NotInstalled() {
  HostValues values;
  values.language = std::nullopt;
  return values;
}

const Moment kMoments[] = {
    {"WelcomeWindow",
     {},
     [](SessionEndTest& test) { return test.AtWelcome(); },
     ENDSESSION_LOGOFF,
     platform::ExitCode::kLeft,
     false,
     {}},
    {"VersionBox",
     {},
     [](SessionEndTest& test) { return test.BoxAfter(test.welcome().version); },
     kShutdown,
     platform::ExitCode::kLeft,
     false,
     {}},
    {"ExitQuestion",
     {},
     [](SessionEndTest& test) { return test.BoxAfter(test.welcome().exit); },
     ENDSESSION_CLOSEAPP,
     platform::ExitCode::kLeft,
     false,
     {}},
    // An error that nothing handled, reported before installing: the run stands for its failure.
    {"UnhandledErrorAtWelcome",
     {},
     [](SessionEndTest& test) { return test.BoxAfter(test.welcome().version); },
     kShutdown,
     platform::ExitCode::kFailed,
     false,
     {},
     L"installer_failing_at_version_box.exe"},
    {"FailureMessage", NotInstalled(), [](SessionEndTest& test) { return test.AfterInstallClick(false); },
     ENDSESSION_LOGOFF, platform::ExitCode::kFailed, false, kReasonSetAndLifted},
    {"CompletionWindow",
     {},
     [](SessionEndTest& test) { return test.AfterInstallClick(true); },
     ENDSESSION_CLOSEAPP,
     platform::ExitCode::kInstalled,
     true,
     kReasonSetAndLifted},
};

TEST_P(SessionEndTest, LetsTheSessionEndWithTheExitCodeOfWhereTheRunStands) {
  const Moment& moment = GetParam();
  ASSERT_NO_FATAL_FAILURE(Launch(moment.values));
  const DWORD windowThread = GetWindowThreadProcessId(welcome_.window, nullptr);
  ASSERT_TRUE(moment.reach(*this)) << "the run did not come to the moment, " << RunState();

  EXPECT_EQ(EndSessionOf(installer_->id(), static_cast<LPARAM>(moment.reason)), SessionEndAnswer::kLetEnd);
  const Ending ending = WatchUntilExit(TopLevelWindows(installer_->id()));
  EXPECT_EQ(ending.exitCode, static_cast<DWORD>(moment.exitCode));
  EXPECT_EQ(ending.strayWindows, std::vector<std::wstring>{});
  if (moment.installed) {
    EXPECT_EQ(ReadWholeFile(host_->HostFile(L"maintexten.dll")), HostState::MediaContent(L"dll\\810\\MainTextEN.dll"));
  } else {
    EXPECT_TRUE(HostIsEnglish()) << "a host file changed";
  }
  // Wine has no block reasons: its stubs only log their calls, and the log shows whether the reason
  // was set for the installation and lifted at its end or failure.
  if (const std::optional<std::wstring> log = ScriptSetting(L"UI_TESTS_WINE_LOG")) {
    std::vector<std::string> blockCalls;
    for (const std::string& call : StubCallsOf(*log, windowThread)) {
      if (call.find("ShutdownBlockReason") != std::string::npos) blockCalls.push_back(call);
    }
    EXPECT_EQ(blockCalls, moment.blockReasonCalls);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMoment, SessionEndTest, ::testing::ValuesIn(kMoments), RowName());

}  // namespace
}  // namespace ui_test
