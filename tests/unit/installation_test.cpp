#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cwctype>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "build_settings.h"
#include "host_registry.h"
#include "install/installation.h"
#include "tests/support/cp1250.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fake_registry.h"
#include "tests/support/fake_workers.h"
#include "tests/support/narrow.h"

namespace {

using testing_support::Narrow;

using install::Banner;
using namespace testing_support;

const std::string kInstallKey = Narrow(host_registry::kInstallKey);
const std::string kProductKey = Narrow(host_registry::kProductKey);
constexpr wchar_t kTitle[] = L"Instalátor";
constexpr char kEnglish[] = "english";

// In the order of the copy plan and spelled as its targets are, because the trial test builds its
// expected replacements from this list.
const std::vector<std::wstring> kHostFiles{L"maintexten.dll", L"MediaText.dll", L"CaptionTextEn.dll", L"merako.chm"};

// For comparing with NamesIn, which gives the names in lower case.
std::wstring Folded(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// A host installed in English (standard edition, update 810, in C:\Host) and complete media in
// C:\Setup. Each case changes what it is about and runs the installation.
struct Host {
  explicit Host(unsigned workerCount = 1) : workers(workerCount) {
    registry.SetString(kInstallKey, "Language", "US");
    registry.SetString(kProductKey, "appname", "Merako Version 8.3");
    registry.SetString(kInstallKey, "update version", "810");
    registry.SetString(kInstallKey, "main path", "C:\\Host");
    for (const wchar_t* set : {L"trial", L"810", L"8312", L"8518", L"86"}) {
      for (const wchar_t* file : {L"MainTextEN.dll", L"MediaText.dll", L"CaptionTextEn.dll"}) {
        files.AddFile(L"C:\\Setup\\dll\\" + std::wstring(set) + L"\\" + file, Narrow(std::wstring(set) + L"/" + file));
      }
    }
    files.AddFile(L"C:\\Setup\\dll\\merako.chm", "czech help");
    for (const auto& file : kHostFiles) files.AddFile(L"C:\\Host\\programs\\" + file, kEnglish);
  }

  // The exit code when the installation ended the program; nothing when it returned.
  std::optional<platform::ExitCode> Run() {
    FakeProgram program(appFolder, kTitle);
    program.releaseList = releaseList;
    const Cp1250 codePage;
    ThreadWorkers threads(workers);
    progress.messages = &messages;
    platform::Services services{messages, program, files, codePage, threads, progress};
    try {
      install::RunInstallation(view, services, registry);
    } catch (const ProgramEnded& ended) {
      return ended.code;
    }
    return std::nullopt;
  }

  // The marker for a missing file differs from every content used here, so a comparison fails
  // readably instead of dereferencing null.
  std::string HostFile(const std::wstring& name) {
    const FakeFileSystem::File* file = files.Find(L"C:\\Host\\programs\\" + name);
    return file == nullptr ? "<missing>" : file->content;
  }

  // The log also holds "attributes" and "replace" entries; this keeps the copies alone, in their
  // order.
  std::vector<std::wstring> Copies() const {
    std::vector<std::wstring> copies;
    for (const auto& entry : files.log()) {
      if (entry.rfind(L"copy ", 0) == 0) copies.push_back(entry);
    }
    return copies;
  }

  void RemoveValue(const std::string& key, const char* name) { registry.SetValue(key, name, regedit::kTypeBinary, ""); }

  // A release's list of every file under C:\Setup\dll as the media hold them now.
  std::string ListOfTheMedia() {
    // Each line is 64 hex digits of SHA-256, the size, and the path with "dll/" before it; a byte
    // of A3 becomes "a3", high half first. The list describes the files at the moment of the call,
    // so whether a test changes a file before or after it decides whether the list vouches for the
    // change.
    static const char kHex[] = "0123456789abcdef";
    std::string list;
    for (const auto& entry : files.FilesUnder(L"C:\\Setup\\dll")) {
      const platform::FileFingerprint fingerprint = FakeFileSystem::FingerprintOf(entry.second);
      for (const std::uint8_t byte : fingerprint.sha256) list += {kHex[byte >> 4], kHex[byte & 0xF]};
      list += " " + std::to_string(fingerprint.size) + " dll/" + Narrow(entry.first) + "\n";
    }
    return list;
  }

  // The same list without the line of one file (a path under dll, as the list spells it).
  std::string ListOfTheMediaWithout(const std::string& path) {
    const std::string list = ListOfTheMedia();
    // The blank and "dll/" before the path and the line break after it make the match cover the
    // whole name, so a path that is merely the tail of another does not match.
    const std::size_t name = list.find(" dll/" + path + "\n");
    if (name == std::string::npos) return list;
    // The line starts after the previous line break, or at 0 when it is the first; the part after
    // its own line break is then joined on.
    const std::size_t begin = list.rfind('\n', name) == std::string::npos ? 0 : list.rfind('\n', name) + 1;
    return list.substr(0, begin) + list.substr(list.find('\n', name) + 1);
  }

  unsigned workers;
  std::wstring appFolder = L"C:\\Setup";
  std::optional<std::string> releaseList;
  FakeProgress progress;
  FakeRegistry registry;
  FakeFileSystem files;
  FakeMessages messages{kTitle};
  FakeView view;
};

void ExpectOnlyMessage(const Host& host, const std::wstring& caption, unsigned flags, const std::wstring& text) {
  // A failed ASSERT leaves this helper but not the test that called it, so the checks after the
  // call still run.
  ASSERT_EQ(host.messages.shown().size(), 1u);
  EXPECT_EQ(host.messages.shown()[0].caption, caption);
  EXPECT_EQ(host.messages.shown()[0].flags, flags);
  EXPECT_EQ(host.messages.shown()[0].text, text);
}

void ExpectHostUntouched(Host& host) {
  // The strictest check: not even a copy was begun. ExpectHostAsItWas below is for runs that had
  // started to read the media.
  EXPECT_TRUE(host.files.log().empty());
  for (const auto& file : kHostFiles) EXPECT_EQ(host.HostFile(file), kEnglish) << Narrow(file);
}

// After a failure that the first phase found: every host file that was there keeps its content
// and its attributes, none was renamed or had its attributes cleared, and no temporary file is
// left in the programs folder.
void ExpectHostAsItWas(Host& host, const std::vector<std::pair<std::wstring, FakeFileSystem::File>>& before) {
  for (const auto& entry : host.files.log()) {
    // Copies are allowed, as they leave the target's content alone until its "replace" entry; an
    // "attributes" or "replace" entry means that the host itself was changed.
    EXPECT_EQ(entry.rfind(L"copy ", 0), 0u) << "the host was changed: " << Narrow(entry);
  }
  std::vector<std::wstring> names;
  for (const auto& [name, file] : before) {
    SCOPED_TRACE(Narrow(name));
    const FakeFileSystem::File* now = host.files.Find(L"C:\\Host\\programs\\" + name);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->content, file.content);
    EXPECT_EQ(now->readOnly, file.readOnly);
    EXPECT_EQ(now->hidden, file.hidden);
    names.push_back(Folded(name));
  }
  // Sorted to match the order of NamesIn. Comparing the whole folder catches a stray file under
  // any name, which looking up the known files would miss.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(host.files.NamesIn(L"C:\\Host\\programs"), names) << "a temporary file left behind";
}

// The host's files as they are now, to compare with after a run.
std::vector<std::pair<std::wstring, FakeFileSystem::File>> HostFilesNow(Host& host) {
  std::vector<std::pair<std::wstring, FakeFileSystem::File>> files;
  for (const auto& name : kHostFiles) {
    if (const FakeFileSystem::File* file = host.files.Find(L"C:\\Host\\programs\\" + name))
      files.emplace_back(name, *file);
  }
  return files;
}

// The log with its first phase in the plan's order: workers side by side stage in any order, and
// the renames and attributes that follow keep theirs.
std::vector<std::wstring> WithCopiesSorted(std::vector<std::wstring> log) {
  const auto firstOther =
      std::find_if(log.begin(), log.end(), [](const std::wstring& entry) { return entry.rfind(L"copy ", 0) != 0; });
  std::sort(log.begin(), firstOther);
  return log;
}

// One worker stages exactly the one-by-one log. Several stage the same files in any order, and may
// have staged some after the one that failed, whose results are dropped: every expected entry is
// there, and what follows the first phase is as expected.
void ExpectLog(unsigned workers, const std::vector<std::wstring>& actual, const std::vector<std::wstring>& expected,
               bool failed) {
  if (workers == 1) {
    EXPECT_EQ(actual, expected);
    return;
  }
  const std::vector<std::wstring> log = WithCopiesSorted(actual);
  if (!failed) {
    EXPECT_EQ(log, WithCopiesSorted(expected));
    return;
  }
  for (const auto& entry : expected) {
    EXPECT_NE(std::find(log.begin(), log.end(), entry), log.end()) << "missing: " << Narrow(entry);
  }
  for (const auto& entry : log) EXPECT_EQ(entry.rfind(L"copy ", 0), 0u) << "the host was changed: " << Narrow(entry);
}

// The unit tables run with one worker, which stages in the plan's order, and with several.
class InstallationWith : public testing::TestWithParam<unsigned> {};
INSTANTIATE_TEST_SUITE_P(Workers, InstallationWith, testing::Values(1u, 4u),
                         [](const testing::TestParamInfo<unsigned>& row) { return std::to_string(row.param); });

std::wstring CopyLine(const std::wstring& source, const std::wstring& target) {
  // The line names the final target, although the new content shows there only after the
  // replacement. For the help file it reads "copy C:\Setup\dll\merako.chm >
  // C:\Host\programs\merako.chm".
  return L"copy C:\\Setup\\dll\\" + source + L" > C:\\Host\\programs\\" + target;
}

std::vector<std::wstring> FullPlan(const std::wstring& set) {
  // The order counts, since tests compare whole lists and take the first entries for runs that
  // stop early. The source is spelled MainTextEN.dll and its target maintexten.dll.
  return {CopyLine(set + L"\\MainTextEN.dll", L"maintexten.dll"), CopyLine(set + L"\\MediaText.dll", L"MediaText.dll"),
          CopyLine(set + L"\\CaptionTextEn.dll", L"CaptionTextEn.dll"), CopyLine(L"merako.chm", L"merako.chm")};
}

// For the sets 8518 and 86, where the host keeps its own MediaText.dll.
std::vector<std::wstring> PlanWithoutMediaText(const std::wstring& set) {
  return {CopyLine(set + L"\\MainTextEN.dll", L"maintexten.dll"),
          CopyLine(set + L"\\CaptionTextEn.dll", L"CaptionTextEn.dll"), CopyLine(L"merako.chm", L"merako.chm")};
}

const std::wstring kSuccess = L"Instalace češtiny proběhla úspěšně";

TEST_P(InstallationWith, UpdateVersionChoosesTheSetAndItsCopyPlan) {
  struct Case {
    const char* updateVersion;
    const wchar_t* set;
    bool carriesMediaText;
  };
  const Case cases[] = {
      {"810", L"810", true},      {"820", L"810", true},     {"8_3_12", L"8312", true}, {"8_3_17", L"8312", true},
      {"8_3_17b", L"8312", true}, {"8_3_18", L"8312", true}, {"830", L"8312", true},    {"840", L"8312", true},
      {"850", L"8518", false},    {"860", L"86", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.updateVersion);
    Host host(GetParam());
    host.registry.SetString(kInstallKey, "update version", row.updateVersion);

    EXPECT_EQ(host.Run(), std::nullopt);
    ExpectLog(host.workers, host.Copies(), row.carriesMediaText ? FullPlan(row.set) : PlanWithoutMediaText(row.set),
              false);
    EXPECT_TRUE(host.messages.shown().empty());
    EXPECT_EQ(host.view.caption, kSuccess);
    EXPECT_EQ(host.view.banner, Banner::kStandard);
    const std::string set = Narrow(row.set);
    EXPECT_EQ(host.HostFile(L"maintexten.dll"), set + "/MainTextEN.dll");
    EXPECT_EQ(host.HostFile(L"CaptionTextEn.dll"), set + "/CaptionTextEn.dll");
    EXPECT_EQ(host.HostFile(L"MediaText.dll"), row.carriesMediaText ? set + "/MediaText.dll" : kEnglish);
    EXPECT_EQ(host.HostFile(L"merako.chm"), "czech help");
  }
}

TEST(Installation, UnsupportedUpdateVersionEndsBeforeAnyFileIsTouched) {
  const std::wstring text =
      std::wstring(
          L"Tato verze instalátoru není určena pro Vaší verzi Meraka 8.\r\n\r\nStáhněte si z internetu "
          L"novější verzi češtiny (") +
      build_settings::kMakerWebHost +
      L").\r\nV případě neúspěchu kontaktujte naší technickou podporu.\r\n\r\nInstalace bude ukončena";
  const std::string versions[] = {"8_3_17B", "999", " 810", "810 ", "8.5", std::string()};
  for (const auto& version : versions) {
    SCOPED_TRACE(version);
    Host host;
    host.registry.SetString(kInstallKey, "update version", version);
    EXPECT_EQ(host.Run(), platform::ExitCode::kFailed);
    ExpectOnlyMessage(host, L"Chybná verze Merako 8", 16, text);
    ExpectHostUntouched(host);
    EXPECT_EQ(host.view.caption, L"");
  }
}

TEST(Installation, UnsupportedVersionComesAfterTheBannerWasChosen) {
  Host host;
  host.registry.SetString(kProductKey, "appname", "Merako LE Version 8.5");
  // A version no host release has: one a later release brings would soon be in the table of sets.
  host.registry.SetString(kInstallKey, "update version", "999");
  EXPECT_EQ(host.Run(), platform::ExitCode::kFailed);
  EXPECT_EQ(host.view.banner, Banner::kLe);
  EXPECT_EQ(host.view.caption, L"");
}

TEST(Installation, AppnameTellsTheEditionItsBannerAndPlan) {
  struct Case {
    const char* appname;  // nullptr: the value is missing
    Banner banner;
    bool trial;
  };
  // Near misses surround each match. The trial needs "8.2 Trial" in full and in this case, though
  // text may follow; with 8.3 it is no trial. LE needs the capitals and the 8 after "Version". A
  // missing value counts as the standard edition.
  const Case cases[] = {
      {"Merako Version 8.2 Trial", Banner::kStandard, true},
      {"Merako Version 8.2 Trial Edition 30 days", Banner::kStandard, true},
      {"Merako Version 8.2 Tria", Banner::kStandard, false},
      {"Merako Version 8.3 Trial", Banner::kStandard, false},
      {"merako version 8.2 trial", Banner::kStandard, false},
      {"Merako LE Version 8", Banner::kLe, false},
      {"Merako LE Version 8.5", Banner::kLe, false},
      {"Merako LE Version", Banner::kStandard, false},
      {"Merako le Version 8", Banner::kStandard, false},
      {"Merako SE Version 8", Banner::kStandard, false},
      {nullptr, Banner::kStandard, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.appname ? row.appname : "(missing)");
    Host host;
    if (row.appname) {
      host.registry.SetString(kProductKey, "appname", row.appname);
    } else {
      host.RemoveValue(kProductKey, "appname");
    }
    EXPECT_EQ(host.Run(), std::nullopt);
    EXPECT_EQ(host.view.banner, row.banner);
    // The registry still says update version 810, so the trial rows also show that the trial set
    // wins over the version. The LE rows take the same files as the standard edition.
    EXPECT_EQ(host.Copies(), FullPlan(row.trial ? L"trial" : L"810"));
    EXPECT_EQ(host.view.caption, kSuccess);
  }
}

TEST(Installation, LanguageChecksEndTheProgramBeforeAnythingElse) {
  const std::wstring notInstalled =
      L"!!!! Nemáte nainstalován software MERAKO 8 !!!!\r\nProto bude instalace češtiny ukončena";
  const std::wstring otherLanguage =
      L"Byla zjišťena instalace Meraka 8, ale v jiném než anglickém jazyce.\r\n\r\nPro instalaci čestiny je potřeba "
      L"nainstalovat Merako 8 v anglickém jazyce.";
  const std::wstring otherCaption = L"Merako 8 je naistalováno v jiném jazyce";
  struct Case {
    const char* name;
    // Raw bytes, because the two kinds of empty differ: no data at all counts as not installed,
    // while a lone terminator is a language other than English.
    std::optional<std::string> stored;  // bytes of the REG_SZ value; nothing: the value is missing
    std::wstring caption;
    unsigned flags;
    std::wstring text;
  };
  // The lengths are passed along so that the strings keep their terminator; built from the literal
  // alone, they would stop before it.
  const Case cases[] = {
      {"missing", std::nullopt, L"Chyba uživatele", 16, notInstalled},
      {"no characters", std::string(), L"Chyba uživatele", 16, notInstalled},
      {"empty string", std::string(1, '\0'), otherCaption, 64, otherLanguage},
      {"lower case", std::string("us\0", 3), otherCaption, 64, otherLanguage},
      {"Czech", std::string("CZ\0", 3), otherCaption, 64, otherLanguage},
      {"trailing blank", std::string("US \0", 4), otherCaption, 64, otherLanguage},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Host host;
    if (row.stored) {
      host.registry.SetValue(kInstallKey, "Language", regedit::kTypeString, *row.stored);
    } else {
      host.RemoveValue(kInstallKey, "Language");
    }
    EXPECT_EQ(host.Run(), platform::ExitCode::kFailed);
    ExpectOnlyMessage(host, row.caption, row.flags, row.text);
    ExpectHostUntouched(host);
    // Not even the banner was chosen, so the language check comes before the edition is read.
    EXPECT_EQ(host.view.banner, std::nullopt);
  }
}

// SetValue stores just the given bytes with no zero at the end. A reader that took the last byte
// for the terminator without looking would get "U", "85" and "C:\Hos", and the run would fail.
TEST(Installation, ValuesStoredWithoutTerminatorAreUsedWhole) {
  Host host;
  host.registry.SetValue(kInstallKey, "Language", regedit::kTypeString, "US");
  host.registry.SetValue(kInstallKey, "update version", regedit::kTypeString, "850");
  host.registry.SetValue(kInstallKey, "main path", regedit::kTypeString, "C:\\Host");
  EXPECT_EQ(host.Run(), std::nullopt);
  EXPECT_EQ(host.Copies(), PlanWithoutMediaText(L"8518"));
}

TEST(Installation, MediaRootDropsOneTrailingBackslash) {
  struct Case {
    std::wstring appFolder;
    std::wstring firstSource;
  };
  // A drive root ends in a backslash and must not give "D:\\dll" with two of them. The other two
  // folders have none at the end and stay whole, including the double backslash that starts the
  // network path.
  const Case cases[] = {
      {L"D:\\", L"D:\\dll\\810\\MainTextEN.dll"},
      {L"C:\\Setup", L"C:\\Setup\\dll\\810\\MainTextEN.dll"},
      {L"\\\\server\\share\\cz", L"\\\\server\\share\\cz\\dll\\810\\MainTextEN.dll"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(Narrow(row.appFolder));
    Host host;
    host.appFolder = row.appFolder;
    // Drops the media under C:\Setup, so a source can be found only under the folder of this row.
    // The programs folder is added again because the first copy needs it.
    host.files = FakeFileSystem();
    host.files.AddFile(row.firstSource, "810/MainTextEN.dll");
    host.files.AddFolder(L"C:\\Host\\programs");
    EXPECT_EQ(host.Run(), platform::ExitCode::kFailed);  // the second file is not on these media
    // Fatal, because front() on an empty list would be undefined.
    ASSERT_FALSE(host.Copies().empty());
    EXPECT_EQ(host.Copies().front(), L"copy " + row.firstSource + L" > C:\\Host\\programs\\maintexten.dll");
  }
}

TEST_P(InstallationWith, TrialReadsEveryFileThenClearsItsLibrariesAttributesThenReplacesThem) {
  Host host(GetParam());
  host.registry.SetString(kProductKey, "appname", "Merako Version 8.2 Trial");
  host.RemoveValue(kInstallKey, "update version");  // the trial host has none
  for (const wchar_t* file : {L"maintexten.dll", L"MediaText.dll", L"CaptionTextEn.dll"}) {
    host.files.Find(L"C:\\Host\\programs\\" + std::wstring(file))->readOnly = true;
  }

  EXPECT_EQ(host.Run(), std::nullopt);
  std::vector<std::wstring> expected = FullPlan(L"trial");
  for (const wchar_t* file : {L"maintexten.dll", L"MediaText.dll", L"CaptionTextEn.dll"}) {
    expected.push_back(L"attributes C:\\Host\\programs\\" + std::wstring(file));
  }
  for (const auto& file : kHostFiles) expected.push_back(L"replace C:\\Host\\programs\\" + file);
  ExpectLog(host.workers, host.files.log(), expected, false);
  EXPECT_EQ(host.HostFile(L"maintexten.dll"), "trial/MainTextEN.dll");
  EXPECT_EQ(host.view.caption, kSuccess);
}

// Run-time errors reach the handler: one message and the end of the program. Whatever the first
// phase finds (a missing or damaged file, a full disk, a held or read-only target, a missing trial
// library) it finds before the first change: the host stays as it was, however far down the plan.
TEST_P(InstallationWith, RunErrorsEndWithTheirMessageAndLeaveTheHostAsItWas) {
  const std::wstring notFound = L"Nebyli nalezeny soubory pro instalaci, instalace bude ukončena";
  const std::wstring generic = L"Vyskytla se chyba: ";
  const auto trial = [](Host& host) {
    host.registry.SetString(kProductKey, "appname", "Merako Version 8.2 Trial");
    for (const wchar_t* file : {L"maintexten.dll", L"MediaText.dll", L"CaptionTextEn.dll"}) {
      FakeFileSystem::File* library = host.files.Find(L"C:\\Host\\programs\\" + std::wstring(file));
      if (library == nullptr) continue;
      library->readOnly = true;
      library->hidden = true;
    }
  };
  const auto plan = FullPlan(L"810");
  const auto trialPlan = FullPlan(L"trial");
  struct Case {
    const char* name;
    std::function<void(Host&)> arrange;
    std::wstring caption;
    std::wstring textStart;
    std::vector<std::wstring> log;
  };
  const Case cases[] = {
      {"update version missing",
       [](Host& host) { host.RemoveValue(kInstallKey, "update version"); },
       kTitle,
       generic + L"Neplatné volání procedury nebo argument s číslem 5",
       {}},
      {"main path missing",
       [](Host& host) { host.RemoveValue(kInstallKey, "main path"); },
       kTitle,
       generic + L"Neplatné volání procedury nebo argument s číslem 5",
       {}},
      {"main path missing in the trial",
       [&](Host& host) {
         trial(host);
         host.RemoveValue(kInstallKey, "main path");
       },
       kTitle,
       generic,
       {}},
      {"trial host lacks its caption library",
       [&](Host& host) {
         host.files.Remove(L"C:\\Host\\programs\\CaptionTextEn.dll");
         trial(host);
       },
       L"Nenalezen soubor",
       notFound,
       {}},
      {"trial library held by the running host",
       [&](Host& host) {
         trial(host);
         host.files.Find(L"C:\\Host\\programs\\CaptionTextEn.dll")->heldOpen = true;
       },
       L"Spuštěná aplikace",
       L"Instalace bude ukončena, protože máte spuštěnou aplikaci Merako 8.",
       {trialPlan[0], trialPlan[1], trialPlan[2]}},
      {"last source missing on the media", [](Host& host) { host.files.Remove(L"C:\\Setup\\dll\\merako.chm"); },
       L"Nenalezen soubor", notFound, plan},
      {"host holds a library open",
       [](Host& host) { host.files.Find(L"C:\\Host\\programs\\CaptionTextEn.dll")->heldOpen = true; },
       L"Spuštěná aplikace",
       L"Instalace bude ukončena, protože máte spuštěnou aplikaci Merako 8.",
       {plan[0], plan[1], plan[2]}},
      {"programs folder missing",
       [](Host& host) {
         host.files = FakeFileSystem();
         host.files.AddFile(L"C:\\Setup\\dll\\810\\MainTextEN.dll", "810/MainTextEN.dll");
       },
       L"Nenalezen adresář",
       L"Nebyl nalezen cílový adresář: C:\\Host\\programs",
       {plan[0]}},
      {"read-only help file outside the trial",
       [](Host& host) { host.files.Find(L"C:\\Host\\programs\\merako.chm")->readOnly = true; }, kTitle, generic, plan},
      // Only the trial's libraries have their attributes cleared before the renames, and only in the trial.
      {"read-only library outside the trial",
       [](Host& host) { host.files.Find(L"C:\\Host\\programs\\CaptionTextEn.dll")->readOnly = true; },
       kTitle,
       generic + L"Chyba přístupu k souboru nebo složce s číslem 75",
       {plan[0], plan[1], plan[2]}},
      {"read-only help file in the trial",
       [&](Host& host) {
         trial(host);
         host.files.Find(L"C:\\Host\\programs\\merako.chm")->readOnly = true;
       },
       kTitle, generic + L"Chyba přístupu k souboru nebo složce s číslem 75", trialPlan},
      {"disk with room for part of the set only",
       [](Host& host) {
         host.files.SetFreeSpace(L"C:\\Host\\programs", std::string("810/MainTextEN.dll810/MediaText.dll").size());
       },
       kTitle,
       generic + L"Disk je plný s číslem 61",
       {plan[0], plan[1], plan[2]}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Host host(GetParam());
    row.arrange(host);
    const auto before = HostFilesNow(host);
    EXPECT_EQ(host.Run(), platform::ExitCode::kFailed);
    ASSERT_EQ(host.messages.shown().size(), 1u);
    EXPECT_EQ(host.messages.shown()[0].caption, row.caption);
    EXPECT_EQ(host.messages.shown()[0].text.rfind(row.textStart, 0), 0u) << Narrow(host.messages.shown()[0].text);
    ExpectLog(host.workers, host.files.log(), row.log, true);
    if (host.files.Find(L"C:\\Host\\programs\\maintexten.dll") != nullptr) ExpectHostAsItWas(host, before);
    EXPECT_EQ(host.view.caption, L"");
  }
}

// The running trial host maps its first library, which only the rename meets: that rename fails after
// the attributes were cleared, and the libraries get them back, so the host is as it was.
TEST(Installation, TrialWhoseFirstRenameFailsGetsItsLibrariesAttributesBack) {
  const std::vector<std::wstring> libraries = {L"maintexten.dll", L"MediaText.dll", L"CaptionTextEn.dll"};
  Host host;
  host.registry.SetString(kProductKey, "appname", "Merako Version 8.2 Trial");
  for (const std::wstring& library : libraries) {
    FakeFileSystem::File* file = host.files.Find(L"C:\\Host\\programs\\" + library);
    file->readOnly = true;
    file->hidden = true;
  }
  host.files.Find(L"C:\\Host\\programs\\maintexten.dll")->mapped = true;

  EXPECT_EQ(host.Run(), platform::ExitCode::kFailed);
  ExpectOnlyMessage(host, L"Spuštěná aplikace", 64,
                    L"Instalace bude ukončena, protože máte spuštěnou aplikaci Merako 8. Ukončete aplikaci Merako 8 a "
                    L"spusťte tento instalátor znovu.");
  std::vector<std::wstring> expected = FullPlan(L"trial");
  for (const std::wstring& library : libraries) expected.push_back(L"attributes C:\\Host\\programs\\" + library);
  expected.push_back(L"replace C:\\Host\\programs\\maintexten.dll");
  for (const std::wstring& library : libraries) expected.push_back(L"read-only hidden C:\\Host\\programs\\" + library);
  EXPECT_EQ(host.files.log(), expected);
  for (const std::wstring& library : libraries) {
    SCOPED_TRACE(Narrow(library));
    const FakeFileSystem::File* file = host.files.Find(L"C:\\Host\\programs\\" + library);
    EXPECT_EQ(file->content, kEnglish);
    EXPECT_TRUE(file->readOnly);
    EXPECT_TRUE(file->hidden);
  }
}

// What only the renames meet can still leave the host part replaced: a program that takes a target
// between its check and its rename. The targets before it are replaced, in the plan's order, the
// rest keep their English files, and no temporary file is left.
TEST_P(InstallationWith, ATargetTakenDuringTheRenamesStopsThemThere) {
  Host host(GetParam());
  host.files.beforeReplace = [&](const std::wstring& target) {
    if (target == L"C:\\Host\\programs\\CaptionTextEn.dll") host.files.Find(target)->mapped = true;
  };
  EXPECT_EQ(host.Run(), platform::ExitCode::kFailed);
  ExpectOnlyMessage(host, L"Spuštěná aplikace", 64,
                    L"Instalace bude ukončena, protože máte spuštěnou aplikaci Merako 8. Ukončete aplikaci Merako 8 a "
                    L"spusťte tento instalátor znovu.");
  EXPECT_EQ(host.HostFile(L"maintexten.dll"), "810/MainTextEN.dll");
  EXPECT_EQ(host.HostFile(L"MediaText.dll"), "810/MediaText.dll");
  EXPECT_EQ(host.HostFile(L"CaptionTextEn.dll"), kEnglish);
  EXPECT_EQ(host.HostFile(L"merako.chm"), kEnglish);
  EXPECT_EQ(host.files.NamesIn(L"C:\\Host\\programs"),
            (std::vector<std::wstring>{L"captiontexten.dll", L"maintexten.dll", L"mediatext.dll", L"merako.chm"}));
}

// The replacements are flushed only after the last rename, so a flush that fails cannot stop the
// renames half way; its failure is still reported, not taken for a success.
TEST_P(InstallationWith, AFailedFlushOfTheReplacementsIsReportedAfterEveryRename) {
  Host host(GetParam());
  host.files.failingFlush = {{L"C:\\Host\\programs\\MediaText.dll", platform::error_number::kDeviceIo}};
  EXPECT_EQ(host.Run(), platform::ExitCode::kFailed);
  ExpectOnlyMessage(host, kTitle, 0, L"Vyskytla se chyba: Chyba vstupu nebo výstupu zařízení s číslem 57");
  for (const auto& file : kHostFiles) EXPECT_NE(host.HostFile(file), kEnglish) << Narrow(file);
  EXPECT_EQ(host.view.caption, L"");
}

// The run counts as installed for the end of the session once the last rename is done, before the
// flushes and the completion window: a session that ends then ends an installed run. A rename that
// fails leaves it installing until its message is shown.
TEST_P(InstallationWith, FilesReplacedIsToldAfterTheLastRenameOnly) {
  struct Case {
    const char* name;
    std::function<void(Host&)> arrange;
    bool told;
  };
  const Case cases[] = {
      {"installed", [](Host&) {}, true},
      {"the last target taken at its rename",
       [](Host& host) {
         host.files.beforeReplace = [&host](const std::wstring& target) {
           if (target == L"C:\\Host\\programs\\merako.chm") host.files.Find(target)->mapped = true;
         };
       },
       false},
      {"a flush failing after every rename",
       [](Host& host) {
         host.files.failingFlush = {{L"C:\\Host\\programs\\MediaText.dll", platform::error_number::kDeviceIo}};
       },
       true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Host host(GetParam());
    row.arrange(host);
    host.Run();
    EXPECT_EQ(host.view.filesReplaced, row.told);
  }
}

// A release build vouches for every file on its media. A file that is not what it vouches for, or
// that it does not name, is never installed: the generic message names it with 23. A changed file
// is found as it is read, a file that the list does not name before anything is read; either way
// before the first change.
TEST_P(InstallationWith, ReleaseListLetsInOnlyWhatItVouchesFor) {
  const std::wstring damaged =
      L"Vyskytla se chyba: Poškozený instalační soubor: C:\\Setup\\dll\\810\\MediaText.dll s číslem 23";
  const auto plan = FullPlan(L"810");
  struct Case {
    const char* name;
    std::function<void(Host&)> arrange;
    std::optional<std::wstring> failure;  // the text of the one message; none when installed
    std::vector<std::wstring> copies;
  };
  const Case cases[] = {
      {"every file as vouched for", [](Host& host) { host.releaseList = host.ListOfTheMedia(); }, std::nullopt, plan},
      {"a build without a list copies unchecked",
       [](Host& host) {
         host.releaseList = std::nullopt;
         host.files.Find(L"C:\\Setup\\dll\\810\\MediaText.dll")->content += "!";
       },
       std::nullopt, plan},
      {"a library changed after the release",
       [](Host& host) {
         host.releaseList = host.ListOfTheMedia();
         host.files.Find(L"C:\\Setup\\dll\\810\\MediaText.dll")->content[0] ^= 1;
       },
       damaged,
       {plan[0], plan[1]}},
      {"the last file of the set damaged",
       [](Host& host) {
         host.releaseList = host.ListOfTheMedia();
         host.files.Find(L"C:\\Setup\\dll\\merako.chm")->content += "?";
       },
       L"Vyskytla se chyba: Poškozený instalační soubor: C:\\Setup\\dll\\merako.chm s číslem 23", plan},
      {"a library that the release does not name",
       [](Host& host) {
         host.files.Find(L"C:\\Setup\\dll\\810\\MediaText.dll")->content = "extra";
         host.releaseList = host.ListOfTheMediaWithout("810/MediaText.dll");
       },
       damaged,
       {}},
      {"a malformed list lets nothing in",
       [](Host& host) { host.releaseList = "not a list\n"; },
       std::wstring(L"Vyskytla se chyba: Vnitřní chyba programu s číslem 51"),
       {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Host host(GetParam());
    row.arrange(host);
    const auto ended = host.Run();
    ExpectLog(host.workers, host.Copies(), row.copies, row.failure.has_value());
    if (!row.failure) {
      EXPECT_EQ(ended, std::nullopt);
      EXPECT_EQ(host.view.caption, kSuccess);
      continue;
    }
    EXPECT_EQ(ended, platform::ExitCode::kFailed);
    ExpectOnlyMessage(host, kTitle, 0, *row.failure);
    for (const auto& file : kHostFiles) EXPECT_EQ(host.HostFile(file), kEnglish) << Narrow(file);
  }
}

// Whichever step of the plan reads a file that the list does not name, first or last, and in the
// trial too, whose plan begins by clearing the libraries' attributes: the host is left untouched.
TEST_P(InstallationWith, SourceThatTheReleaseDoesNotNameStopsTheRunBeforeAnyChange) {
  struct Case {
    const char* name;
    const char* appname;
    const char* unnamed;  // the file under dll on the media
  };
  const Case cases[] = {
      {"first step", "Merako Version 8.3", "810/MainTextEN.dll"},
      {"last step", "Merako Version 8.3", "merako.chm"},
      {"trial, after the attributes step", "Merako Version 8.2 Trial", "trial/CaptionTextEn.dll"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Host host(GetParam());
    host.registry.SetString(kProductKey, "appname", row.appname);
    host.releaseList = host.ListOfTheMediaWithout(row.unnamed);
    EXPECT_EQ(host.Run(), platform::ExitCode::kFailed);
    std::wstring source(row.unnamed, row.unnamed + std::char_traits<char>::length(row.unnamed));
    for (wchar_t& c : source) c = c == L'/' ? L'\\' : c;
    ExpectOnlyMessage(host, kTitle, 0,
                      L"Vyskytla se chyba: Poškozený instalační soubor: C:\\Setup\\dll\\" + source + L" s číslem 23");
    ExpectHostUntouched(host);
  }
}

// Workers side by side: the last file of the plan fails while the first is still being read. The
// failure reported is the first in the plan's order, as one worker would have found it, not the
// first in time; every temporary file goes, and nothing of the host changes.
TEST(Installation, TheFirstFailureInThePlansOrderIsReportedWhateverFailedFirst) {
  const std::wstring notFound = L"Nebyli nalezeny soubory pro instalaci, instalace bude ukončena";
  const std::wstring damagedFirst =
      L"Vyskytla se chyba: Poškozený instalační soubor: C:\\Setup\\dll\\810\\MainTextEN.dll s číslem 23";
  struct Case {
    const char* name;
    bool firstDamaged;  // the first file fails too, once the last has failed
    std::wstring text;
  };
  const Case cases[] = {
      {"the first file read whole", false, notFound},
      {"the first file damaged", true, damagedFirst},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Host host(4);
    host.releaseList = host.ListOfTheMedia();
    if (row.firstDamaged) host.files.Find(L"C:\\Setup\\dll\\810\\MainTextEN.dll")->content += "!";
    host.files.Remove(L"C:\\Setup\\dll\\merako.chm");
    const auto before = HostFilesNow(host);
    std::atomic<bool> lastFailed{false};
    std::atomic<bool> firstWaited{false};
    host.files.whileReading = [&](const std::wstring& source) {
      if (source == L"C:\\Setup\\dll\\merako.chm") lastFailed = true;  // missing: fails as soon as it is read
      if (source != L"C:\\Setup\\dll\\810\\MainTextEN.dll") return;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!lastFailed && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
      firstWaited = lastFailed.load();
    };
    EXPECT_EQ(host.Run(), platform::ExitCode::kFailed);
    EXPECT_TRUE(firstWaited) << "the last file was not read while the first was";
    ASSERT_EQ(host.messages.shown().size(), 1u);
    EXPECT_EQ(host.messages.shown()[0].text.rfind(row.text, 0), 0u) << Narrow(host.messages.shown()[0].text);
    ExpectHostAsItWas(host, before);
  }
}

// The progress is the bytes read of the bytes that the plan's sources hold, shown as it grows, and
// the failure state comes before the failure's message and stays with it; a finished installation
// leaves the button plain beside the completion window.
TEST_P(InstallationWith, ProgressCountsTheBytesReadOfThePlansSources) {
  std::size_t planBytes = 0;
  {
    Host host;
    for (const wchar_t* file :
         {L"810\\MainTextEN.dll", L"810\\MediaText.dll", L"810\\CaptionTextEn.dll", L"merako.chm"}) {
      planBytes += host.files.Find(L"C:\\Setup\\dll\\" + std::wstring(file))->content.size();
    }
  }
  struct Case {
    const char* name;
    std::function<void(Host&)> arrange;
    bool fails;
  };
  const Case cases[] = {
      {"installed", [](Host&) {}, false},
      {"a held target", [](Host& host) { host.files.Find(L"C:\\Host\\programs\\merako.chm")->heldOpen = true; }, true},
      {"a rename refused",
       [](Host& host) {
         host.files.beforeReplace = [&](const std::wstring& target) { host.files.Find(target)->mapped = true; };
       },
       true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Host host(GetParam());
    row.arrange(host);
    host.Run();
    ASSERT_FALSE(host.progress.shown.empty());
    for (std::size_t i = 0; i < host.progress.shown.size(); ++i) {
      EXPECT_EQ(host.progress.shown[i].total, planBytes);
      if (i > 0) {
        EXPECT_GE(host.progress.shown[i].done, host.progress.shown[i - 1].done);
      }
    }
    EXPECT_EQ(host.progress.shown.back().done, planBytes) << "every byte of the plan was read";
    if (row.fails) {
      EXPECT_EQ(host.progress.failedAfterMessages, std::optional<std::size_t>(0)) << "failed state before the message";
      EXPECT_EQ(host.messages.shown().size(), 1u);
      EXPECT_EQ(host.progress.button, FakeProgress::Button::kFailed);
    } else {
      EXPECT_EQ(host.progress.failedAfterMessages, std::nullopt);
      EXPECT_EQ(host.progress.button, FakeProgress::Button::kPlain) << "the button still shows the copy";
    }
  }
}

}  // namespace
