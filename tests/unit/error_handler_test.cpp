#include <gtest/gtest.h>

#include "install/installation.h"
#include "tests/support/cp1250.h"
#include "tests/support/fake_platform.h"

namespace {

using namespace testing_support;

constexpr wchar_t kTitle[] = L"Instalátor";

struct Case {
  std::int32_t number;
  const wchar_t* caption;
  unsigned flags;
  std::wstring text;
};

TEST(HandleInstallError, ShowsTheMessageForTheNumberAndEndsTheProgram) {
  const std::wstring notFound = L"Nebyli nalezeny soubory pro instalaci, instalace bude ukončena";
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
    FakeMessages messages(kTitle);
    FakeProgram program(L"C:\\Setup", kTitle);
    FakeFileSystem files;
    const Cp1250 codePage;
    platform::Services services{messages, program, files, codePage};
    try {
      install::HandleInstallError({row.number, L"Popis"}, L"C:\\Host", services);
      FAIL() << "the handler returned";
    } catch (const ProgramEnded& ended) {
      EXPECT_EQ(ended.code, platform::ExitCode::kFailed);
    }
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, row.caption);
    EXPECT_EQ(messages.shown()[0].flags, row.flags);
    EXPECT_EQ(messages.shown()[0].text, row.text);
  }
}

}  // namespace
