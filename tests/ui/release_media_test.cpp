// The installer as released: built with the list of files of media that scripts/dist made, and run
// from those media (scripts/ui-tests prepares them). It installs the files that it vouches for; a
// file with one byte changed is never installed, and the host keeps every English file, even when
// that file is the last of the plan.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/services.h"
#include "tests/ui/installer_test.h"

namespace ui_test {
namespace {

// The copies of the set 810 in the installer's order: source on the media, target on the host.
const std::vector<std::pair<std::wstring, std::wstring>> kCopies{
    {L"dll\\810\\MainTextEN.dll", L"maintexten.dll"},
    {L"dll\\810\\MediaText.dll", L"MediaText.dll"},
    {L"dll\\810\\CaptionTextEn.dll", L"CaptionTextEn.dll"},
    {L"dll\\merako.chm", L"merako.chm"},
};
constexpr size_t kDamaged = 3;  // the last file of the plan, read after every other

void FlipMiddleByte(const std::wstring& path) {
  std::string content = ReadWholeFile(path);
  ASSERT_FALSE(content.empty()) << "nothing to change in the media's file";
  content[content.size() / 2] = static_cast<char>(content[content.size() / 2] ^ 0xFF);
  std::ofstream(std::filesystem::path(path), std::ios::binary | std::ios::trunc) << content;
}

// Temporary files that a copy left in the host's folder.
std::vector<std::wstring> LeftoversIn(const std::wstring& folder) {
  std::vector<std::wstring> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == L".tmp") found.push_back(entry.path().filename().wstring());
  }
  return found;
}

class ReleaseMediaTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    const auto media = ScriptSetting(L"UI_TESTS_RELEASE_MEDIA");
    if (!media) GTEST_SKIP() << "UI_TESTS_RELEASE_MEDIA names no release media (scripts/ui-tests makes them)";
    media_ = *media;
    installer_path_ = media_ + L"\\" + std::filesystem::path(ProgramUnderTest()).filename().wstring();
  }

  std::wstring MediaSource(size_t copy) const { return media_ + L"\\" + kCopies[copy].first; }
  std::string HostContent(size_t copy) const { return ReadWholeFile(host_->HostFile(kCopies[copy].second)); }

  std::wstring media_;
  std::wstring installer_path_;
};

TEST_F(ReleaseMediaTest, InstallsTheFilesItVouchesForAndLeavesTheHostAsItWasForAChangedOne) {
  ASSERT_NO_FATAL_FAILURE(LaunchFrom(installer_path_));
  ASSERT_NO_FATAL_FAILURE(Agree());
  Click(welcome_.install);
  const HWND completion = WaitForCompletionWindow();
  ASSERT_NE(completion, nullptr) << "no completion window; other windows: "
                                 << ::testing::PrintToString(OtherWindows({welcome_.window}));
  for (size_t copy = 0; copy < kCopies.size(); ++copy) {
    EXPECT_EQ(HostContent(copy), ReadWholeFile(MediaSource(copy))) << "not installed: " << copy;
  }
  Click(FindControl(completion, L"Button", L"&Dokončit"));
  EXPECT_EQ(WatchUntilExit({completion}).exitCode, static_cast<DWORD>(platform::ExitCode::kInstalled));

  // The same media with one byte of the help file changed, onto a host with its English files again.
  host_.emplace(ProgramUnderTest());
  const std::wstring damaged = MediaSource(kDamaged);
  ASSERT_NO_FATAL_FAILURE(FlipMiddleByte(damaged));
  ASSERT_NO_FATAL_FAILURE(LaunchFrom(installer_path_));
  ASSERT_NO_FATAL_FAILURE(Agree());
  Click(welcome_.install);
  const HWND box = WaitForMessageBox();
  ASSERT_NE(box, nullptr) << "no message; other windows: " << ::testing::PrintToString(OtherWindows({welcome_.window}));
  const MessageBoxView view = ReadMessageBox(box);
  EXPECT_EQ(view.caption, UI_APP_TITLE);
  EXPECT_EQ(view.text, L"Vyskytla se chyba: Poškozený instalační soubor: " + damaged + L" s číslem 23");
  EXPECT_EQ(view.buttons, std::vector<int>{IDOK});
  EXPECT_EQ(view.icon, BoxIcon::kNone);
  Answer(box, IDOK);
  EXPECT_EQ(WatchUntilExit({welcome_.window, box}).exitCode, static_cast<DWORD>(platform::ExitCode::kFailed));

  for (size_t copy = 0; copy < kCopies.size(); ++copy) {
    EXPECT_EQ(HostContent(copy), HostState::EnglishContent(kCopies[copy].second)) << "touched: " << copy;
  }
  EXPECT_EQ(LeftoversIn(host_->ProgramsFolder()), std::vector<std::wstring>{});
  FlipMiddleByte(damaged);  // the media as they were, for a repeated run
}

}  // namespace
}  // namespace ui_test
