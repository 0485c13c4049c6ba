// The first phase at its hard moments, with media files that stall a read as a scratched CD does
// (pipes that scripts/ui-tests makes): a failure is reported at once whatever later reads do, the
// end of the session finds every moment answered, and a CD is read one file after another.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/handles_win.h"
#include "platform/services.h"
#include "tests/ui/hooks/test_events.h"
#include "tests/ui/installer_test.h"

namespace ui_test {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr wchar_t kHolderCaption[] = L"Spuštěná aplikace";
constexpr wchar_t kTemporaryPrefix[] = L"~merako8-cestina-";
// How long a copy gives the holder of a target to let go (platform/files_win.cpp).
constexpr milliseconds kHolderPatience{1000};
// The slack that a busy machine needs on top of a bound, far below a stall's minutes.
constexpr milliseconds kSlack{1000};

std::vector<std::wstring> TemporaryFilesIn(const std::wstring& folder) {
  std::vector<std::wstring> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::wstring name = entry.path().filename().wstring();
    if (name.rfind(kTemporaryPrefix, 0) == 0) found.push_back(name);
  }
  return found;
}

// Whether the system cancels a stalled read, tried once on the script's media that stall for ever.
// Where it cannot, the next run removes a stopped job's temporary file.
bool SystemCancelsStalledReads() {
  static const bool cancels = [] {
    const std::optional<std::wstring> media = ScriptSetting(L"UI_TESTS_STALLING_MEDIA");
    return media && SystemCancelsAStalledReadOf(*media + L"\\dll\\810\\MainTextEN.dll");
  }();
  return cancels;
}

// The installer's temporary files left once the run has ended: none, but for the one of a stalled
// read where the system cannot cancel it.
void ExpectNoTemporaryFileLeft(const std::wstring& folder) {
  const std::vector<std::wstring> left = TemporaryFilesIn(folder);
  if (SystemCancelsStalledReads()) {
    EXPECT_EQ(left, std::vector<std::wstring>{});
  } else {
    EXPECT_LE(left.size(), 1u) << "more than the stalled read's: " << ::testing::PrintToString(left);
  }
}

class FirstPhaseTest : public InstallerTest {
 protected:
  // The script's media folder of that setting, with the rest of this test's media copied around
  // its pipes and the installer beside them; nothing when the script made none.
  std::optional<std::wstring> MediaAroundPipes(const wchar_t* setting) const {
    const std::optional<std::wstring> folder = ScriptSetting(setting);
    if (!folder) return std::nullopt;
    return host_->MediaAround(*folder);
  }

  void HoldOpen(const std::wstring& name) {
    held_.push_back(platform::FileHandle(
        CreateFileW(host_->HostFile(name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)));
    ASSERT_TRUE(held_.back()) << "cannot hold the host's file";
  }

  // Clicks install; gives the moment of the click.
  Clock::time_point Install() {
    Agree();
    const Clock::time_point clicked = Clock::now();
    Click(welcome_.install);
    return clicked;
  }

  // Starts that installer and clicks install; the copy has begun once its first temporary file
  // lies beside the targets.
  void InstallUntilTheCopyBegins(const std::wstring& installer) {
    ASSERT_NO_FATAL_FAILURE(LaunchFrom(installer));
    Install();
    ASSERT_TRUE(WaitFor([&] { return !TemporaryFilesIn(host_->ProgramsFolder()).empty(); }))
        << "the copy did not start";
  }

  bool HostIsEnglish() const {
    for (const std::wstring& name : kHostFiles) {
      if (ReadWholeFile(host_->HostFile(name)) != HostState::EnglishContent(name)) return false;
    }
    return true;
  }

  std::vector<platform::FileHandle> held_;
};

#define SKIP_WITHOUT(media) \
  if (!(media)) GTEST_SKIP() << "no stalling media: scripts/ui-tests makes them"

// A target that the running host holds fails the first file, while a later file's read stalls for
// ever: the message comes a holder's patience after the click, not after the stalled read, and the
// run ends without a change and, the stalled read cancelled, without a temporary file.
TEST_F(FirstPhaseTest, AHeldTargetIsReportedAtOnceWhileALaterReadStalls) {
  const std::optional<std::wstring> installer = MediaAroundPipes(L"UI_TESTS_LATE_STALLING_MEDIA");
  SKIP_WITHOUT(installer);
  ASSERT_NO_FATAL_FAILURE(HoldOpen(L"maintexten.dll"));
  ASSERT_NO_FATAL_FAILURE(LaunchFrom(*installer));
  const Clock::time_point clicked = Install();

  const HWND box = WaitForMessageBox();
  ASSERT_NE(box, nullptr) << "no message; " << RunState();
  const auto after = std::chrono::duration_cast<milliseconds>(Clock::now() - clicked);
  EXPECT_LT(after, kHolderPatience + kSlack) << "the message waited for the stalled read";
  EXPECT_EQ(ReadMessageBox(box).caption, kHolderCaption);
  Answer(box, IDOK);
  EXPECT_EQ(WatchUntilExit({welcome_.window, box}).exitCode, static_cast<DWORD>(platform::ExitCode::kFailed));
  held_.clear();
  EXPECT_TRUE(HostIsEnglish()) << "a host file changed";
  ExpectNoTemporaryFileLeft(host_->ProgramsFolder());
}

// The first file's read stalls for seconds and then ends, while a later file's target is held: the
// later failure is known after a holder's patience, yet the earlier read is waited for, for it may
// fail too, and then the first failure in the plan's order is reported. Every read has ended, so no
// temporary file is left, wherever the system cancels reads or not.
TEST_F(FirstPhaseTest, AnEarlierStalledReadIsWaitedForAndTheFirstFailureInThePlanIsReported) {
  struct Case {
    const char* name;
    const wchar_t* media;  // of the script's slow media
    bool earlierTargetReadOnly;
    const wchar_t* caption;
    const wchar_t* textPart;
  };
  const Case cases[] = {
      {"the earlier copy succeeds: the later one's hold", L"1", false, kHolderCaption, L"spuštěnou aplikaci"},
      {"the earlier copy fails too: its read-only target", L"2", true, UI_APP_TITLE, L"s číslem 75"},
  };
  constexpr std::chrono::seconds kStall{3};
  const std::optional<std::wstring> slowMedia = ScriptSetting(L"UI_TESTS_SLOW_MEDIA");
  SKIP_WITHOUT(slowMedia);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    SetUp();
    const std::wstring media = *slowMedia + L"\\" + row.media;
    const std::wstring installer = host_->MediaAround(media);
    ASSERT_NO_FATAL_FAILURE(HoldOpen(L"MediaText.dll"));
    if (row.earlierTargetReadOnly) MakeReadOnly(host_->HostFile(L"maintexten.dll"));
    ASSERT_NO_FATAL_FAILURE(LaunchFrom(installer));
    const Clock::time_point ordered = Clock::now();
    ASSERT_TRUE(
        OrderDelivery(media, static_cast<int>(kStall.count()), HostState::MediaContent(L"dll\\810\\MainTextEN.dll")))
        << "cannot order the delivery";
    Install();

    const HWND box = WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no message; " << RunState();
    const auto after = std::chrono::duration_cast<milliseconds>(Clock::now() - ordered).count();
    EXPECT_GE(after, milliseconds(kStall).count()) << "the message did not wait for the earlier read";
    EXPECT_LT(after, (kStall + kSlack).count()) << "the message waited for more than the earlier read";
    const MessageBoxView view = ReadMessageBox(box);
    EXPECT_EQ(view.caption, row.caption);
    EXPECT_NE(view.text.find(row.textPart), std::wstring::npos) << ::testing::PrintToString(view.text);
    Answer(box, IDOK);
    EXPECT_EQ(WatchUntilExit({welcome_.window, box}).exitCode, static_cast<DWORD>(platform::ExitCode::kFailed));
    held_.clear();
    EXPECT_TRUE(HostIsEnglish()) << "a host file changed";
    EXPECT_EQ(TemporaryFilesIn(host_->ProgramsFolder()), std::vector<std::wstring>{});
  }
}

// The session ends, whatever the installer answered, while the first file's read stalls: the
// workers are stopped and waited for, so that the run ends, as failed, without a temporary file.
// From a CD the read is overlapped and the stop cancels it (CancelIo, which every system has), so
// nothing is left even where the system cannot cancel a stalled synchronous read.
TEST_F(FirstPhaseTest, TheSessionEndingDuringAStalledReadLeavesNoTemporaryFile) {
  struct Case {
    const char* name;
    const wchar_t* media;
    bool readOverlapped;
  };
  const Case cases[] = {
      {"fixed drive, read synchronously", L"UI_TESTS_FIRST_STALLING_MEDIA", false},
      {"CD-ROM drive, read overlapped", L"UI_TESTS_CD_MEDIA", true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    SetUp();
    const std::optional<std::wstring> installer = MediaAroundPipes(row.media);
    SKIP_WITHOUT(installer);
    ASSERT_NO_FATAL_FAILURE(InstallUntilTheCopyBegins(*installer));
    const std::wstring programs = host_->ProgramsFolder();

    EndSessionAnyway(installer_->id(), ENDSESSION_LOGOFF);
    EXPECT_EQ(installer_->WaitForExit(milliseconds(5000)), static_cast<DWORD>(platform::ExitCode::kFailed));
    EXPECT_TRUE(HostIsEnglish()) << "a host file changed";
    if (row.readOverlapped) {
      EXPECT_EQ(TemporaryFilesIn(programs), std::vector<std::wstring>{}) << "the stopped read was not cancelled";
    } else {
      ExpectNoTemporaryFileLeft(programs);
    }
    installer_.reset();
  }
}

// Once the last rename is done the host is localised: the end of the session asked before the
// completion window comes lets the run end as installed.
TEST_F(FirstPhaseTest, TheSessionEndAfterTheLastRenameEndsTheRunAsInstalled) {
  const platform::KernelObject replaced(CreateEventW(nullptr, TRUE, FALSE, test_events::kFilesReplaced));
  // The test build reads the media beside it, as the installer does.
  const std::wstring installer = host_->MediaFile(L"installer_pausing_after_renames.exe");
  ASSERT_TRUE(CopyFileW(BesideInstaller(L"installer_pausing_after_renames.exe").c_str(), installer.c_str(), FALSE));
  ASSERT_NO_FATAL_FAILURE(LaunchFrom(installer));
  Install();
  ASSERT_EQ(WaitForSingleObject(replaced.get(), static_cast<DWORD>(kPatience.count())), WAIT_OBJECT_0)
      << RunState() << ::testing::PrintToString(OtherWindows({welcome_.window}));

  EXPECT_EQ(EndSessionOf(installer_->id(), ENDSESSION_LOGOFF), SessionEndAnswer::kLetEnd);
  EXPECT_EQ(installer_->WaitForExit(kPatience), static_cast<DWORD>(platform::ExitCode::kInstalled));
  EXPECT_EQ(ReadWholeFile(host_->HostFile(L"merako.chm")), HostState::MediaContent(L"dll\\merako.chm"));
}

// Files read side by side from a CD make its head seek between them: from a drive that the system
// calls a CD-ROM drive one file is read at a time, from a fixed drive several at once. The first
// file's read stalls, so the temporary files beside the targets show how many are read.
TEST_F(FirstPhaseTest, ACdIsReadOneFileAfterAnother) {
  struct Case {
    const char* name;
    const wchar_t* media;
    bool oneReader;
  };
  const Case cases[] = {
      {"CD-ROM drive", L"UI_TESTS_CD_MEDIA", true},
      {"fixed drive", L"UI_TESTS_FIRST_STALLING_MEDIA", false},
  };
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  if (system.dwNumberOfProcessors < 2) GTEST_SKIP() << "one processor: one reader everywhere";
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    SetUp();
    const std::optional<std::wstring> installer = MediaAroundPipes(row.media);
    SKIP_WITHOUT(installer);
    ASSERT_NO_FATAL_FAILURE(InstallUntilTheCopyBegins(*installer));
    const std::wstring programs = host_->ProgramsFolder();
    Sleep(500);  // time for other readers to start, if there were any
    const std::size_t reading = TemporaryFilesIn(programs).size();
    if (row.oneReader) {
      EXPECT_EQ(reading, 1u);
    } else {
      EXPECT_GT(reading, 1u);
    }
    installer_->Kill();
    installer_.reset();
  }
}

}  // namespace
}  // namespace ui_test
