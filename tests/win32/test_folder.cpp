/*
 * Gives the Win32 tests real folders and files to work on. A TestFolder makes a uniquely named
 * folder on construction and removes it with its contents on destruction. The free functions
 * write, read and list files inside it, and SnapshotOf combines them into a sorted state that can
 * be compared before and after an operation. Failures in setting up throw, while the reading
 * functions report a missing file or folder through their results.
 */
#include "tests/win32/test_folder.h"

#include <algorithm>
#include <stdexcept>

#include "platform/handles_win.h"

namespace win32_testing {
namespace {

std::wstring TemporaryFolder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  return temp;
}

// The process id keeps parallel test programs apart and the counter keeps folders within one
// program apart: process 1234 first gets C:\Temp\w32t-1234-1. A drive root already ends in a
// backslash and gets no second one. The parent must not be empty.
std::wstring UniqueFolderPath(const std::wstring& parent) {
  static unsigned counter = 0;
  const std::wstring separator = parent.back() == L'\\' ? L"" : L"\\";
  return parent + separator + L"w32t-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
}

void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  const platform::FindHandle search(FindFirstFileW((path + L"\\*").c_str(), &entry));
  if (search) {
    do {
      const std::wstring name = entry.cFileName;
      // Following these two entries would recurse without end or climb out of the tree.
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      // A read-only file cannot be deleted, so its attributes are reset first. The directory test
      // below uses the attributes found before this.
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveTree(child);
      } else {
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search.get(), &entry));
  }
  // Comes last, since only an empty directory can be removed.
  RemoveDirectoryW(path.c_str());
}

std::optional<std::wstring> EnvironmentValue(const wchar_t* name) {
  wchar_t value[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
  // Zero means unset or empty. A value that does not fit returns the size it needs, NUL included:
  // 259 characters fit and return 259, while 260 return 261.
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  return std::wstring(value, length);
}

}  // namespace

TestFolder::TestFolder() : TestFolder(TemporaryFolder()) {}

// If the folder already exists, MakeFolder throws and the destructor does not run, so that
// folder's contents stay untouched.
TestFolder::TestFolder(const std::wstring& parent) : path_(UniqueFolderPath(parent)) { MakeFolder(path_); }

TestFolder::~TestFolder() { RemoveTree(path_); }

void MakeFolder(const std::wstring& path) {
  if (!CreateDirectoryW(path.c_str(), nullptr)) throw std::runtime_error("cannot create a test folder");
}

void WriteFileBytes(const std::wstring& path, const std::string& content) {
  platform::FileHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (!file || !WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr) ||
      written != content.size()) {
    throw std::runtime_error("cannot write a test file");
  }
}

std::string ReadFileBytes(const std::wstring& path) {
  // Full sharing lets a test read a file that is still open elsewhere, if that opener shares
  // reading.
  platform::FileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
  if (!file) return "<cannot open>";
  std::string content;
  char chunk[4096];
  DWORD read = 0;
  while (ReadFile(file.get(), chunk, sizeof chunk, &read, nullptr) && read > 0) content.append(chunk, read);
  return content;
}

DWORD AttributesOf(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

std::vector<std::wstring> NamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  const platform::FindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &entry));
  if (!search) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search.get(), &entry));
  // The order of a directory search depends on the file system; sorting makes lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<FileState> SnapshotOf(const std::wstring& folder) {
  std::vector<FileState> states;
  for (const std::wstring& name : NamesIn(folder)) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW((folder + L"\\" + name).c_str(), GetFileExInfoStandard, &data)) continue;
    const ULONGLONG lastWrite =
        (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // Other bits, such as the archive bit, are masked out: 0x21 becomes 0x01.
    const DWORD visible = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    // A subfolder cannot be opened this way, so its content is the "<cannot open>" text.
    states.push_back({name, ReadFileBytes(folder + L"\\" + name), data.dwFileAttributes & visible, lastWrite});
  }
  return states;
}

// GoogleTest finds this function by the argument's namespace and uses it to print states that
// differ.
void PrintTo(const FileState& state, std::ostream* out) {
  *out << std::string(state.name.begin(), state.name.end()) << " \"" << state.content << "\" attributes "
       << state.attributes << " written " << state.lastWrite;
}

std::optional<std::wstring> SmallDrive() { return EnvironmentValue(L"WIN32_TESTS_SMALL_DRIVE"); }

std::optional<std::wstring> UnwritableHost() { return EnvironmentValue(L"WIN32_TESTS_UNWRITABLE_HOST"); }

}  // namespace win32_testing
