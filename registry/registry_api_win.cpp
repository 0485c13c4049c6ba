#include "registry/registry_api_win.h"

#include <windows.h>

namespace regedit {
namespace {

// A predefined root key is a 32-bit value sign-extended into a handle, as the Windows headers do.
HKEY RootHandle(std::uint32_t root) { return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(root))); }

HKEY Handle(KeyHandle key) { return reinterpret_cast<HKEY>(key); }

}  // namespace

std::int32_t Win32Registry::OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options,
                                    std::uint32_t access, KeyHandle* key) {
  HKEY opened = nullptr;
  const LONG result = RegOpenKeyExA(RootHandle(root), subKey.c_str(), options, access, &opened);
  if (result == ERROR_SUCCESS) *key = reinterpret_cast<KeyHandle>(opened);
  return result;
}

std::int32_t Win32Registry::QueryValue(KeyHandle key, const std::string& valueName, std::uint32_t* type,
                                       std::uint8_t* data, std::uint32_t* size) {
  DWORD valueType = 0;
  DWORD valueSize = *size;
  const LONG result = RegQueryValueExA(Handle(key), valueName.c_str(), nullptr, &valueType, data, &valueSize);
  *type = valueType;
  *size = valueSize;
  return result;
}

std::int32_t Win32Registry::CloseKey(KeyHandle key) { return RegCloseKey(Handle(key)); }

}  // namespace regedit
