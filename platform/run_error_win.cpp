#include "platform/run_error_win.h"

#include <windows.h>

#include <array>

#include "platform/handles_win.h"

namespace platform {
namespace {

struct Win32Mapping {
  std::uint32_t win32Code;
  std::int32_t number;
};

// Codes that MinGW's headers do not name.
constexpr std::uint32_t kErrorNoSuchDevice = 433;
constexpr std::uint32_t kErrorDeviceHardwareError = 483;

// A bad disc or a pulled drive gives one of two numbers, by what the user can do about it: 57, a device
// I/O error, where the medium is there and the device failed to read it (a scratched disc, a dying USB
// stick, a hardware fault: another copy of the media is the remedy), and 71, disk not ready, where the
// drive holds no medium that it can read now (taken out, unplugged, changed or not recognised: putting
// it back is the remedy), as ERROR_NOT_READY itself says.
constexpr std::array<Win32Mapping, 44> kWin32Mappings{{
    {ERROR_FILE_NOT_FOUND, error_number::kFileNotFound},
    {ERROR_PATH_NOT_FOUND, error_number::kPathNotFound},
    {ERROR_INVALID_DRIVE, error_number::kPathNotFound},
    {ERROR_SHARING_VIOLATION, error_number::kFileInUse},
    {ERROR_LOCK_VIOLATION, error_number::kFileInUse},
    {ERROR_USER_MAPPED_FILE, error_number::kFileInUse},
    {ERROR_ACCESS_DENIED, error_number::kAccessError},
    {ERROR_WRITE_PROTECT, error_number::kAccessError},
    {ERROR_HANDLE_DISK_FULL, error_number::kDiskFull},
    {ERROR_DISK_FULL, error_number::kDiskFull},
    {ERROR_NOT_READY, error_number::kDiskNotReady},
    {ERROR_INVALID_NAME, error_number::kBadFileName},
    {ERROR_FILENAME_EXCED_RANGE, error_number::kBadFileName},
    {ERROR_CRC, error_number::kDeviceIo},
    {ERROR_WRITE_FAULT, error_number::kDeviceIo},
    {ERROR_READ_FAULT, error_number::kDeviceIo},
    {ERROR_GEN_FAILURE, error_number::kDeviceIo},
    {ERROR_IO_DEVICE, error_number::kDeviceIo},
    {ERROR_SECTOR_NOT_FOUND, error_number::kDeviceIo},
    {ERROR_SEEK, error_number::kDeviceIo},
    {ERROR_BAD_COMMAND, error_number::kDeviceIo},
    {ERROR_BAD_LENGTH, error_number::kDeviceIo},
    {ERROR_NOT_DOS_DISK, error_number::kDeviceIo},
    {ERROR_DISK_OPERATION_FAILED, error_number::kDeviceIo},
    {ERROR_DISK_RECALIBRATE_FAILED, error_number::kDeviceIo},
    {ERROR_DISK_RESET_FAILED, error_number::kDeviceIo},
    {ERROR_FILE_CORRUPT, error_number::kDeviceIo},
    {ERROR_DISK_CORRUPT, error_number::kDeviceIo},
    {kErrorDeviceHardwareError, error_number::kDeviceIo},
    {ERROR_BAD_UNIT, error_number::kDiskNotReady},
    {ERROR_WRONG_DISK, error_number::kDiskNotReady},
    {ERROR_DEV_NOT_EXIST, error_number::kDiskNotReady},
    {ERROR_UNRECOGNIZED_VOLUME, error_number::kDiskNotReady},
    {ERROR_FILE_INVALID, error_number::kDiskNotReady},
    {ERROR_MEDIA_CHANGED, error_number::kDiskNotReady},
    {ERROR_NO_MEDIA_IN_DRIVE, error_number::kDiskNotReady},
    {ERROR_DEVICE_NOT_CONNECTED, error_number::kDiskNotReady},
    {ERROR_DEVICE_REMOVED, error_number::kDiskNotReady},
    {ERROR_UNRECOGNIZED_MEDIA, error_number::kDiskNotReady},
    {kErrorNoSuchDevice, error_number::kDiskNotReady},
    {ERROR_NOT_ENOUGH_MEMORY, error_number::kOutOfMemory},
    {ERROR_OUTOFMEMORY, error_number::kOutOfMemory},
    // What a window that cannot be made reports once the process's window handles or the system's
    // resources for windows have run out: memory of another kind, for the user.
    {ERROR_NO_MORE_USER_HANDLES, error_number::kOutOfMemory},
    {ERROR_NO_SYSTEM_RESOURCES, error_number::kOutOfMemory},
}};

// The system's text for the code, without the line break that FormatMessage appends.
std::wstring SystemMessage(std::uint32_t code) {
  wchar_t* allocated = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&allocated), 0, nullptr);
  const LocalMemory text(allocated);
  std::wstring message(text.get() != nullptr ? text.get() : L"", length);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  return message;
}

// Refusals that share a number with others but that a supporter must be able to tell apart, with
// a Czech description of their own: the system may have no text for them (Wine has none).
struct DescribedWin32Error {
  std::uint32_t win32Code;
  std::int32_t number;
  const wchar_t* description;
};

constexpr std::array<DescribedWin32Error, 1> kDescribedWin32Errors{{
    {ERROR_DELETE_PENDING, error_number::kAccessError, L"Soubor čeká na smazání"},
}};

}  // namespace

RunError RunErrorFromWin32(std::uint32_t code) {
  for (const auto& mapping : kWin32Mappings) {
    if (mapping.win32Code == code) return MakeRunError(mapping.number);
  }
  for (const auto& described : kDescribedWin32Errors) {
    // A pending delete (303) thus keeps number 75, yet reads differently from a plain access
    // denial (5).
    if (described.win32Code == code) return RunError{described.number, described.description};
  }
  std::wstring description = SystemMessage(code);
  // The user is never shown an empty reason: the standard text of 75 fills in.
  if (description.empty()) description = DescribeRunError(error_number::kAccessError);
  return RunError{error_number::kAccessError, description};
}

}  // namespace platform
