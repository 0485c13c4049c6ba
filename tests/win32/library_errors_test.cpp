// The standard library's misuses, as the executables are linked, still arrive as exceptions that
// the error boundary reports: a std::exception that is not memory running out (internal error),
// and std::bad_alloc for memory.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

struct Misuse {
  const char* name;
  std::function<void()> act;
  bool outOfMemory;
};

TEST(LibraryErrors, MisusesReachTheBoundaryAsExceptionsItReports) {
  const Misuse cases[] = {
      {"substring beyond the end", [] { (void)std::wstring(L"ab").substr(3); }, false},
      {"string beyond its maximum length", [] { std::string text; text.reserve(text.max_size() + 1); }, false},
      {"element beyond the end", [] { (void)std::vector<int>(2).at(2); }, false},
      {"new of a negative length", [] { volatile int length = -1; delete[] new int[length]; }, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    bool reportedAsMemory = false;
    bool reportedAsInternal = false;
    try {
      row.act();
    } catch (const std::bad_alloc&) {
      reportedAsMemory = true;
    } catch (const std::exception&) {
      reportedAsInternal = true;
    }
    EXPECT_EQ(reportedAsMemory, row.outOfMemory);
    EXPECT_EQ(reportedAsInternal, !row.outOfMemory);
  }
}

}  // namespace
