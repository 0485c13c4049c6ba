// A run that the user ends in the middle of a copy, and the run after it.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/services.h"
#include "tests/ui/installer_test.h"
#include "tests/ui/wine_log.h"

namespace ui_test {
namespace {

// Media whose dll\810\MainTextEN.dll, the first file that the set 810 copies, is a pipe with a
// writer that never writes: reading it waits for ever, as reading a scratched CD can take
// minutes. scripts/ui-tests makes them.
std::optional<std::wstring> StallingMedia() { return ScriptSetting(L"UI_TESTS_STALLING_MEDIA"); }

constexpr wchar_t kStalledHostFile[] = L"maintexten.dll";

// What the programs folder holds besides the host's own files, sorted.
std::vector<std::wstring> OtherFilesIn(const std::wstring& folder) {
  std::vector<std::wstring> others;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::wstring name = entry.path().filename().wstring();
    if (std::find(kHostFiles.begin(), kHostFiles.end(), name) == kHostFiles.end()) others.push_back(name);
  }
  std::sort(others.begin(), others.end());
  return others;
}

class EndedRunTest : public InstallerTest {
 protected:
  // A copy of the installer on the stalling media; its path.
  std::wstring StallingInstaller(const std::wstring& media) const {
    const std::wstring& installer = host_->installerCopy();
    const std::wstring copy = media + installer.substr(installer.find_last_of(L'\\'));
    EXPECT_TRUE(CopyFileW(installer.c_str(), copy.c_str(), FALSE));
    return copy;
  }

  void Install() {
    ASSERT_NO_FATAL_FAILURE(Agree());
    Click(welcome_.install);
  }
};

// The window stops answering during a slow copy and the user lets Windows end the installer. The
// library being copied stays whole, and the next run clears the temporary file that was left.
TEST_F(EndedRunTest, RunEndedMidCopyLeavesTheLibraryWholeAndTheNextRunNoTemporaryFile) {
  const std::optional<std::wstring> stallingMedia = StallingMedia();
  if (!stallingMedia) GTEST_SKIP() << "no stalling media: UI_TESTS_STALLING_MEDIA is not set";
  const std::wstring programs = host_->ProgramsFolder();
  ASSERT_NO_FATAL_FAILURE(LaunchFrom(StallingInstaller(*stallingMedia)));
  ASSERT_NO_FATAL_FAILURE(Install());

  ASSERT_TRUE(WaitFor([&] { return !OtherFilesIn(programs).empty(); })) << "the copy did not start";
  const std::vector<std::wstring> leftovers = OtherFilesIn(programs);
  ASSERT_EQ(leftovers.size(), 1u);
  EXPECT_EQ(leftovers[0].rfind(L"~merako8-cestina-", 0), 0u) << "the temporary file does not say whose it is";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(OtherFilesIn(programs), leftovers) << "the copy did not stall";
  installer_->Kill();

  EXPECT_EQ(ReadWholeFile(host_->HostFile(kStalledHostFile)), HostState::EnglishContent(kStalledHostFile));
  EXPECT_EQ(OtherFilesIn(programs), leftovers) << "the ended run cleared up after all";

  // The user runs the installer again from the undamaged media.
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(Install());
  const HWND completion = WaitForCompletionWindow();
  ASSERT_NE(completion, nullptr) << "no completion window; other windows: "
                                 << ::testing::PrintToString(OtherWindows({welcome_.window}));

  EXPECT_EQ(OtherFilesIn(programs), std::vector<std::wstring>{});
  EXPECT_EQ(ReadWholeFile(host_->HostFile(kStalledHostFile)), HostState::MediaContent(L"dll\\810\\MainTextEN.dll"));
  Click(FindControl(completion, L"Button", L"&Dokončit"));
  EXPECT_EQ(WatchUntilExit({completion}).exitCode, static_cast<DWORD>(platform::ExitCode::kInstalled));
}

// The end of the session comes while the installer reads a file from a slow CD. Its thread cannot
// answer, so Windows waits and shows the reason that the installer gave before the first file was
// read, and lets the user end it anyway. Wine shows no reasons; its log shows the reason set and
// not yet lifted.
TEST_F(EndedRunTest, SessionEndDuringTheCopyFindsTheReasonSetAndNoAnswer) {
  const std::optional<std::wstring> stallingMedia = StallingMedia();
  if (!stallingMedia) GTEST_SKIP() << "no stalling media: UI_TESTS_STALLING_MEDIA is not set";
  ASSERT_NO_FATAL_FAILURE(LaunchFrom(StallingInstaller(*stallingMedia)));
  const DWORD windowThread = GetWindowThreadProcessId(welcome_.window, nullptr);
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_TRUE(WaitFor([&] { return !OtherFilesIn(host_->ProgramsFolder()).empty(); })) << "the copy did not start";

  EXPECT_EQ(EndSessionOf(installer_->id(), ENDSESSION_LOGOFF), SessionEndAnswer::kNoAnswer);
  EXPECT_FALSE(installer_->WaitForExit(std::chrono::milliseconds(0))) << "the installer ended mid-copy";
  if (const std::optional<std::wstring> log = ScriptSetting(L"UI_TESTS_WINE_LOG")) {
    EXPECT_EQ(StubCallsOf(*log, windowThread), (std::vector<std::string>{"win:DisableProcessWindowsGhosting",
                                                                          "graphics:ShutdownBlockReasonCreate"}));
  }
  installer_->Kill();
}

}  // namespace
}  // namespace ui_test
