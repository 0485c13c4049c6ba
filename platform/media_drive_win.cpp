#include "platform/media_drive_win.h"

#include <windows.h>

namespace platform {

DriveType DriveTypeOf(const std::wstring& folder) {
  // The root of the volume: a drive's letter, a network share or a folder that a volume is mounted on.
  std::wstring root(folder.size() + 2, L'\0');
  if (!GetVolumePathNameW(folder.c_str(), root.data(), static_cast<DWORD>(root.size()))) return DriveType::kUnknown;
  return static_cast<DriveType>(GetDriveTypeW(root.c_str()));
}

}  // namespace platform
