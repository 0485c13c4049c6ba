#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "install/resource_sets.h"
#include "tests/support/narrow.h"

namespace {

using testing_support::Narrow;

// The README tells a release engineer which host update versions each folder of the media serves
// and which libraries it holds; a row that drifted from the code would have the wrong files made
// for a version, or none.
struct ReadmeRow {
  std::string folder;
  std::set<std::string> files;
  std::set<std::string> versions;
};

std::string ReadWhole(const char* path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream row(line.substr(1));
  for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell);
  return cells;
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found.insert((*it)[1]);
  return found;
}

// The rows of the table whose header begins "| folder | files | host update versions".
std::vector<ReadmeRow> ReadmeTable() {
  std::stringstream readme(ReadWhole(README_PATH));
  std::vector<ReadmeRow> rows;
  bool inTable = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("| folder | files | host update versions", 0) == 0) {
      inTable = true;
    } else if (inTable && line.rfind("| `", 0) == 0) {
      const std::vector<std::string> cells = Cells(line);
      if (cells.size() < 3) break;
      ReadmeRow row{*Matches(cells[0], std::regex("`([^`]+)`")).begin(),
                    Matches(cells[1], std::regex("([A-Za-z]+)")), Matches(cells[2], std::regex("`([^`]+)`"))};
      rows.push_back(row);
    } else if (inTable && line.rfind("|", 0) != 0) {
      break;
    }
  }
  return rows;
}

// The libraries that a set's plan reads from its own folder, by name without .dll.
std::set<std::string> LibrariesOf(const install::ResourceSet& set) {
  std::set<std::string> libraries;
  const std::string folder = "\\dll\\" + Narrow(set.folder) + "\\";
  for (const install::CopyStep& step : set.plan) {
    const std::string source = Narrow(step.source);
    if (source.rfind(folder, 0) == 0) libraries.insert(source.substr(folder.size(), source.size() - folder.size() - 4));
  }
  return libraries;
}

TEST(ReadmeSets, TheTableOfFoldersIsTheCodes) {
  const std::vector<ReadmeRow> rows = ReadmeTable();
  ASSERT_FALSE(rows.empty()) << "no table of folders in " << README_PATH;
  std::set<std::string> folders;
  std::set<std::string> listedVersions;
  for (const ReadmeRow& row : rows) {
    SCOPED_TRACE("README row " + row.folder);
    folders.insert(row.folder);
    for (const std::string& version : row.versions) {
      listedVersions.insert(version);
      const install::ResourceSet* set = install::SetForUpdateVersion(std::wstring(version.begin(), version.end()));
      ASSERT_NE(set, nullptr) << version << " is served by no set";
      EXPECT_EQ(Narrow(set->folder), row.folder) << version;
    }
    for (const install::ResourceSet* set : install::AllSets()) {
      if (Narrow(set->folder) == row.folder) {
        EXPECT_EQ(LibrariesOf(*set), row.files);
      }
    }
  }
  EXPECT_EQ(rows.front().folder, Narrow(install::TrialSet().folder)) << "the trial's row comes first";
  EXPECT_TRUE(rows.front().versions.empty()) << "the trial set is chosen by edition, not by update version";
  std::set<std::string> setFolders;
  for (const install::ResourceSet* set : install::AllSets()) setFolders.insert(Narrow(set->folder));
  EXPECT_EQ(folders, setFolders);
  // Every update version of the code's table, so that none is missing from the README.
  const std::set<std::string> codeVersions =
      Matches(ReadWhole(RESOURCE_SETS_SOURCE), std::regex("\\{L\"([^\"]+)\", &k\\w+\\}"));
  EXPECT_FALSE(codeVersions.empty()) << RESOURCE_SETS_SOURCE;
  EXPECT_EQ(listedVersions, codeVersions);
}

}  // namespace
