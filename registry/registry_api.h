#pragma once

#include <cstdint>
#include <string>

namespace regedit {

// A key handle as the registry functions see it; 0 means that no key is open.
using KeyHandle = std::uintptr_t;
constexpr KeyHandle kNoKey = 0;

// The handle value of the predefined root key HKEY_LOCAL_MACHINE.
constexpr std::uint32_t kLocalMachine = 0x80000002u;

constexpr std::uint32_t kTypeString = 1;        // REG_SZ
constexpr std::uint32_t kTypeExpandString = 2;  // REG_EXPAND_SZ
constexpr std::uint32_t kTypeBinary = 3;        // REG_BINARY
constexpr std::uint32_t kTypeDword = 4;         // REG_DWORD
constexpr std::uint32_t kTypeMultiString = 7;   // REG_MULTI_SZ

// Read access only (KEY_READ): the reader never writes, so it must not ask for write rights.
constexpr std::uint32_t kKeyRead = 0x20019u;
// KEY_WOW64_32KEY: the 32-bit view of the registry. The host is a 32-bit program, and on 64-bit
// Windows its values live in that view (under Wow6432Node). A 32-bit reader sees that view anyway
// and 32-bit Windows ignores the flag, so every build of the installer reads what the host wrote.
constexpr std::uint32_t kKeyWow64View32 = 0x0200u;
// What the reader asks for when it opens a key of the host.
constexpr std::uint32_t kHostKeyAccess = kKeyRead | kKeyWow64View32;

constexpr std::int32_t kErrorSuccess = 0;
constexpr std::int32_t kErrorFileNotFound = 2;
constexpr std::int32_t kErrorInvalidHandle = 6;
constexpr std::int32_t kErrorMoreData = 234;

// The three registry functions of advapi32 in their ANSI forms, as the reader calls them.
// Names are already in the ANSI code page; results are Win32 error codes.
class RegistryApi {
 public:
  virtual ~RegistryApi() = default;
  // RegOpenKeyExA. On failure *key is left as it was.
  virtual std::int32_t OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options,
                               std::uint32_t access, KeyHandle* key) = 0;
  // RegQueryValueExA. With data null it reports type and size only; with data it copies at most
  // *size bytes and sets *size to the bytes written (or, for ERROR_MORE_DATA, the bytes needed).
  virtual std::int32_t QueryValue(KeyHandle key, const std::string& valueName, std::uint32_t* type, std::uint8_t* data,
                                  std::uint32_t* size) = 0;
  // RegCloseKey.
  virtual std::int32_t CloseKey(KeyHandle key) = 0;
};

}  // namespace regedit
