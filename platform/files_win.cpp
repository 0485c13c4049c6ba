#include "platform/files_win.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "platform/handles_win.h"
#include "platform/run_error_win.h"

namespace platform {
namespace {

constexpr DWORD kCopyChunkBytes = 64 * 1024;
constexpr wchar_t kTemporaryPrefix[] = L"cs";

[[noreturn]] void ThrowWin32Error(DWORD code) { throw RunErrorFromWin32(code); }
[[noreturn]] void ThrowLastError() { ThrowWin32Error(GetLastError()); }

// A file that is deleted when it goes out of scope, unless it was moved into place first: no
// failure of a copy, a full disk included, leaves a temporary file in the host's folder.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::wstring path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!path_.empty()) DeleteFileW(path_.c_str());
  }
  TemporaryFile(TemporaryFile&& other) noexcept : path_(std::exchange(other.path_, std::wstring())) {}
  TemporaryFile& operator=(TemporaryFile&& other) noexcept {
    std::swap(path_, other.path_);
    return *this;
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::wstring& path() const { return path_; }
  // The file now lives under another name; nothing is left to delete.
  void MovedAway() { path_.clear(); }

 private:
  std::wstring path_;
};

std::wstring FolderOf(const std::wstring& path) {
  const auto slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

FileHandle OpenSource(const std::wstring& source) {
  FileHandle file(CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (file) return file;
  const DWORD error = GetLastError();
  // A missing folder on the media is a missing installation file too, not a missing target folder.
  ThrowWin32Error(error == ERROR_PATH_NOT_FOUND ? ERROR_FILE_NOT_FOUND : error);
}

// An empty file with a unique name in the target's folder, so that the finished copy can be
// renamed over the target on the same volume. GetTempFileNameW reports a missing folder as
// "the directory name is invalid" (267), which for the target means its folder was not found.
TemporaryFile CreateTemporaryBeside(const std::wstring& target) {
  std::vector<wchar_t> name(MAX_PATH);
  if (GetTempFileNameW(FolderOf(target).c_str(), kTemporaryPrefix, 0, name.data()) == 0) {
    const DWORD error = GetLastError();
    ThrowWin32Error(error == ERROR_DIRECTORY ? ERROR_PATH_NOT_FOUND : error);
  }
  return TemporaryFile(name.data());
}

void WriteWhole(HANDLE file, const char* data, DWORD length) {
  DWORD written = 0;
  if (!WriteFile(file, data, length, &written, nullptr)) ThrowLastError();
  if (written != length) ThrowWin32Error(ERROR_DISK_FULL);
}

// Copies the source's content into the temporary file and makes sure it reached the disk before
// the rename publishes it. The temporary file was made by this process: its attributes are
// normal, whatever the source's (a CD's files are read-only).
void CopyContent(const FileHandle& source, const std::wstring& temporary) {
  FileHandle copy(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!copy) ThrowLastError();
  std::vector<char> chunk(kCopyChunkBytes);
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(source.get(), chunk.data(), kCopyChunkBytes, &read, nullptr)) ThrowLastError();
    if (read == 0) break;
    WriteWhole(copy.get(), chunk.data(), read);
  }
  if (!FlushFileBuffers(copy.get())) ThrowLastError();
}

// The rename that replaces the target reports 5 (access denied) alike for a read-only target, a
// target that another program holds open and, on Wine, one that is mapped into memory; on Wine it
// even replaces a read-only target without complaint. So before renaming, ask the target itself:
// - the read-only attribute: access denied (75), whatever the file system's own permissions say;
// - an open for reading, writing and deleting that shares nothing: a sharing violation (70) when
//   another program has it open, and, on Windows and Wine alike, when it is loaded as a program's
//   module (an image may not be opened for writing); access denied (75) when the account may not
//   change it.
void EnsureReplaceable(const std::wstring& target) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return;
    ThrowLastError();
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) ThrowWin32Error(ERROR_ACCESS_DENIED);
  const FileHandle probe(
      CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!probe) ThrowLastError();
}

// Once the probe found the target writable and held by nobody, a rename that is still refused
// with access denied means a mapping of the file: a data mapping whose view outlives the handle
// it was made from does not show as a sharing violation (seen on Wine), yet its file may not be
// replaced. That is a running program holding the target: 70.
void MoveOver(TemporaryFile& temporary, const std::wstring& target) {
  if (MoveFileExW(temporary.path().c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    temporary.MovedAway();
    return;
  }
  const DWORD error = GetLastError();
  ThrowWin32Error(error == ERROR_ACCESS_DENIED ? ERROR_USER_MAPPED_FILE : error);
}

}  // namespace

// The copy goes into a temporary file beside the target, which then is renamed over the target in
// one step: the target is either the old file or the complete new one, never half-written.
void Win32FileSystem::CopyFileOver(const std::wstring& source, const std::wstring& target) {
  const FileHandle from = OpenSource(source);
  TemporaryFile temporary = CreateTemporaryBeside(target);
  CopyContent(from, temporary.path());
  EnsureReplaceable(target);
  MoveOver(temporary, target);
}

void Win32FileSystem::SetAttributesNormal(const std::wstring& path) {
  if (!SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL)) ThrowLastError();
}

}  // namespace platform
