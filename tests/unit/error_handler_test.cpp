#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "app/error_boundary.h"
#include "install/installation.h"
#include "tests/support/cp1250.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fake_workers.h"

namespace {

using namespace testing_support;

constexpr wchar_t kTitle[] = L"Instalátor";

// The platform doubles through which a handler reports and ends the program.
struct Doubles {
  FakeMessages messages{kTitle};
  FakeProgram program{L"C:\\Setup", kTitle};
  FakeFileSystem files;
  const Cp1250 codePage;
  ThreadWorkers workers{1};
  FakeProgress progress;
  platform::Services services{messages, program, files, codePage, workers, progress};
};

// One row: the error number handed in, then the caption, flags and text expected of the single
// message.
struct Case {
  std::int32_t number;
  const wchar_t* caption;
  unsigned flags;
  std::wstring text;
};

TEST(HandleInstallError, ShowsTheMessageForTheNumberAndEndsTheProgram) {
  const std::wstring notFound = L"Nebyli nalezeny soubory pro instalaci, instalace bude ukončena";
  // 53, 50, 70 and 76 have messages of their own. Their neighbours 49, 51, 75 and 77, zero and
  // negative numbers get the generic text, which carries the description and the number. The
  // lowest value is written as a subtraction because 2147483648 does not fit an int.
  const Case cases[] = {
      {53, L"Nenalezen soubor", 0, notFound},
      {50, L"Nenalezen soubor", 0, notFound},
      {70, L"Spuštěná aplikace", 64,
       L"Instalace bude ukončena, protože máte spuštěnou aplikaci Merako 8. Ukončete aplikaci Merako 8 a spusťte "
       L"tento instalátor znovu."},
      {76, L"Nenalezen adresář", 64, L"Nebyl nalezen cílový adresář: C:\\Host\\programs"},
      {5, kTitle, 0, L"Vyskytla se chyba: Popis s číslem 5"},
      {51, kTitle, 0, L"Vyskytla se chyba: Popis s číslem 51"},
      {75, kTitle, 0, L"Vyskytla se chyba: Popis s číslem 75"},
      {49, kTitle, 0, L"Vyskytla se chyba: Popis s číslem 49"},
      {77, kTitle, 0, L"Vyskytla se chyba: Popis s číslem 77"},
      {0, kTitle, 0, L"Vyskytla se chyba: Popis s číslem 0"},
      {-7, kTitle, 0, L"Vyskytla se chyba: Popis s číslem -7"},
      {-2147483647 - 1, kTitle, 0, L"Vyskytla se chyba: Popis s číslem -2147483648"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.number);
    Doubles doubles;
    try {
      // The description "Popis" turns up in the generic texts alone; the messages for particular
      // numbers do without it.
      install::HandleInstallError({row.number, L"Popis"}, L"C:\\Host", doubles.services);
      // Reached when nothing was thrown, which means that the handler let the program run on. FAIL
      // also leaves the test, so the rows after it do not run.
      FAIL() << "the handler returned";
    } catch (const ProgramEnded& ended) {
      EXPECT_EQ(ended.code, platform::ExitCode::kFailed);
    }
    const std::vector<ShownMessage>& shown = doubles.messages.shown();
    // Fatal, since the checks below index the first message.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, row.caption);
    EXPECT_EQ(shown[0].flags, row.flags);
    EXPECT_EQ(shown[0].text, row.text);
  }
}

// A step of the program whose failure nothing handled: what reaches the user and how the program ends.
struct GuardCase {
  const char* label;
  std::function<void(platform::Services&)> step;
  std::optional<platform::ExitCode> exit;  // none: the step returned and the program runs on
  std::vector<std::wstring> texts;         // every message shown, in order
  int showsOutOfMemory = 0;                // how many message boxes fail for want of memory first
};

void ThrowOutOfMemory(platform::Services&) { throw std::bad_alloc(); }
// Asking for more than max_size makes reserve throw std::length_error without allocating anything.
void ThrowLengthError(platform::Services&) { std::wstring().reserve(std::wstring().max_size() + 1); }
// The number alone is given; the expected text shows that the description "Disk je plný" comes
// with it.
void ThrowRunError(platform::Services&) { throw platform::MakeRunError(61); }
void ThrowLogicError(platform::Services&) { throw std::logic_error("defect"); }
// Ends the program from inside the guarded step: the guard must let this through with the step's
// own exit code and add no message.
void EndsTheProgramItself(platform::Services& services) {
  services.messages.ShowMessage(L"vlastní zpráva", 0, std::nullopt);
  services.program.EndProgram(platform::ExitCode::kLeft);
}
void Returns(platform::Services& services) { services.messages.ShowMessage(L"hotovo", 0, std::nullopt); }

TEST(RunGuarded, ReportsWhatAStepLeftUnhandledInTheGenericMessageAndEnds) {
  const GuardCase cases[] = {
      {"memory running out",
       ThrowOutOfMemory,
       platform::ExitCode::kFailed,
       {L"Vyskytla se chyba: Nedostatek paměti s číslem 7"}},
      {"a string grown past its limit",
       ThrowLengthError,
       platform::ExitCode::kFailed,
       {L"Vyskytla se chyba: Vnitřní chyba programu s číslem 51"}},
      {"a defect reported as a logic error",
       ThrowLogicError,
       platform::ExitCode::kFailed,
       {L"Vyskytla se chyba: Vnitřní chyba programu s číslem 51"}},
      {"a run-time error outside the installation",
       ThrowRunError,
       platform::ExitCode::kFailed,
       {L"Vyskytla se chyba: Disk je plný s číslem 61"}},
      {"a step that ends the program itself", EndsTheProgramItself, platform::ExitCode::kLeft, {L"vlastní zpráva"}},
      {"a step that returns", Returns, std::nullopt, {L"hotovo"}},
      // Memory that has truly run out fails the report too; the fixed text needs none.
      {"memory running out, and again while it is reported",
       ThrowOutOfMemory,
       platform::ExitCode::kFailed,
       {L"Vyskytla se chyba: Nedostatek paměti s číslem 7"},
       1},
      {"a run-time error whose report runs out of memory",
       ThrowRunError,
       platform::ExitCode::kFailed,
       {L"Vyskytla se chyba: Nedostatek paměti s číslem 7"},
       1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.label);
    Doubles doubles;
    doubles.messages.showsOutOfMemory = row.showsOutOfMemory;
    std::optional<platform::ExitCode> exit;
    try {
      app::RunGuarded(doubles.services, [&] { row.step(doubles.services); });
    } catch (const ProgramEnded& ended) {
      exit = ended.code;
    }
    EXPECT_EQ(exit, row.exit);
    std::vector<std::wstring> texts;
    for (const ShownMessage& shown : doubles.messages.shown()) {
      texts.push_back(shown.text);
      EXPECT_EQ(shown.caption, kTitle);
      EXPECT_EQ(shown.flags, 0u);
    }
    EXPECT_EQ(texts, row.texts);
  }
}

}  // namespace
