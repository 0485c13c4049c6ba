#include <gtest/gtest.h>

#include "install/value_text.h"
#include "platform/run_error.h"

namespace {

TEST(WithoutTerminator, DropsOnlyATerminatingNul) {
  struct Case {
    std::wstring value;
    std::wstring expected;
  };
  const Case cases[] = {
      {std::wstring(L"US\0", 3), L"US"},
      {L"US", L"US"},  // stored without its NUL: no letter may be lost
      {std::wstring(1, L'\0'), L""},
      {std::wstring(L"C:\\Host\0\0", 9), std::wstring(L"C:\\Host\0", 8)},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::PrintToString(row.value));
    EXPECT_EQ(install::WithoutTerminator(row.value), row.expected);
  }
}

TEST(WithoutTerminator, ValueWithoutCharactersRaisesInvalidArgument) {
  try {
    install::WithoutTerminator(L"");
    FAIL() << "no error raised";
  } catch (const platform::RunError& error) {
    EXPECT_EQ(error.number, 5);
    EXPECT_FALSE(error.description.empty());
  }
}

}  // namespace
