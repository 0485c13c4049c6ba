// Every failure of the installation: its message over the welcome window, then the end.
#include <filesystem>
#include <string>

#include "platform/handles_win.h"
#include "platform/services.h"
#include "tests/ui/installer_test.h"

namespace ui_test {
namespace {

constexpr wchar_t kDescription[] = L"{description}";  // stands for a text the platform chooses

struct FailureCase {
  const char* name;
  HostValues values;
  const wchar_t* missingMediaFile;  // relative to the media folder; nullptr: all there
  const wchar_t* heldHostFile;      // held open with share mode 0 while the installer runs
  bool programsFolderMissing;
  bool filesUntouched;  // the failure comes before the first copy
  std::wstring caption;
  std::wstring text;  // kDescription, if present, matches any non-empty text
  BoxIcon icon;
};

void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

HostValues Values(std::optional<std::wstring> language, std::optional<std::wstring> updateVersion,
                  std::optional<std::wstring> mainPath = std::wstring(kMainPath)) {
  HostValues values;
  values.language = std::move(language);
  values.updateVersion = std::move(updateVersion);
  values.mainPath = std::move(mainPath);
  return values;
}

bool TextMatches(const std::wstring& pattern, const std::wstring& text) {
  const size_t hole = pattern.find(kDescription);
  if (hole == std::wstring::npos) return text == pattern;
  const std::wstring before = pattern.substr(0, hole);
  const std::wstring after = pattern.substr(hole + std::wstring(kDescription).size());
  return text.size() > before.size() + after.size() && text.compare(0, before.size(), before) == 0 &&
         text.compare(text.size() - after.size(), after.size(), after) == 0;
}

const std::wstring kBreak = L"\r\n";

const FailureCase kFailures[] = {
    {"NotInstalled", Values(std::nullopt, L"810"), nullptr, nullptr, false, true, L"Chyba uživatele",
     L"!!!! Nemáte nainstalován software MERAKO 8 !!!!" + kBreak + L"Proto bude instalace češtiny ukončena",
     BoxIcon::kStop},
    {"OtherLanguage", Values(L"CZ", L"810"), nullptr, nullptr, false, true, L"Merako 8 je naistalováno v jiném jazyce",
     L"Byla zjišťena instalace Meraka 8, ale v jiném než anglickém jazyce." + kBreak + kBreak +
         L"Pro instalaci čestiny je potřeba nainstalovat Merako 8 v anglickém jazyce.",
     BoxIcon::kInformation},
    {"UnsupportedVersion", Values(L"US", L"999"), nullptr, nullptr, false, true, L"Chybná verze Merako 8",
     L"Tato verze instalátoru není určena pro Vaší verzi Meraka 8." + kBreak + kBreak +
         L"Stáhněte si z internetu novější verzi češtiny (" + UI_MAKER_WEB_HOST + L")." + kBreak +
         L"V případě neúspěchu kontaktujte naší technickou podporu." + kBreak + kBreak + L"Instalace bude ukončena",
     BoxIcon::kStop},
    {"SourceMissing", Values(L"US", L"810"), L"dll\\810\\CaptionTextEn.dll", nullptr, false, false, L"Nenalezen soubor",
     L"Nebyli nalezeny soubory pro instalaci, instalace bude ukončena", BoxIcon::kNone},
    {"TargetHeldOpen", Values(L"US", L"810"), nullptr, L"MediaText.dll", false, false, L"Spuštěná aplikace",
     L"Instalace bude ukončena, protože máte spuštěnou aplikaci Merako 8. Ukončete aplikaci Merako 8 a spusťte "
     L"tento instalátor znovu.",
     BoxIcon::kInformation},
    {"ProgramsFolderMissing", Values(L"US", L"810"), nullptr, nullptr, true, false, L"Nenalezen adresář",
     L"Nebyl nalezen cílový adresář: " + std::wstring(kMainPath) + L"\\programs", BoxIcon::kInformation},
    {"MainPathMissing", Values(L"US", L"810", std::nullopt), nullptr, nullptr, false, true, UI_APP_TITLE,
     L"Vyskytla se chyba: " + std::wstring(kDescription) + L" s číslem 5", BoxIcon::kNone},
};

class FailureTest : public InstallerTest, public ::testing::WithParamInterface<FailureCase> {
 protected:
  // Breaks the host or the media as the case says; a held file stays held until the test ends.
  void Arrange(const FailureCase& failure) {
    if (failure.missingMediaFile) DeleteFileW(host_->MediaFile(failure.missingMediaFile).c_str());
    if (failure.programsFolderMissing) std::filesystem::remove_all(host_->ProgramsFolder());
    if (failure.heldHostFile) {
      held_ = platform::FileHandle(CreateFileW(host_->HostFile(failure.heldHostFile).c_str(), GENERIC_READ, 0, nullptr,
                                               OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(held_) << "cannot hold the host's file";
    }
  }

  platform::FileHandle held_;
};

TEST_P(FailureTest, ShowsItsMessageOverTheWelcomeWindowAndEnds) {
  const FailureCase& failure = GetParam();
  ASSERT_NO_FATAL_FAILURE(Arrange(failure));
  ASSERT_NO_FATAL_FAILURE(Launch(failure.values));
  ASSERT_NO_FATAL_FAILURE(Agree());

  Click(welcome_.install);
  const HWND box = WaitForMessageBox();
  ASSERT_NE(box, nullptr) << "no message; other windows: " << ::testing::PrintToString(OtherWindows({welcome_.window}));
  const MessageBoxView view = ReadMessageBox(box);
  EXPECT_EQ(view.caption, failure.caption);
  EXPECT_PRED2(TextMatches, failure.text, view.text);
  EXPECT_EQ(view.buttons, std::vector<int>{IDOK});
  EXPECT_EQ(view.icon, failure.icon);

  // Over the welcome window, which is still shown as the user left it.
  EXPECT_EQ(GetWindow(box, GW_OWNER), welcome_.window);
  const WelcomeState welcome = ReadWelcome();
  EXPECT_TRUE(welcome.shown);
  EXPECT_TRUE(welcome.agreed);
  EXPECT_TRUE(welcome.installEnabled);
  EXPECT_EQ(OtherWindows({welcome_.window, box}), std::vector<std::wstring>{});

  Answer(box, IDOK);
  const Ending ending = WatchUntilExit({welcome_.window, box});
  EXPECT_EQ(ending.exitCode, static_cast<DWORD>(platform::ExitCode::kFailed));
  EXPECT_EQ(ending.strayWindows, std::vector<std::wstring>{});

  if (failure.filesUntouched) {
    for (const std::wstring& name : kHostFiles) {
      EXPECT_EQ(ReadWholeFile(host_->HostFile(name)), HostState::EnglishContent(name))
          << "changed: " << ::testing::PrintToString(name);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFailure, FailureTest, ::testing::ValuesIn(kFailures), RowName());

}  // namespace
}  // namespace ui_test
