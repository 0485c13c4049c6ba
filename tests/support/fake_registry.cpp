#include "tests/support/fake_registry.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace testing_support {

std::string FakeRegistry::Folded(const std::string& name) {
  std::string folded = name;
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return folded;
}

void FakeRegistry::AddKey(const std::string& key) { keys_[Folded(key)]; }

void FakeRegistry::SetValue(const std::string& key, const std::string& name, std::uint32_t type, std::string bytes) {
  keys_[Folded(key)][Folded(name)] = StoredValue{type, std::move(bytes)};
}

void FakeRegistry::SetString(const std::string& key, const std::string& name, const std::string& text) {
  SetValue(key, name, regedit::kTypeString, text + '\0');
}

void FakeRegistry::SetDword(const std::string& key, const std::string& name, std::uint32_t number) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
  SetValue(key, name, regedit::kTypeDword, bytes);
}

void FakeRegistry::ReportSizeOnce(const std::string& key, const std::string& name, std::uint32_t size) {
  reportedSizes_[Folded(key) + '\n' + Folded(name)] = size;
}

std::int32_t FakeRegistry::OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t, std::uint32_t access,
                                   regedit::KeyHandle* key) {
  accessMasks_.push_back(access);
  if (root != regedit::kLocalMachine) return regedit::kErrorInvalidHandle;
  if (keys_.count(Folded(subKey)) == 0) return regedit::kErrorFileNotFound;
  *key = nextHandle_++;
  open_[*key] = Folded(subKey);
  return regedit::kErrorSuccess;
}

std::int32_t FakeRegistry::QueryValue(regedit::KeyHandle key, const std::string& valueName, std::uint32_t* type,
                                      std::uint8_t* data, std::uint32_t* size) {
  queried_.push_back(key);
  const auto handle = open_.find(key);
  if (handle == open_.end()) return regedit::kErrorInvalidHandle;
  const auto& values = keys_[handle->second];
  const auto found = values.find(Folded(valueName));
  if (found == values.end()) return regedit::kErrorFileNotFound;
  const StoredValue& value = found->second;
  const auto length = static_cast<std::uint32_t>(value.bytes.size());
  *type = value.type;
  if (data == nullptr) {
    const auto reported = reportedSizes_.find(handle->second + '\n' + Folded(valueName));
    *size = length;
    if (reported != reportedSizes_.end()) {
      *size = reported->second;
      reportedSizes_.erase(reported);
    }
    return regedit::kErrorSuccess;
  }
  if (*size < length) {
    *size = length;
    return regedit::kErrorMoreData;
  }
  std::memcpy(data, value.bytes.data(), length);
  *size = length;
  return regedit::kErrorSuccess;
}

std::int32_t FakeRegistry::CloseKey(regedit::KeyHandle key) {
  closed_.push_back(key);
  return open_.erase(key) == 1 ? regedit::kErrorSuccess : regedit::kErrorInvalidHandle;
}

}  // namespace testing_support
