#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "registry/registry_api.h"

namespace testing_support {

// An in-memory registry that answers like advapi32's ANSI functions: a size query without a
// buffer, ERROR_MORE_DATA for a short buffer, ERROR_FILE_NOT_FOUND for a missing key or value,
// ERROR_INVALID_HANDLE for handle 0. Names are compared without regard to case, as Windows does.
class FakeRegistry : public regedit::RegistryApi {
 public:
  struct StoredValue {
    std::uint32_t type;
    std::string bytes;  // as RegQueryValueExA hands them out (strings in the ANSI code page)
  };

  void SetValue(const std::string& key, const std::string& name, std::uint32_t type, std::string bytes);
  // A REG_SZ value stored the usual way, with its terminating NUL.
  void SetString(const std::string& key, const std::string& name, const std::string& text);
  void SetDword(const std::string& key, const std::string& name, std::uint32_t number);
  void AddKey(const std::string& key);
  // The value's size that the first query reports; the second query then sees the real data.
  void ReportSizeOnce(const std::string& key, const std::string& name, std::uint32_t size);

  std::int32_t OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options, std::uint32_t access,
                       regedit::KeyHandle* key) override;
  std::int32_t QueryValue(regedit::KeyHandle key, const std::string& valueName, std::uint32_t* type, std::uint8_t* data,
                          std::uint32_t* size) override;
  std::int32_t CloseKey(regedit::KeyHandle key) override;

  std::size_t openHandles() const { return open_.size(); }
  const std::vector<std::uint32_t>& accessMasks() const { return accessMasks_; }
  const std::vector<regedit::KeyHandle>& closedHandles() const { return closed_; }
  const std::vector<regedit::KeyHandle>& queriedHandles() const { return queried_; }

 private:
  static std::string Folded(const std::string& name);
  std::map<std::string, std::map<std::string, StoredValue>> keys_;
  std::map<std::string, std::uint32_t> reportedSizes_;
  std::map<regedit::KeyHandle, std::string> open_;
  regedit::KeyHandle nextHandle_ = 0x100;
  std::vector<std::uint32_t> accessMasks_;
  std::vector<regedit::KeyHandle> closed_;
  std::vector<regedit::KeyHandle> queried_;
};

}  // namespace testing_support
