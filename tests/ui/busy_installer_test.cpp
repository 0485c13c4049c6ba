#include "tests/ui/busy_installer_test.h"

#include <thread>

#include "platform/services.h"

namespace ui_test {
namespace {

constexpr wchar_t kHeldFileCaption[] = L"Spuštěná aplikace";

// Whether the folder holds an installer's temporary file of that size: the copy of a file read
// whole beside its target, before the installer looks at the target.
bool HoldsTemporaryFileOfSize(const std::wstring& folder, ULONGLONG size) {
  WIN32_FIND_DATAW entry;
  const platform::FindHandle search(FindFirstFileW((folder + L"\\~merako8-cestina-*.tmp").c_str(), &entry));
  if (!search) return false;
  bool found = false;
  do {
    found = ((static_cast<ULONGLONG>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow) == size;
  } while (!found && FindNextFileW(search.get(), &entry));
  return found;
}

}  // namespace

void BusyInstallerTest::StartBusyInstallation() {
  held_ = platform::FileHandle(
      CreateFileW(host_->HostFile(kHeldHostFile).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held_) << "cannot hold the host's file";
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(Agree());
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == welcome_.window; }))
      << "the key presses need the welcome window in front";
  exitButton_ = CentreOf(welcome_.exit);
  Click(welcome_.install);
  const ULONGLONG read = HostState::MediaContent(kHeldMediaFile).size();
  ASSERT_TRUE(WaitFor([&] { return HoldsTemporaryFileOfSize(host_->ProgramsFolder(), read); }, kInstallationPatience))
      << "the held file's copy was never read beside it";
}

void BusyInstallerTest::ExpectItWaitsAlone(HWND window, const std::vector<HWND>& known) const {
  const Ending ending = Watch(kQuietPeriod, known);
  EXPECT_EQ(ending.strayWindows, std::vector<std::wstring>{});
  EXPECT_FALSE(ending.exitCode) << "the run ended with " << *ending.exitCode << " before the user answered";
  EXPECT_TRUE(IsWindowVisible(window)) << "it went away before the user answered";
}

HWND BusyInstallerTest::WaitForHolderMessage() const {
  const HWND box = WaitForMessageBox();
  if (box != nullptr) {
    EXPECT_EQ(ReadMessageBox(box).caption, kHeldFileCaption);
  }
  return box;
}

void BusyInstallerTest::AnswerAndExpectExit(HWND box, const std::vector<HWND>& known) const {
  Answer(box, IDOK);
  const Ending ending = WatchUntilExit(known);
  EXPECT_EQ(ending.exitCode, static_cast<DWORD>(platform::ExitCode::kFailed));
  EXPECT_EQ(ending.strayWindows, std::vector<std::wstring>{});
}

void BusyInstallerTest::ExpectTheHolderReported() const {
  const HWND box = WaitForHolderMessage();
  ASSERT_NE(box, nullptr) << "no message, " << RunState()
                          << "; other windows: " << ::testing::PrintToString(OtherWindows({welcome_.window}));
  ExpectItWaitsAlone(box, {welcome_.window, box});
  AnswerAndExpectExit(box, {welcome_.window, box});
}

HWND BusyInstallerTest::LetGoAndAwaitCompletion() {
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ReleaseHeldFile();
  const HWND completion = WaitForCompletionWindow();
  EXPECT_NE(completion, nullptr) << "no completion window, " << RunState()
                                 << "; other windows: " << ::testing::PrintToString(OtherWindows({welcome_.window}));
  if (completion != nullptr) ExpectItWaitsAlone(completion, {completion});
  return completion;
}

}  // namespace ui_test
