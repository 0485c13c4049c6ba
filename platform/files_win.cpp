#include "platform/files_win.h"

#include <windows.h>

#include "platform/run_error_win.h"

namespace platform {

void Win32FileSystem::CopyFileOver(const std::wstring& source, const std::wstring& target) {
  if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) throw RunErrorFromWin32(GetLastError());
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

void Win32FileSystem::SetAttributesNormal(const std::wstring& path) {
  if (!SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL)) throw RunErrorFromWin32(GetLastError());
}

}  // namespace platform
