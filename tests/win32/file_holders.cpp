#include "tests/win32/file_holders.h"

#include <gtest/gtest.h>

#include <utility>

namespace win32_testing {

FileHolder OpenWithSharing(const std::wstring& path, DWORD share) {
  FileHolder holder;
  holder.file =
      platform::FileHandle(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(static_cast<bool>(holder.file));
  return holder;
}

FileHolder MapIntoMemory(const std::wstring& path, DWORD protection) {
  const DWORD access = protection == PAGE_READWRITE ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  const platform::FileHandle file(CreateFileW(path.c_str(), access,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
  FileHolder holder;
  holder.mapping = platform::KernelObject(CreateFileMappingW(file.get(), nullptr, protection, 0, 0, nullptr));
  const DWORD viewAccess = protection == PAGE_READWRITE ? FILE_MAP_WRITE : FILE_MAP_READ;
  holder.view = std::make_unique<MappedView>(MapViewOfFile(holder.mapping.get(), viewAccess, 0, 0, 0));
  EXPECT_TRUE(static_cast<bool>(holder.mapping));
  return holder;
}

LetGoLater::LetGoLater(FileHolder holder, DWORD delayMs)
    : holder_(std::move(holder)),
      delayMs_(delayMs),
      thread_(CreateThread(nullptr, 0, &LetGoLater::LetGo, this, 0, nullptr)) {}

LetGoLater::~LetGoLater() {
  if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
}

DWORD WINAPI LetGoLater::LetGo(void* self) {
  auto* later = static_cast<LetGoLater*>(self);
  Sleep(later->delayMs_);
  later->holder_ = FileHolder();
  return 0;
}

namespace {

// Tries the probe every millisecond until it succeeds, for up to five seconds: a file that the code
// under test is about to make appears well within that time, or the test has nothing to wait for.
template <typename Probe>
bool PollForNewFile(Probe probe) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 5000) {
    if (probe()) return true;
    Sleep(1);
  }
  return false;
}

}  // namespace

ScannerOfNewFiles::ScannerOfNewFiles(std::wstring pattern, DWORD holdMs)
    : pattern_(std::move(pattern)),
      holdMs_(holdMs),
      thread_(CreateThread(nullptr, 0, &ScannerOfNewFiles::Scan, this, 0, nullptr)) {}

ScannerOfNewFiles::~ScannerOfNewFiles() {
  if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
}

std::wstring FirstMatch(const std::wstring& pattern) {
  WIN32_FIND_DATAW entry;
  const platform::FindHandle found(FindFirstFileW(pattern.c_str(), &entry));
  if (!found) return std::wstring();
  return pattern.substr(0, pattern.find_last_of(L'\\') + 1) + entry.cFileName;
}

platform::FileHandle ScannerOfNewFiles::OpenFirstMatch() const {
  const std::wstring path = FirstMatch(pattern_);
  if (path.empty()) return platform::FileHandle();
  return platform::FileHandle(CreateFileW(path.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
}

DWORD WINAPI ScannerOfNewFiles::Scan(void* self) {
  auto* scanner = static_cast<ScannerOfNewFiles*>(self);
  platform::FileHandle file;
  if (!PollForNewFile([&] { return static_cast<bool>(file = scanner->OpenFirstMatch()); })) return 0;
  scanner->held_ = true;
  Sleep(scanner->holdMs_);
  return 0;
}

RivalOfNewFile::RivalOfNewFile(std::wstring pattern, DWORD delayMs, Attempt attempt)
    : pattern_(std::move(pattern)),
      delayMs_(delayMs),
      attempt_(std::move(attempt)),
      thread_(CreateThread(nullptr, 0, &RivalOfNewFile::Act, this, 0, nullptr)) {}

RivalOfNewFile::~RivalOfNewFile() {
  if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
}

DWORD WINAPI RivalOfNewFile::Act(void* self) {
  auto* rival = static_cast<RivalOfNewFile*>(self);
  std::wstring path;
  if (!PollForNewFile([&] { return !(path = FirstMatch(rival->pattern_)).empty(); })) return 0;
  rival->found_ = true;
  Sleep(rival->delayMs_);
  rival->succeeded_ = rival->attempt_(path);
  return 0;
}

}  // namespace win32_testing
