#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A run-time error: the number by which the installation tells failures apart, and a Czech
// description for the user. File operations throw it; the installation's handler turns it into
// a message.
struct RunError {
  std::int32_t number;
  std::wstring description;
};

// The run-time error numbers that the installer raises or tells apart.
namespace error_number {
constexpr std::int32_t kDamagedFile = 23;  // as Windows numbers a CD sector that cannot be read
constexpr std::int32_t kInvalidArgument = 5;
constexpr std::int32_t kOutOfMemory = 7;
constexpr std::int32_t kFileNotFoundAlias = 50;
constexpr std::int32_t kInternalError = 51;
constexpr std::int32_t kBadFileName = 52;
constexpr std::int32_t kFileNotFound = 53;
constexpr std::int32_t kDeviceIo = 57;
constexpr std::int32_t kDiskFull = 61;
constexpr std::int32_t kFileInUse = 70;
constexpr std::int32_t kDiskNotReady = 71;
constexpr std::int32_t kAccessError = 75;
constexpr std::int32_t kPathNotFound = 76;
}  // namespace error_number

// The Czech description that goes with one of the numbers above.
std::wstring DescribeRunError(std::int32_t number);

// Builds the error with its standard description.
RunError MakeRunError(std::int32_t number);

// A file of the installation media whose content is not what the release vouches for, or that
// the release does not name at all: it is never installed.
RunError DamagedSourceError(const std::wstring& source);

}  // namespace platform
