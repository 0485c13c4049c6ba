#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files_win.h"
#include "platform/handles_win.h"
#include "platform/run_error.h"
#include "platform/run_error_win.h"
#include "platform/sha256_win.h"
#include "platform/system_functions_win.h"
#include "tests/support/file_system_contract.h"
#include "tests/win32/file_holders.h"
#include "tests/win32/test_folder.h"

namespace {

using win32_testing::AttributesOf;
using win32_testing::FileHolder;
using win32_testing::LetGoLater;
using win32_testing::MakeFolder;
using win32_testing::MapIntoMemory;
using win32_testing::NamesIn;
using win32_testing::OpenWithSharing;
using win32_testing::ReadFileBytes;
using win32_testing::TestFolder;
using win32_testing::WriteFileBytes;

constexpr DWORD kVisibleAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Sets attributes in the order Wine needs: hidden and system first, read-only last, since Wine
// cannot record hidden on a file that is already read-only.
void SetAttributes(const std::wstring& path, DWORD attributes) {
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes));
  ASSERT_EQ(AttributesOf(path) & kVisibleAttributes, attributes);
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolder(media());
    MakeFolder(programs());
    WriteFileBytes(source(), "new library");
    WriteFileBytes(target(), "old library");
  }

  std::wstring media() const { return folder_ / L"media"; }
  std::wstring programs() const { return folder_ / L"programs"; }
  std::wstring source() const { return media() + L"\\MainTextEN.dll"; }
  std::wstring target() const { return programs() + L"\\maintexten.dll"; }

  // The error that the operation threw, if any.
  static std::optional<platform::RunError> ErrorOf(const std::function<void()>& operation) {
    try {
      operation();
    } catch (const platform::RunError& error) {
      return error;
    }
    return std::nullopt;
  }

  std::optional<platform::RunError> Copy(const std::wstring& from, const std::wstring& to) {
    return ErrorOf([&] { files_.CopyFileOver(from, to, std::nullopt); });
  }

  // The target folder holds the old target and nothing else: no temporary file.
  void ExpectOldTargetAlone() const {
    EXPECT_EQ(ReadFileBytes(target()), "old library");
    EXPECT_EQ(NamesIn(programs()), std::vector<std::wstring>{L"maintexten.dll"});
  }

  TestFolder folder_;
  platform::Win32FileSystem files_;
};

TEST_F(FilesTest, CopyReplacesAnExistingTargetOrCreatesAMissingOne) {
  for (const bool targetExists : {true, false}) {
    SCOPED_TRACE(targetExists ? "existing target" : "missing target");
    if (!targetExists) {
      ASSERT_TRUE(DeleteFileW(target().c_str()));
    }
    EXPECT_EQ(Copy(source(), target()), std::nullopt);
    EXPECT_EQ(ReadFileBytes(target()), "new library");
    EXPECT_EQ(NamesIn(programs()), std::vector<std::wstring>{L"maintexten.dll"});
  }
}

TEST_F(FilesTest, CopyOfALargeFileArrivesWhole) {
  std::string large(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
  WriteFileBytes(source(), large);
  EXPECT_EQ(Copy(source(), target()), std::nullopt);
  EXPECT_TRUE(ReadFileBytes(target()) == large);
}

using Hold = std::function<FileHolder(const std::wstring&)>;

FileHolder OpenSharingNothing(const std::wstring& path) { return OpenWithSharing(path, 0); }
FileHolder MapForReading(const std::wstring& path) { return MapIntoMemory(path, PAGE_READONLY); }

// The copy gives a holder about a second to let go (kHolderPatienceMs in files_win.cpp), then
// reports the target in use. The bounds leave room for a busy machine.
constexpr std::chrono::milliseconds kLeastPatience{900};
constexpr std::chrono::milliseconds kMostPatience{5000};

// A running Merako 8 holds its libraries for as long as it runs.
TEST_F(FilesTest, TargetHeldByAnotherProgramIsInUseAfterAboutASecondAndStaysWhole) {
  struct Row {
    const char* label;
    Hold hold;
  };
  const Row rows[] = {
      {"open with share mode 0", OpenSharingNothing},
      {"open for reading, shared for reading",
       [](const std::wstring& path) { return OpenWithSharing(path, FILE_SHARE_READ); }},
      {"open, shared for everything",
       [](const std::wstring& path) {
         return OpenWithSharing(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
       }},
      {"mapped for reading", MapForReading},
      {"mapped for writing", [](const std::wstring& path) { return MapIntoMemory(path, PAGE_READWRITE); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::optional<platform::RunError> error;
    std::chrono::steady_clock::duration waited{};
    {
      const FileHolder holder = row.hold(target());
      const auto start = std::chrono::steady_clock::now();
      error = Copy(source(), target());
      waited = std::chrono::steady_clock::now() - start;
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number, 70);
    EXPECT_GE(waited, kLeastPatience) << "gave up before the holder had its second";
    EXPECT_LT(waited, kMostPatience) << "waited without bound";
    ExpectOldTargetAlone();
    EXPECT_EQ(Copy(source(), target()), std::nullopt) << "the copy succeeds once the target is let go";
    WriteFileBytes(target(), "old library");
  }
}

// Virus scanners and search indexers open a file for a few milliseconds; that is not the host
// running. An open file holds up the look at the target; a mapping that outlives its file handle
// does not show there and holds up the rename instead.
TEST_F(FilesTest, TargetLetGoWithinTheSecondIsReplaced) {
  struct Row {
    const char* label;
    Hold hold;
  };
  const Row rows[] = {
      {"open with share mode 0", OpenSharingNothing},
      {"mapped for reading", MapForReading},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::optional<platform::RunError> error;
    {
      const LetGoLater holder(row.hold(target()), 300);
      ASSERT_TRUE(holder.started());
      error = Copy(source(), target());
    }
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(ReadFileBytes(target()), "new library");
    EXPECT_EQ(NamesIn(programs()), std::vector<std::wstring>{L"maintexten.dll"});
    WriteFileBytes(target(), "old library");
  }
}

TEST_F(FilesTest, TargetLoadedAsAProgramsModuleIsInUse) {
  wchar_t self[MAX_PATH];
  ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  ASSERT_TRUE(CopyFileW(self, target().c_str(), FALSE));
  const std::string module = ReadFileBytes(target());
  const platform::Library loaded(LoadLibraryExW(target().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
  ASSERT_TRUE(loaded);
  const auto error = Copy(source(), target());
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, 70);
  EXPECT_TRUE(ReadFileBytes(target()) == module);
  EXPECT_EQ(NamesIn(programs()), std::vector<std::wstring>{L"maintexten.dll"});
}

// The target's own state is no program's hold that may end: refused at once, not after the
// second that a holder gets.
TEST_F(FilesTest, ReadOnlyTargetIsAnAccessErrorAtOnceNotInUse) {
  SetAttributes(target(), FILE_ATTRIBUTE_READONLY);
  const auto start = std::chrono::steady_clock::now();
  const auto error = Copy(source(), target());
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, 75);
  EXPECT_LT(waited, kLeastPatience) << "waited as for a holder";
  ExpectOldTargetAlone();
  EXPECT_NE(AttributesOf(target()) & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(FilesTest, CopyNeverArrivesReadOnlyHiddenOrSystem) {
  SetAttributes(source(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  for (const bool targetExists : {true, false}) {
    SCOPED_TRACE(targetExists ? "existing target" : "missing target");
    if (!targetExists) {
      ASSERT_TRUE(DeleteFileW(target().c_str()));
    }
    EXPECT_EQ(Copy(source(), target()), std::nullopt);
    EXPECT_EQ(ReadFileBytes(target()), "new library");
    EXPECT_EQ(AttributesOf(target()) & kVisibleAttributes, 0u);
  }
}

TEST_F(FilesTest, SetAttributesNormalClearsReadOnlyHiddenAndSystem) {
  const DWORD rows[] = {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM, kVisibleAttributes};
  for (const DWORD attributes : rows) {
    SCOPED_TRACE("attributes " + std::to_string(attributes));
    SetAttributes(target(), attributes);
    EXPECT_EQ(ErrorOf([&] { files_.SetAttributesNormal(target()); }), std::nullopt);
    EXPECT_EQ(AttributesOf(target()) & kVisibleAttributes, 0u);
  }
}

TEST_F(FilesTest, SetAttributesNormalReportsAMissingFileOrFolder) {
  struct Row {
    const char* label;
    std::wstring path;
    std::int32_t number;
  };
  const Row rows[] = {
      {"missing file", programs() + L"\\absent.dll", 53},
      {"missing folder", programs() + L"\\absent\\maintexten.dll", 76},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const auto error = ErrorOf([&] { files_.SetAttributesNormal(row.path); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number, row.number);
  }
}

// A copy by the system gives the new file the source's last-write time; so does this one, so that
// the host's libraries tell which release they came from.
TEST_F(FilesTest, CopyKeepsTheSourcesLastWriteTime) {
  SYSTEMTIME released = {2003, 5, 2, 6, 7, 8, 9, 0};
  FILETIME releasedAt;
  ASSERT_TRUE(SystemTimeToFileTime(&released, &releasedAt));
  {
    const platform::FileHandle file(
        CreateFileW(source().c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &releasedAt));
  }
  for (const bool targetExists : {true, false}) {
    SCOPED_TRACE(targetExists ? "existing target" : "missing target");
    if (!targetExists) {
      ASSERT_TRUE(DeleteFileW(target().c_str()));
    }
    EXPECT_EQ(Copy(source(), target()), std::nullopt);
    WIN32_FILE_ATTRIBUTE_DATA copied;
    ASSERT_TRUE(GetFileAttributesExW(target().c_str(), GetFileExInfoStandard, &copied));
    EXPECT_EQ(CompareFileTime(&copied.ftLastWriteTime, &releasedAt), 0);
  }
}

// The host names its first library MainTextEN.dll, and the copy is asked for maintexten.dll. On
// NTFS a rename over an existing file gives it the spelling of the new name, so the copy renames to
// the spelling that the folder already has. Wine keeps the on-disk spelling on such a rename by
// itself, so under Wine this shows only that the spelling is kept, not that the copy needs to help.
TEST_F(FilesTest, CopyKeepsTheTargetsSpellingOnDisk) {
  ASSERT_TRUE(DeleteFileW(target().c_str()));
  WriteFileBytes(programs() + L"\\MainTextEN.dll", "old library");
  EXPECT_EQ(Copy(source(), target()), std::nullopt);
  EXPECT_EQ(NamesIn(programs()), std::vector<std::wstring>{L"MainTextEN.dll"});
  EXPECT_EQ(ReadFileBytes(target()), "new library");
}

// A search indexer opens the new temporary file for reading while the copy waits for a mapped
// target, and holds it past the copy's end. The copy that fails still removes its file once the
// indexer lets go.
TEST_F(FilesTest, TemporaryFileThatAScannerHoldsIsStillRemovedAfterAFailure) {
  std::optional<platform::RunError> error;
  {
    const FileHolder mapped = MapForReading(target());
    const win32_testing::ScannerOfNewFiles scanner(programs() + L"\\~merako8-cestina-*.tmp", 1400);
    ASSERT_TRUE(scanner.started());
    error = Copy(source(), target());
    EXPECT_TRUE(scanner.held()) << "the scanner never got hold of the temporary file";
  }
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, 70);
  ExpectOldTargetAlone();
}

constexpr char kForged[] = "bad library";  // as long as "new library", which the copy checks

bool Exists(const std::wstring& path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

// Writes the forged bytes through an open file; whether the file was open.
bool WriteForged(const platform::FileHandle& file) {
  DWORD written = 0;
  return file && WriteFile(file.get(), kForged, sizeof kForged - 1, &written, nullptr);
}

bool CreateForged(const std::wstring& path, DWORD disposition) {
  return WriteForged(platform::FileHandle(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                      nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

// Another program that may write in the programs folder goes for the copy's temporary file between
// the check of its bytes and the replace, while the copy waits for a target that the running host
// maps: it tries to change the file, remove it or put its own file in its place. Each attempt must
// fail, and the target ends with the checked bytes, or, when the host never lets go, as it was,
// with no temporary file left. A thread stands in for the other program: sharing is decided per
// open handle, not per process.
TEST_F(FilesTest, NoOtherProgramChangesTheCheckedBytesBeforeTheyReplaceTheTarget) {
  struct Row {
    const char* label;
    std::function<bool(const std::wstring& temporary)> attempt;
  };
  const std::wstring forgedElsewhere = media() + L"\\forged.dll";
  const std::wstring movedAway = media() + L"\\moved.tmp";
  const Row rows[] = {
      {"open it for writing and write other bytes",
       [](const std::wstring& temporary) {
         return WriteForged(platform::FileHandle(CreateFileW(temporary.c_str(), GENERIC_WRITE,
                                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                             nullptr, OPEN_EXISTING, 0, nullptr)));
       }},
      {"delete it", [](const std::wstring& temporary) { return DeleteFileW(temporary.c_str()) != FALSE; }},
      {"move it away and create another file under its name",
       [&](const std::wstring& temporary) {
         return MoveFileExW(temporary.c_str(), movedAway.c_str(), 0) && CreateForged(temporary, CREATE_NEW);
       }},
      {"move another file over it",
       [&](const std::wstring& temporary) {
         return MoveFileExW(forgedElsewhere.c_str(), temporary.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
       }},
      {"create another file over it",
       [](const std::wstring& temporary) { return CreateForged(temporary, CREATE_ALWAYS); }},
  };
  struct Host {
    const char* label;
    DWORD holdMs;  // 0: until the copy has ended
    std::int32_t number;
  };
  const Host hosts[] = {{"host lets go of the target", 700, 0}, {"host keeps the target", 0, 70}};
  platform::Sha256 digest;
  digest.Add("new library", 11);
  const platform::FileFingerprint checked{digest.Finish(), 11};
  for (const Row& row : rows) {
    for (const Host& host : hosts) {
      SCOPED_TRACE(std::string(row.label) + ", " + host.label);
      WriteFileBytes(forgedElsewhere, kForged);
      std::optional<platform::RunError> error;
      {
        std::unique_ptr<FileHolder> keeps;
        std::unique_ptr<LetGoLater> letsGo;
        if (host.holdMs == 0) {
          keeps = std::make_unique<FileHolder>(MapForReading(target()));
        } else {
          letsGo = std::make_unique<LetGoLater>(MapForReading(target()), host.holdMs);
        }
        const win32_testing::RivalOfNewFile rival(programs() + L"\\~merako8-cestina-*.tmp", 200, row.attempt);
        ASSERT_TRUE(rival.started());
        error = ErrorOf([&] { files_.CopyFileOver(source(), target(), checked); });
        EXPECT_TRUE(rival.found()) << "the rival never saw the temporary file";
        EXPECT_FALSE(rival.succeeded()) << "the rival's attempt took effect";
      }
      EXPECT_EQ(error ? error->number : 0, host.number);
      EXPECT_EQ(ReadFileBytes(target()), host.number == 0 ? "new library" : "old library");
      EXPECT_EQ(NamesIn(programs()), std::vector<std::wstring>{L"maintexten.dll"});
      DeleteFileW(movedAway.c_str());
      WriteFileBytes(target(), "old library");
    }
  }
}

// Another program's message to the window thread, sent after a pause from a thread of its own, as
// Windows sends the end of the session; notes when it was answered.
class LaterSentMessage {
 public:
  LaterSentMessage(HWND window, DWORD delayMs)
      : window_(window), delayMs_(delayMs), thread_(CreateThread(nullptr, 0, Send, this, 0, nullptr)) {}
  ~LaterSentMessage() { WaitForSingleObject(thread_.get(), INFINITE); }
  LaterSentMessage(const LaterSentMessage&) = delete;
  LaterSentMessage& operator=(const LaterSentMessage&) = delete;

  // When the message was answered, once the sender has ended.
  std::chrono::steady_clock::time_point answered() const {
    WaitForSingleObject(thread_.get(), INFINITE);
    return answered_;
  }

 private:
  static DWORD WINAPI Send(void* self) {
    auto* sender = static_cast<LaterSentMessage*>(self);
    Sleep(sender->delayMs_);
    SendMessageTimeoutW(sender->window_, WM_NULL, 0, 0, SMTO_NORMAL, 5000, nullptr);
    sender->answered_ = std::chrono::steady_clock::now();
    return 0;
  }

  HWND window_;
  DWORD delayMs_;
  std::chrono::steady_clock::time_point answered_;
  platform::KernelObject thread_;  // last: it starts once the rest is in place
};

// The renames run on the window thread. One that waits for a program holding its target still
// answers what is sent to the thread meanwhile (the end of the session among it): at once, not once
// the rename has given up, when the installation would already be over.
TEST_F(FilesTest, ARenameThatWaitsForAHolderAnswersWhatIsSentMeanwhile) {
  const HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  const std::unique_ptr<platform::StagedCopy> staged = files_.StageCopy(
      source(), target(), std::nullopt, platform::ReadOnlyTarget::kRefused, nullptr, platform::NeverStopped());
  const FileHolder held = OpenSharingNothing(target());
  const auto start = std::chrono::steady_clock::now();
  std::optional<platform::RunError> error;
  std::chrono::steady_clock::time_point gaveUp;
  {
    const LaterSentMessage sent(window, 200);
    error = ErrorOf([&] { staged->ReplaceTarget(); });
    gaveUp = std::chrono::steady_clock::now();
    EXPECT_LT(sent.answered(), gaveUp) << "answered only once the rename had given up, after "
                                       << std::chrono::duration_cast<std::chrono::milliseconds>(gaveUp - start).count()
                                       << " ms";
  }
  DestroyWindow(window);
  EXPECT_EQ(error ? error->number : 0, 70);
}

// Two installers at work in one folder: the second one's sweep of leftovers meets the first one's
// temporary file while the first waits for a target that the running host maps, and must leave it
// to its owner. The first then reports the target in use (70), not a missing file (53).
TEST_F(FilesTest, ASecondCopyIntoTheFolderLeavesALiveTemporaryFileAlone) {
  const std::wstring otherSource = media() + L"\\MediaText.dll";
  const std::wstring otherTarget = programs() + L"\\mediatext.dll";
  WriteFileBytes(otherSource, "new media text");
  std::optional<platform::RunError> first;
  std::optional<platform::RunError> second;
  {
    const FileHolder host = MapForReading(target());
    platform::Win32FileSystem secondInstaller;
    const win32_testing::RivalOfNewFile secondCopy(
        programs() + L"\\~merako8-cestina-*.tmp", 200, [&](const std::wstring& temporary) {
          second = ErrorOf([&] { secondInstaller.CopyFileOver(otherSource, otherTarget, std::nullopt); });
          return !Exists(temporary);
        });
    ASSERT_TRUE(secondCopy.started());
    first = Copy(source(), target());
    EXPECT_TRUE(secondCopy.found()) << "the second copy never ran beside the first";
    EXPECT_FALSE(secondCopy.succeeded()) << "the second copy took the first one's temporary file";
  }
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->number, 70);
  EXPECT_EQ(second, std::nullopt);
  EXPECT_EQ(ReadFileBytes(otherTarget), "new media text");
  EXPECT_EQ(ReadFileBytes(target()), "old library");
  EXPECT_EQ(NamesIn(programs()), (std::vector<std::wstring>{L"maintexten.dll", L"mediatext.dll"}));
}

// A run that was ended in the middle of a copy (its window stopped answering during a slow copy
// from a CD, and the user let Windows end it) leaves its temporary file beside the target. The
// next copy into that folder removes it, and nothing that merely looks like it: not another
// program's file (the folder's search matches its pattern in any letter case), not a folder, not the
// temporary file of an installer that is still copying.
TEST_F(FilesTest, CopyRemovesTheInstallersLeftoverTemporaryFilesAndNothingElse) {
  const std::vector<std::wstring> leftovers{L"~merako8-cestina-00012345.tmp", L"~merako8-cestina-FFFFFFFF.tmp"};
  const std::vector<std::wstring> lookAlikes{
      L"~merako8-cestina-0000abcd.tmp",  L"~merako8-cestina-1234567.tmp",  L"~merako8-cestina-123456789.tmp",
      L"~merako8-cestina-0000ABCG.tmp",  L"~merako8-cestina-0000ABCD.dll", L"~merako8-cestina-0000ABCD.tmp.bak",
      L"x~merako8-cestina-0000ABCD.tmp", L"~merako8-cestina-.tmp",         L"cs1A2B.tmp",
      L"~MERAKO8-CESTINA-0000ABCE.tmp",  L"~merako8-cestina-0000ABCF.TMP",
  };
  const std::wstring stillBeingWritten = L"~merako8-cestina-0BADF00D.tmp";
  const std::wstring folderLookAlike = L"~merako8-cestina-0000FFFF.tmp";
  for (const auto& name : leftovers) WriteFileBytes(programs() + L"\\" + name, "half a library");
  for (const auto& name : lookAlikes) WriteFileBytes(programs() + L"\\" + name, "someone's file");
  WriteFileBytes(programs() + L"\\" + stillBeingWritten, "half a library");
  MakeFolder(programs() + L"\\" + folderLookAlike);
  std::vector<std::wstring> expected = lookAlikes;
  expected.insert(expected.end(), {stillBeingWritten, folderLookAlike, L"maintexten.dll"});
  std::sort(expected.begin(), expected.end());

  {
    const FileHolder otherInstaller = OpenSharingNothing(programs() + L"\\" + stillBeingWritten);
    EXPECT_EQ(Copy(source(), target()), std::nullopt);
  }

  EXPECT_EQ(ReadFileBytes(target()), "new library");
  EXPECT_EQ(NamesIn(programs()), expected);
}

// Why a rename over a free target was refused is judged from its NT status, before the status
// becomes a Win32 code: the translation gives access denied alike for a mapping of the target, a
// pending delete and a file that may not be deleted, and only the mapping means that the host runs.
TEST(RefusedReplace, OnlyAccessDeniedAfterAFreeProbeIsTheRunningApplication) {
  const auto win32ErrorOf = platform::SystemFunction<platform::system_functions::RtlNtStatusToDosError>();
  ASSERT_NE(win32ErrorOf, nullptr);
  struct Row {
    const char* label;
    NTSTATUS status;
    std::int32_t number;
  };
  const Row rows[] = {
      {"access denied: a mapping of the target", platform::nt_status::kAccessDenied, 70},
      {"sharing violation: a holder", platform::nt_status::kSharingViolation, 70},
      {"pending delete", platform::nt_status::kDeletePending, 75},
      {"may not be deleted", platform::nt_status::kCannotDelete, 75},
      {"disk full", static_cast<NTSTATUS>(0xC000007F), 61},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const DWORD error = platform::Win32ErrorOfRefusedReplace(row.status, win32ErrorOf);
    EXPECT_EQ(platform::RunErrorFromWin32(error).number, row.number);
  }
  EXPECT_NE(platform::RunErrorFromWin32(
                platform::Win32ErrorOfRefusedReplace(platform::nt_status::kDeletePending, win32ErrorOf))
                .description,
            platform::RunErrorFromWin32(ERROR_ACCESS_DENIED).description)
      << "a pending delete reads as a plain access denied";
}

// NtSetInformationFile as a network redirector or a filter driver may answer it: the rename takes
// place, yet the call reports a failure.
NTSTATUS NTAPI RenameThatReportsAFailure(HANDLE file, PIO_STATUS_BLOCK status, PVOID information, ULONG length,
                                         FILE_INFORMATION_CLASS kind) {
  static const auto real = platform::SystemFunction<platform::system_functions::NtSetInformationFile>();
  const NTSTATUS result = real(file, status, information, length, kind);
  constexpr NTSTATUS kUnexpectedNetworkError = static_cast<NTSTATUS>(0xC00000C4);
  return kind == FileRenameInformation && result >= 0 ? kUnexpectedNetworkError : result;
}

// The temporary file is deleted through its handle only while the handle still names it: after a
// rename that took place, the handle names the installed library.
TEST_F(FilesTest, ARenameReportedAsFailedAfterItTookPlaceNeverDeletesTheInstalledFile) {
  platform::Win32FileSystem redirected(&RenameThatReportsAFailure);
  const auto error = ErrorOf([&] { redirected.CopyFileOver(source(), target(), std::nullopt); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(ReadFileBytes(target()), "new library");
  EXPECT_EQ(NamesIn(programs()), std::vector<std::wstring>{L"maintexten.dll"});
}

// A scanner may keep the failed copy's temporary file from being deleted for a moment by mapping
// it: the deletion waits for it within the patience that a holder of a target gets, and leaves
// nothing behind. Here the copy fails after a second, at a target that the host holds; the scanner
// maps the temporary file from its first bytes until a little after that.
TEST_F(FilesTest, ATemporaryFileKeptFromDeletionForAMomentIsStillDeleted) {
  std::optional<platform::RunError> error;
  bool scannerMapped = false;
  {
    const FileHolder host = OpenSharingNothing(target());
    const win32_testing::RivalOfNewFile scanner(programs() + L"\\~merako8-cestina-*.tmp", 200,
                                                [&](const std::wstring& temporary) {
                                                  const FileHolder mapping = MapForReading(temporary);
                                                  scannerMapped = static_cast<bool>(mapping.mapping);
                                                  Sleep(1300);
                                                  return scannerMapped;
                                                });
    ASSERT_TRUE(scanner.started());
    error = Copy(source(), target());
  }
  ASSERT_TRUE(scannerMapped) << "the scanner never mapped the temporary file";
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, platform::error_number::kFileInUse);
  ExpectOldTargetAlone();
}

// From this offset of a source on, ReadSourceFromAScratchedDisc's reads fail; none when unarmed.
std::atomic<std::uint64_t> g_readsFailFrom{UINT64_MAX};

// Where a read of the file starts: the offset that it names, or the file pointer.
std::uint64_t OffsetOfRead(HANDLE file, const OVERLAPPED* overlapped) {
  if (overlapped != nullptr) return (static_cast<std::uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset;
  LARGE_INTEGER pointer{};
  SetFilePointerEx(file, LARGE_INTEGER{}, &pointer, FILE_CURRENT);
  return static_cast<std::uint64_t>(pointer.QuadPart);
}

// Whether ReadSourceFromAScratchedDisc's sound overlapped reads complete within the call.
std::atomic<bool> g_readsCompleteAtOnce{false};

// An overlapped read as Windows answers one from its cache: done within the call, which says so,
// with its result in the OVERLAPPED and its event set all the same. Wine answers every overlapped
// read of a file as pending.
BOOL ReadCompletingAtOnce(HANDLE file, LPVOID buffer, DWORD length, LPDWORD read, LPOVERLAPPED overlapped) {
  if (!ReadFile(file, buffer, length, nullptr, overlapped) && GetLastError() != ERROR_IO_PENDING) return FALSE;
  DWORD done = 0;
  if (!GetOverlappedResult(file, overlapped, &done, TRUE)) return FALSE;
  if (read != nullptr) *read = done;
  return TRUE;
}

// ReadFile as a drive answers it over a scratched sector with a CRC error (23), which the copy
// reports as a device error (57): an overlapped read is taken and fails as it completes, a
// synchronous one fails in the call.
BOOL WINAPI ReadSourceFromAScratchedDisc(HANDLE file, LPVOID buffer, DWORD length, LPDWORD read,
                                         LPOVERLAPPED overlapped) {
  if (OffsetOfRead(file, overlapped) + length <= g_readsFailFrom) {
    if (overlapped != nullptr && g_readsCompleteAtOnce)
      return ReadCompletingAtOnce(file, buffer, length, read, overlapped);
    return ReadFile(file, buffer, length, read, overlapped);
  }
  if (overlapped == nullptr) {
    SetLastError(ERROR_CRC);
    return FALSE;
  }
  constexpr NTSTATUS kCrcError = static_cast<NTSTATUS>(0xC000003F);
  overlapped->Internal = static_cast<ULONG_PTR>(kCrcError);
  overlapped->InternalHigh = 0;
  SetEvent(overlapped->hEvent);
  SetLastError(ERROR_IO_PENDING);
  return FALSE;
}

// The real copy as the contract that FakeFileSystem follows sets it up: each case in a folder of
// its own, the unwritable folder and the small drive as scripts/win32-tests prepares them.
class Win32ContractSide : public testing_support::ContractFileSystem {
 public:
  explicit Win32ContractSide(platform::SourceReads reads = platform::SourceReads::kAsTheDriveSuits)
      : files_(nullptr, &ReadSourceFromAScratchedDisc, reads) {}
  platform::FileSystem& files() override { return files_; }

  std::wstring NewCaseFolder() override {
    const std::wstring path = folder_ / (L"case" + std::to_wstring(++cases_));
    MakeFolder(path);
    return path;
  }
  void MakeFolder(const std::wstring& path) override { win32_testing::MakeFolder(path); }
  void WriteFile(const std::wstring& path, const std::string& content) override { WriteFileBytes(path, content); }
  void MakeReadOnly(const std::wstring& path) override {
    EXPECT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  }
  void HoldOpen(const std::wstring& path) override { holders_.push_back(OpenSharingNothing(path)); }
  void Map(const std::wstring& path) override { holders_.push_back(MapForReading(path)); }
  void LetGo() override {
    holders_.clear();
    g_readsFailFrom = UINT64_MAX;
  }

  std::optional<std::wstring> UnwritableFolder() override {
    const auto host = win32_testing::UnwritableHost();
    return host ? std::optional<std::wstring>(*host + L"\\programs") : std::nullopt;
  }
  std::optional<std::wstring> FolderOnASmallDisk() override {
    const auto drive = win32_testing::SmallDrive();
    if (!drive) return std::nullopt;
    smallDiskFolders_.push_back(std::make_unique<TestFolder>(*drive + L"\\"));
    return smallDiskFolders_.back()->path();
  }
  std::uint64_t FreeBytesOnTheSmallDisk() override {
    ULARGE_INTEGER freeBytes{};
    EXPECT_TRUE(GetDiskFreeSpaceExW((*win32_testing::SmallDrive() + L"\\").c_str(), &freeBytes, nullptr, nullptr));
    return freeBytes.QuadPart;
  }
  // Every read of this side's copies goes through the stand-in; only the armed case's fail.
  void FailReadsFrom(const std::wstring&, std::uint64_t offset) override { g_readsFailFrom = offset; }

  std::optional<std::string> Content(const std::wstring& path) override {
    const DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;
    return ReadFileBytes(path);
  }
  std::vector<std::wstring> NamesIn(const std::wstring& folder) override { return win32_testing::NamesIn(folder); }
  platform::FileFingerprint FingerprintOf(const std::string& content) override {
    platform::Sha256 digest;
    digest.Add(content.data(), content.size());
    return {digest.Finish(), content.size()};
  }

 private:
  platform::Win32FileSystem files_;
  TestFolder folder_;
  std::vector<std::unique_ptr<TestFolder>> smallDiskFolders_;
  std::vector<FileHolder> holders_;
  int cases_ = 0;
};

TEST(FileSystemContract, Win32FileSystemKeepsTheContractThatTheFakeFollows) {
  Win32ContractSide side;
  for (const std::string& label : testing_support::ExpectCopyContract(side)) {
    std::printf("[ NOT RUN  ] %s: this machine cannot set it up (see scripts/win32-tests)\n", label.c_str());
  }
}

TEST(FileSystemContract, Win32FileSystemStagesAndFailsBeforeAnyChangeAsTheFakeDoes) {
  Win32ContractSide side;
  for (const std::string& label : testing_support::ExpectStagingContract(side)) {
    std::printf("[ NOT RUN  ] %s: this machine cannot set it up (see scripts/win32-tests)\n", label.c_str());
  }
  testing_support::ExpectReadOnlyTargetClearedBeforeReplaceContract(side);
}

TEST(FileSystemContract, Win32FileSystemRefusesWhatTheReleaseDoesNotVouchFor) {
  Win32ContractSide side;
  testing_support::ExpectVerifiedCopyContract(side);
}

// Both ways of reading a source: the test folders lie on a fixed disk, which is read synchronously
// unless the copy is told to read overlapped, as it reads a CD; and overlapped reads that complete
// within the call, as Windows completes those it serves from its cache.
TEST(FileSystemContract, Win32FileSystemCopiesContentChunkByChunkAsTheFakeDoes) {
  struct Row {
    const char* label;
    platform::SourceReads reads;
    bool readsCompleteAtOnce;
  };
  const Row rows[] = {
      {"as a fixed disk is read: synchronously", platform::SourceReads::kAsTheDriveSuits, false},
      {"as a CD is read: overlapped", platform::SourceReads::kAlwaysOverlapped, false},
      {"as a CD is read from the system's cache: overlapped, done at once", platform::SourceReads::kAlwaysOverlapped,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    g_readsCompleteAtOnce = row.readsCompleteAtOnce;
    Win32ContractSide side(row.reads);
    for (const std::string& label : testing_support::ExpectContentCopyContract(side)) {
      std::printf("[ NOT RUN  ] %s, %s: this machine cannot set it up (see scripts/win32-tests)\n", row.label,
                  label.c_str());
    }
  }
  g_readsCompleteAtOnce = false;
}

TEST(FileSystemContract, Win32FileSystemTellsTheSizeOfASourceAsTheFakeDoes) {
  Win32ContractSide side;
  testing_support::ExpectSizeOfContract(side);
}

// A help file or a set larger than 4 GB is not shipped, but the size is counted whole: the low and
// the high half of the system's answer.
TEST_F(FilesTest, SizeOfAFileBeyondFourGigabytesCountsItWhole) {
  constexpr std::uint64_t kSize = (std::uint64_t{5} << 32) + 12345;
  {
    const platform::FileHandle file(
        CreateFileW(source().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(kSize);
    ASSERT_TRUE(SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file.get()));
  }
  EXPECT_EQ(files_.SizeOf(source()), std::optional<std::uint64_t>(kSize));
}

}  // namespace
