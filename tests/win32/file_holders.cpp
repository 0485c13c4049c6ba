#include "tests/win32/file_holders.h"

#include <gtest/gtest.h>

#include <utility>

namespace win32_testing {

FileHolder OpenWithSharing(const std::wstring& path, DWORD share) {
  FileHolder holder;
  holder.file = platform::FileHandle(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(static_cast<bool>(holder.file));
  return holder;
}

FileHolder MapIntoMemory(const std::wstring& path, DWORD protection) {
  const DWORD access = protection == PAGE_READWRITE ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  const platform::FileHandle file(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                              nullptr, OPEN_EXISTING, 0, nullptr));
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

}  // namespace win32_testing
