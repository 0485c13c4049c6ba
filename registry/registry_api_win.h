#pragma once

#include "registry/registry_api.h"

namespace regedit {

// The real registry: advapi32's ANSI functions.
class Win32Registry : public RegistryApi {
 public:
  std::int32_t OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options, std::uint32_t access,
                       KeyHandle* key) override;
  std::int32_t QueryValue(KeyHandle key, const std::string& valueName, std::uint32_t* type, std::uint8_t* data,
                          std::uint32_t* size) override;
  std::int32_t CloseKey(KeyHandle key) override;
};

}  // namespace regedit
