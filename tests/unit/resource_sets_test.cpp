#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "install/resource_sets.h"

namespace {

// A path of a copy plan, \dll\810\MainTextEN.dll, as the media's list names it: 810/MainTextEN.dll.
std::string AsMediaPath(const wchar_t* source) {
  std::wstring path(source);
  const std::wstring root = L"\\dll\\";
  if (path.compare(0, root.size(), root) != 0) return "<not under dll>" + std::string(path.begin(), path.end());
  path.erase(0, root.size());
  std::string media;
  for (const wchar_t c : path) media += c == L'\\' ? '/' : static_cast<char>(c);
  return media;
}

// The release scripts make, check and list the media from install/media_files.txt; a file that a
// plan reads but the media lack would fail every installation of its version half-way, and a file
// that no plan reads is shipped for nothing.
TEST(ResourceSets, PlansReadExactlyTheFilesThatTheMediaCarry) {
  std::set<std::string> read;
  for (const install::ResourceSet* set : install::AllSets()) {
    for (const install::CopyStep& step : set->plan) read.insert(AsMediaPath(step.source));
  }
  std::ifstream list(MEDIA_FILES_LIST);
  ASSERT_TRUE(list) << MEDIA_FILES_LIST;
  std::set<std::string> carried;
  for (std::string line; std::getline(list, line);) carried.insert(line);
  EXPECT_EQ(read, carried);
}

}  // namespace
