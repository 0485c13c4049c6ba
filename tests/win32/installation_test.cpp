/*
 * Runs install::RunInstallation from start to end on a host and media built in a test folder, then
 * compares exit code, message boxes, caption and the programs folder with what the case expects.
 * The fixture writes the files and the registry values that all cases share; a case adds the
 * values that choose edition and version, calls Run once per scenario, and then reads the doubles
 * and the disk. The registry values lie under HKEY_LOCAL_MACHINE, so the tests need the right to
 * write there and share those keys with the rest of the machine.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host_registry.h"
#include "install/installation.h"
#include "install/messages.h"
#include "platform/files_win.h"
#include "platform/handles_win.h"
#include "platform/services_win.h"
#include "platform/sha256_win.h"
#include "platform/workers_win.h"
#include "registry/registry_api_win.h"
#include "tests/support/fake_platform.h"
#include "tests/support/narrow.h"
#include "tests/win32/file_holders.h"
#include "tests/win32/test_folder.h"

namespace {

using testing_support::Narrow;

using testing_support::FakeMessages;
using testing_support::FakeProgram;
using testing_support::FakeProgress;
using testing_support::FakeView;
using testing_support::ProgramEnded;
using win32_testing::AttributesOf;
using win32_testing::MakeFolder;
using win32_testing::NamesIn;
using win32_testing::ReadFileBytes;
using win32_testing::TestFolder;
using win32_testing::WriteFileBytes;

using host_registry::kInstallKey;
using host_registry::kProductKey;
using host_registry::kVendorKey;
// Both the message double and the program double get this title. The cases expect it as the
// caption of the generic error box, while the more specific failures bring captions of their own.
constexpr wchar_t kTitle[] = L"Instalace (test)";
// Comparisons mask with these three bits, so others that the file system sets by itself, such as
// the archive bit, cannot fail a case.
constexpr DWORD kVisibleAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// The order counts: ExpectProgramsHold pairs its expected contents with these names by index, and
// the case of the mapped library takes element 0 as the first one to be replaced.
const wchar_t* const kLibraries[] = {L"MainTextEN.dll", L"MediaText.dll", L"CaptionTextEn.dll"};

// Stores a string the way the 32-bit host does: REG_SZ counting its terminating NUL, in the 32-bit
// view of the registry.
void SetHostString(const wchar_t* key, const wchar_t* name, const std::wstring& text) {
  // RegCreateKeyExW opens a key that exists already, so several values can be stored under one key
  // by repeated calls.
  HKEY created = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &created,
                            nullptr),
            ERROR_SUCCESS);
  // Owned before the next assertion, which returns from this function when it fails; the key is
  // closed on that path too.
  const platform::RegistryKey opened(created);
  // The size is in bytes and includes the NUL: "US" is stored as (2 + 1) * 2 = 6 bytes.
  ASSERT_EQ(RegSetValueExW(opened.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

// The installation over the real registry, files and code page; only the message boxes, the end
// of the program and the completion window are doubles. The media holds the sets trial, 810 and
// 8518; the host's programs folder its English files.
// Every case runs with one worker, which stages the files in the plan's order, and with four side by side.
class InstallationTest : public ::testing::TestWithParam<unsigned> {
 protected:
  // Parents are made before their children. The product's appname is deliberately absent here, so
  // each case has to set it before Run.
  void SetUp() override {
    MakeFolder(media());
    MakeFolder(media() + L"\\dll");
    for (const wchar_t* set : {L"trial", L"810", L"8518"}) MakeFolder(media() + L"\\dll\\" + set);
    MakeFolder(host());
    MakeFolder(programs());
    WriteHostAndMedia();
    SetHostString(kInstallKey, L"Language", L"US");
    // Sends the installation to the test's own host folder; without it the programs folder of the
    // cases would never be the target.
    SetHostString(kInstallKey, L"main path", host());
  }

  // The media's sets trial, 810 and 8518, and the host's English files with normal attributes.
  void WriteHostAndMedia() {
    // The help file lies beside the set folders, not in one, so every edition installs the same
    // "cs help".
    WriteFileBytes(media() + L"\\dll\\merako.chm", "cs help");
    for (const wchar_t* set : {L"trial", L"810", L"8518"}) {
      for (const wchar_t* library : kLibraries) {
        // Set 8518 has no MediaText.dll, which leaves eight libraries on the media. An
        // installation from that set must therefore keep the host's English MediaText.dll.
        if (std::wstring(set) == L"8518" && std::wstring(library) == L"MediaText.dll") continue;
        WriteFileBytes(media() + L"\\dll\\" + set + L"\\" + library, Localised(set, library));
      }
    }
    for (const wchar_t* library : kLibraries) WriteHostFile(library, English(library));
    WriteHostFile(L"merako.chm", "en help");
  }

  // Clears the attributes first, because an earlier row may have left the file read-only and it
  // could not be overwritten then. The result is ignored: on the first call there is no file yet.
  void WriteHostFile(const std::wstring& name, const std::string& content) {
    SetFileAttributesW((programs() + L"\\" + name).c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteFileBytes(programs() + L"\\" + name, content);
  }

  void TearDown() override {
    // RegDeleteKeyExW refuses a key that still has subkeys, so a nested key must come before its
    // parent in this list. Results are not checked, as a case may end before it has created every
    // key.
    for (const wchar_t* key : {kInstallKey, kProductKey, kVendorKey}) {
      RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY, 0);
    }
  }

  // The content names its set and library, for example "cs 810 MediaText.dll", so a file taken
  // from the wrong set or written under the wrong name shows up in the comparison.
  static std::string Localised(const std::wstring& set, const std::wstring& library) {
    return "cs " + Narrow(set) + " " + Narrow(library);
  }
  // As the trial host ships them. Hidden first: Wine cannot write it on a read-only file.
  void MakeLibrariesReadOnlyAndHidden() const {
    for (const wchar_t* library : kLibraries) {
      const std::wstring path = programs() + L"\\" + library;
      ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
      // SetFileAttributesW replaces the whole set of attributes, so the hidden bit has to be named
      // again here.
      ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    }
  }
  static std::string English(const std::wstring& library) { return "en " + Narrow(library); }

  std::wstring media() const { return folder_ / L"media"; }
  std::wstring host() const { return folder_ / L"host"; }
  std::wstring programs() const { return host() + L"\\programs"; }
  std::string Installed(const std::wstring& name) const { return ReadFileBytes(programs() + L"\\" + name); }

  // The line that a release's list has for a file of the media, by its real SHA-256.
  std::string ListLine(const std::wstring& pathUnderDll) const {
    static const char kHex[] = "0123456789abcdef";
    // Size and digest describe the bytes on the media at this moment. A case that wants a damaged
    // file must take the line first and change the file afterwards.
    const std::string content = ReadFileBytes(media() + L"\\dll\\" + pathUnderDll);
    platform::Sha256 digest;
    digest.Add(content.data(), content.size());
    std::string line;
    // High half first, so the byte 0xA7 becomes "a7".
    for (const std::uint8_t byte : digest.Finish()) line += {kHex[byte >> 4], kHex[byte & 0xF]};
    std::wstring path = pathUnderDll;
    for (auto& c : path) c = c == L'\\' ? L'/' : c;
    // For 810\MediaText.dll with its 20 bytes "cs 810 MediaText.dll", the digest is followed by "
    // 20 dll/810/MediaText.dll" and a newline.
    return line + " " + std::to_string(content.size()) + " dll/" + Narrow(path) + "\n";
  }

  void ExpectProgramsHold(const std::vector<std::string>& libraries, const std::string& help) const {
    for (std::size_t i = 0; i < libraries.size(); ++i) {
      SCOPED_TRACE(Narrow(kLibraries[i]));
      EXPECT_EQ(Installed(kLibraries[i]), libraries[i]);
    }
    EXPECT_EQ(Installed(L"merako.chm"), help);
    // Three libraries and the help file make four.
    EXPECT_EQ(NamesIn(programs()).size(), 4u) << "no second copy under another letter case, no temporary file";
  }

  // Runs the installation; the exit code when it ended the program.
  std::optional<platform::ExitCode> Run() {
    // ProgramEnded carries the exit code out of the installation in place of a real process end.
    // An empty result means that RunInstallation returned by itself, which the cases take for
    // success.
    try {
      install::RunInstallation(view_, services_, registry_);
    } catch (const ProgramEnded& ended) {
      return ended.code;
    }
    return std::nullopt;
  }

  // Members are initialised in the order of declaration: program_ needs folder_ for its media
  // path, and services_ is built from the six members above it. Keep that order when adding a
  // field.
  TestFolder folder_;
  FakeMessages messages_{kTitle};
  FakeProgram program_{media(), kTitle};
  platform::Win32FileSystem files_;
  platform::Win32CodePage codePage_;
  platform::WindowThreadWorkers workers_{GetParam()};
  FakeProgress progress_;
  platform::Services services_{messages_, program_, files_, codePage_, workers_, progress_};
  regedit::Win32Registry registry_;
  FakeView view_;
};

TEST_P(InstallationTest, StandardEditionReplacesItsSetAndKeepsMediaTextFor850) {
  SetHostString(kProductKey, L"appname", L"Merako Version 8.5");
  SetHostString(kInstallKey, L"update version", L"850");

  EXPECT_EQ(Run(), std::nullopt);

  EXPECT_TRUE(messages_.shown().empty());
  EXPECT_EQ(view_.banner, install::Banner::kStandard);
  EXPECT_EQ(view_.caption, install::kSuccessText);
  ExpectProgramsHold(
      {Localised(L"8518", L"MainTextEN.dll"), English(L"MediaText.dll"), Localised(L"8518", L"CaptionTextEn.dll")},
      "cs help");
}

TEST_P(InstallationTest, TrialClearsReadOnlyTargetsAndReplacesThem) {
  SetHostString(kProductKey, L"appname", L"Merako Version 8.2 Trial");
  // A failed ASSERT inside a helper only leaves the helper; this wrapper makes the case stop as
  // well.
  ASSERT_NO_FATAL_FAILURE(MakeLibrariesReadOnlyAndHidden());

  EXPECT_EQ(Run(), std::nullopt);

  EXPECT_TRUE(messages_.shown().empty());
  EXPECT_EQ(view_.caption, install::kSuccessText);
  ExpectProgramsHold({Localised(L"trial", L"MainTextEN.dll"), Localised(L"trial", L"MediaText.dll"),
                      Localised(L"trial", L"CaptionTextEn.dll")},
                     "cs help");
  for (const wchar_t* library : kLibraries) {
    SCOPED_TRACE(Narrow(library));
    // The hidden bit must be gone too, not only the read-only bit that stands in the way of
    // replacing the file.
    EXPECT_EQ(AttributesOf(programs() + L"\\" + library) & kVisibleAttributes, 0u);
  }
}

// The running trial host maps its first library, which only the rename meets: the libraries get
// back the attributes that were cleared for the renames, and the host is as it was.
TEST_P(InstallationTest, TrialWhoseFirstLibraryIsMappedGetsItsAttributesBack) {
  SetHostString(kProductKey, L"appname", L"Merako Version 8.2 Trial");
  ASSERT_NO_FATAL_FAILURE(MakeLibrariesReadOnlyAndHidden());
  // Taken after the attributes are set, so the comparison below covers them as well.
  const auto before = win32_testing::SnapshotOf(programs());
  {
    // The mapping lasts for this block only: it is there throughout the run and gone before the
    // folder is examined.
    const win32_testing::FileHolder host =
        win32_testing::MapIntoMemory(programs() + L"\\" + kLibraries[0], PAGE_READONLY);
    EXPECT_EQ(Run(), platform::ExitCode::kFailed);
  }

  ASSERT_EQ(messages_.shown().size(), 1u);
  EXPECT_EQ(messages_.shown()[0].caption, L"Spuštěná aplikace");
  EXPECT_EQ(win32_testing::SnapshotOf(programs()), before);
  for (const wchar_t* library : kLibraries) {
    SCOPED_TRACE(Narrow(library));
    // The snapshots alone would also agree if the attributes had never been set; this pins their
    // actual value.
    EXPECT_EQ(AttributesOf(programs() + L"\\" + library) & kVisibleAttributes,
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  }
}

// What the first phase finds, however far down the plan, it finds before the first change: every
// host file keeps its bytes, its name, its last-write time and its attributes, and no temporary
// file is left beside them.
TEST_P(InstallationTest, FailuresFoundBeforeTheRenamesLeaveTheHostAsItWas) {
  // One scenario: arrange spoils a freshly written host or media, and the last two fields are the
  // expected caption and the beginning of the expected text.
  struct Row {
    const char* label;
    const wchar_t* appname;
    std::function<void()> arrange;
    const wchar_t* heldOpen;  // a host file that another program holds open; nullptr for none
    std::wstring captionOrTitle;
    std::wstring textStart;
  };
  const auto readOnlyAndHidden = [this](const wchar_t* name) {
    const std::wstring path = programs() + L"\\" + name;
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  };
  const Row rows[] = {
      {"a library held by the running host", L"Merako Version 8.1", [] {}, L"CaptionTextEn.dll", L"Spuštěná aplikace",
       L"Instalace bude ukončena, protože máte spuštěnou aplikaci Merako 8."},
      {"the help file, last of the plan, missing on the media", L"Merako Version 8.1",
       [this] { ASSERT_TRUE(DeleteFileW((media() + L"\\dll\\merako.chm").c_str())); }, nullptr, L"Nenalezen soubor",
       L"Nebyli nalezeny soubory pro instalaci"},
      {"the last file damaged on the media", L"Merako Version 8.1",
       [this] {
         program_.releaseList = ListLine(L"810\\MainTextEN.dll") + ListLine(L"810\\MediaText.dll") +
                                ListLine(L"810\\CaptionTextEn.dll") + ListLine(L"merako.chm");
         // "cs hElp" is as long as "cs help", so the size in the list still fits and only the
         // digest can reveal the change. The list above was built from the good file.
         WriteFileBytes(media() + L"\\dll\\merako.chm", "cs hElp");
       },
       nullptr, kTitle, L"Vyskytla se chyba: Poškozený instalační soubor: "},
      {"a read-only help file", L"Merako Version 8.1",
       [this] { ASSERT_TRUE(SetFileAttributesW((programs() + L"\\merako.chm").c_str(), FILE_ATTRIBUTE_READONLY)); },
       nullptr, kTitle, L"Vyskytla se chyba: Chyba přístupu k souboru nebo složce s číslem 75"},
      {"the trial host without its caption library", L"Merako Version 8.2 Trial",
       [&] {
         ASSERT_TRUE(DeleteFileW((programs() + L"\\CaptionTextEn.dll").c_str()));
         // Gives the run attributes to clear, so clearing them before the missing library is
         // noticed would show in the snapshot.
         readOnlyAndHidden(L"MainTextEN.dll");
         readOnlyAndHidden(L"MediaText.dll");
       },
       nullptr, L"Nenalezen soubor", L"Nebyli nalezeny soubory pro instalaci"},
      {"a trial library held by the running host", L"Merako Version 8.2 Trial",
       [&] {
         for (const wchar_t* library : kLibraries) readOnlyAndHidden(library);
       },
       L"CaptionTextEn.dll", L"Spuštěná aplikace",
       L"Instalace bude ukončena, protože máte spuštěnou aplikaci Merako 8."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Undoes the previous row: deleted or damaged files are written again and read-only host files
    // become normal.
    WriteHostAndMedia();
    SetHostString(kProductKey, L"appname", row.appname);
    SetHostString(kInstallKey, L"update version", L"810");
    // Only one row installs a list; left in place, it would decide the outcome of the rows after
    // it.
    program_.releaseList.reset();
    row.arrange();
    // Follows arrange, so the spoiled state is the baseline and not a difference.
    const auto before = win32_testing::SnapshotOf(programs());
    {
      std::optional<win32_testing::FileHolder> holder;
      // Sharing mode 0 refuses every other open of the file. The holder goes at the end of the
      // block, before the folder is read again.
      if (row.heldOpen != nullptr) holder.emplace(win32_testing::OpenWithSharing(programs() + L"\\" + row.heldOpen, 0));
      EXPECT_EQ(Run(), platform::ExitCode::kFailed);
    }
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].caption, row.captionOrTitle);
    // rfind with position 0 can match only at the very start, so this is a prefix test; the rest
    // of the text may vary.
    EXPECT_EQ(messages_.shown()[0].text.rfind(row.textStart, 0), 0u);
    EXPECT_EQ(win32_testing::SnapshotOf(programs()), before);
    EXPECT_EQ(view_.caption, L"");
    // Empties the record of shown boxes, since each row asserts that exactly one appeared.
    messages_ = FakeMessages(kTitle);
  }
}

// A virus scanner that looks at a library for a moment is not the host running.
TEST_P(InstallationTest, LibraryHeldBrieflyByAScannerIsReplacedAllTheSame) {
  SetHostString(kProductKey, L"appname", L"Merako Version 8.1");
  SetHostString(kInstallKey, L"update version", L"810");
  {
    // FILE_SHARE_READ lets others read the library but neither write nor rename it while the hold
    // lasts.
    const win32_testing::LetGoLater scanner(
        win32_testing::OpenWithSharing(programs() + L"\\CaptionTextEn.dll", FILE_SHARE_READ), 300);
    // Without a hold in place the run would meet no obstacle and the case would prove nothing.
    ASSERT_TRUE(scanner.started());
    EXPECT_EQ(Run(), std::nullopt);
  }

  EXPECT_TRUE(messages_.shown().empty());
  EXPECT_EQ(view_.caption, install::kSuccessText);
  ExpectProgramsHold({Localised(L"810", L"MainTextEN.dll"), Localised(L"810", L"MediaText.dll"),
                      Localised(L"810", L"CaptionTextEn.dll")},
                     "cs help");
}

// Wine's GetTempFileNameW reports success in such a folder without making a file; the copy must
// not take the missing temporary file for a missing installation file ("Nenalezen soubor").
TEST_P(InstallationTest, ProgramsFolderThatMayNotBeWrittenStopsWithTheGenericAccessMessage) {
  const auto unwritableHost = win32_testing::UnwritableHost();
  if (!unwritableHost) GTEST_SKIP() << "no unwritable host: WIN32_TESTS_UNWRITABLE_HOST is not set";
  SetHostString(kProductKey, L"appname", L"Merako Version 8.1");
  SetHostString(kInstallKey, L"update version", L"810");
  // Replaces the main path from SetUp, so this run aims at the prepared host and not at the test
  // folder.
  SetHostString(kInstallKey, L"main path", *unwritableHost);
  const std::wstring lockedPrograms = *unwritableHost + L"\\programs";
  const std::vector<std::wstring> namesBefore = NamesIn(lockedPrograms);
  const std::string libraryBefore = ReadFileBytes(lockedPrograms + L"\\maintexten.dll");

  EXPECT_EQ(Run(), platform::ExitCode::kFailed);

  ASSERT_EQ(messages_.shown().size(), 1u);
  EXPECT_EQ(messages_.shown()[0].caption, kTitle);
  EXPECT_EQ(messages_.shown()[0].flags, 0u);
  EXPECT_EQ(messages_.shown()[0].text, L"Vyskytla se chyba: Chyba přístupu k souboru nebo složce s číslem 75");
  EXPECT_EQ(NamesIn(lockedPrograms), namesBefore);
  EXPECT_EQ(ReadFileBytes(lockedPrograms + L"\\maintexten.dll"), libraryBefore);
}

TEST_P(InstallationTest, MissingProgramsFolderStopsWithTheFolderMessageNamingTheMainPath) {
  SetHostString(kProductKey, L"appname", L"Merako Version 8.1");
  SetHostString(kInstallKey, L"update version", L"810");
  const std::wstring elsewhere = folder_ / L"elsewhere";
  // The main path itself exists and only its programs folder is missing; the last check makes sure
  // that the installation does not create it.
  MakeFolder(elsewhere);
  SetHostString(kInstallKey, L"main path", elsewhere);

  EXPECT_EQ(Run(), platform::ExitCode::kFailed);

  ASSERT_EQ(messages_.shown().size(), 1u);
  EXPECT_EQ(messages_.shown()[0].caption, L"Nenalezen adresář");
  EXPECT_EQ(messages_.shown()[0].flags, 64u);
  EXPECT_EQ(messages_.shown()[0].text, L"Nebyl nalezen cílový adresář: " + elsewhere + L"\\programs");
  EXPECT_TRUE(NamesIn(elsewhere).empty());
}

// A release vouches for each file on its media. A library changed after the release, or one that
// the list does not name, stops the installation before the first change, and no temporary file is
// left.
TEST_P(InstallationTest, ReleaseListLetsNothingInWhenOneFileIsNotWhatItVouchesFor) {
  SetHostString(kProductKey, L"appname", L"Merako Version 8.1");
  SetHostString(kInstallKey, L"update version", L"810");
  // Taken while MediaText.dll is still intact; the rewrite below then makes the file differ from
  // its line.
  const std::string vouched = ListLine(L"810\\MainTextEN.dll") + ListLine(L"810\\MediaText.dll") +
                              ListLine(L"810\\CaptionTextEn.dll") + ListLine(L"merako.chm");
  struct Row {
    const char* label;
    std::string list;
  };
  const Row rows[] = {
      {"changed after the release", vouched},
      {"not in the list",
       ListLine(L"810\\MainTextEN.dll") + ListLine(L"810\\CaptionTextEn.dll") + ListLine(L"merako.chm")},
  };
  // Only the last letter differs and the length stays at 20 bytes, so comparing sizes would not be
  // enough. Both rows run with this changed file.
  WriteFileBytes(media() + L"\\dll\\810\\MediaText.dll", "cs 810 MediaText.dlL");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    program_.releaseList = row.list;

    EXPECT_EQ(Run(), platform::ExitCode::kFailed);

    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].caption, kTitle);
    EXPECT_EQ(messages_.shown()[0].text,
              L"Vyskytla se chyba: Poškozený instalační soubor: " + media() + L"\\dll\\810\\MediaText.dll s číslem 23");
    // MainTextEN.dll comes before the bad file and is good itself, yet it must still be English:
    // one bad file holds back the whole set.
    ExpectProgramsHold({English(L"MainTextEN.dll"), English(L"MediaText.dll"), English(L"CaptionTextEn.dll")},
                       "en help");
    messages_ = FakeMessages(kTitle);
  }
}

// The worker count becomes the suffix of the test name, so a failure under /4 that does not occur
// under /1 points to the parallel staging.
INSTANTIATE_TEST_SUITE_P(Workers, InstallationTest, ::testing::Values(1u, 4u),
                         [](const ::testing::TestParamInfo<unsigned>& row) { return std::to_string(row.param); });

}  // namespace
