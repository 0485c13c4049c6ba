// The standard library's misuses, as the executables are linked, arrive as the installer's own small
// exception (platform/library_errors_win.cpp), which the error boundary reports as an internal error;
// running out of memory stays std::bad_alloc. The library's own throwers would throw std::logic_error
// and its kin with their own texts, and bring their string code along: each misuse row fails then.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

enum class Report { kOurMisuse, kOutOfMemory };

struct Misuse {
  const char* name;
  std::function<void()> act;
  Report report;
};

// What the installer's replacement says; the library's throwers say what went wrong where.
constexpr char kOurMisuseText[] = "standard library misuse";

TEST(LibraryErrors, MisusesArriveAsOurOwnExceptionAndMemoryAsBadAlloc) {
  const Misuse cases[] = {
      {"substring beyond the end", [] { (void)std::wstring(L"ab").substr(3); }, Report::kOurMisuse},
      {"string beyond its maximum length",
       [] {
         std::string text;
         text.reserve(text.max_size() + 1);
       },
       Report::kOurMisuse},
      {"element beyond the end", [] { (void)std::vector<int>(2).at(2); }, Report::kOurMisuse},
      {"new of a negative length",
       [] {
         volatile int length = -1;
         delete[] new int[length];
       },
       Report::kOutOfMemory},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    try {
      row.act();
      ADD_FAILURE() << "nothing was thrown";
    } catch (const std::bad_alloc&) {
      EXPECT_EQ(row.report, Report::kOutOfMemory);
    } catch (const std::exception& error) {
      EXPECT_EQ(row.report, Report::kOurMisuse);
      EXPECT_EQ(dynamic_cast<const std::logic_error*>(&error), nullptr)
          << "the library's own thrower: " << error.what();
      EXPECT_STREQ(error.what(), kOurMisuseText);
    }
  }
}

}  // namespace
