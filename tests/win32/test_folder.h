#pragma once

#include <windows.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace win32_testing {

// A fresh folder under the Windows temporary folder, or under the given one, removed with
// everything in it (read-only files included) when the test ends.
class TestFolder {
 public:
  TestFolder();
  explicit TestFolder(const std::wstring& parent);
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::wstring& path() const { return path_; }
  // The path of a name inside the folder.
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

 private:
  std::wstring path_;
};

void MakeFolder(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::string& content);
std::string ReadFileBytes(const std::wstring& path);
DWORD AttributesOf(const std::wstring& path);
// The names of the files and folders directly inside a folder, sorted.
std::vector<std::wstring> NamesIn(const std::wstring& folder);

// One file of a folder as a user could tell it changed: its name as spelled on disk, its bytes, its
// read-only, hidden and system attributes and its last-write time.
struct FileState {
  std::wstring name;
  std::string content;
  DWORD attributes;
  ULONGLONG lastWrite;
  bool operator==(const FileState& other) const {
    return name == other.name && content == other.content && attributes == other.attributes &&
           lastWrite == other.lastWrite;
  }
};
// Every file directly inside a folder, sorted by name.
std::vector<FileState> SnapshotOf(const std::wstring& folder);
void PrintTo(const FileState& state, std::ostream* out);

// What scripts/win32-tests prepares outside Wine, for tests that a Windows program cannot set up
// alone; nothing when run otherwise.
// A drive with little free space (a small tmpfs), such as X:.
std::optional<std::wstring> SmallDrive();
// A host folder whose programs folder may be read but not written (a Unix folder without write
// permission for the user that runs Wine), holding maintexten.dll.
std::optional<std::wstring> UnwritableHost();

}  // namespace win32_testing
