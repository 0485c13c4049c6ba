#include "registry/regedit.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/decimal.h"

namespace regedit {
namespace {

constexpr std::int32_t kTypeNotRead = -1;
constexpr std::uint32_t kDwordBytes = 4;
// The host's values are short names and paths. A larger size than this is treated like memory
// running out while the buffer is made: the value stays empty instead of the reader committing
// up to 4 GiB for one string.
constexpr std::uint32_t kLargestStringBytes = 1u << 20;

// Owns a key handle from its open to its close. The close is made in every case, on the null
// handle too, mirroring the open that may have failed.
class OpenedKey {
 public:
  OpenedKey(RegistryApi& registry, std::uint32_t root, const std::string& subKey) : registry_(registry) {
    registry_.OpenKey(root, subKey, 0, kHostKeyAccess, &handle_);
  }
  ~OpenedKey() { registry_.CloseKey(handle_); }
  OpenedKey(const OpenedKey&) = delete;
  OpenedKey& operator=(const OpenedKey&) = delete;

  KeyHandle handle() const { return handle_; }

 private:
  RegistryApi& registry_;
  KeyHandle handle_ = kNoKey;
};

std::int32_t ReadString(RegistryApi& registry, const platform::AnsiCodePage& codePage, KeyHandle key,
                        const std::string& name, std::uint32_t size, RegValue& value) {
  if (size > kLargestStringBytes) return kErrorSuccess;
  // One spare byte keeps the pointer valid for a value without data bytes; the query is told the
  // exact size, so it never writes into the spare byte.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size) + 1, 0);
  std::uint32_t type = 0;
  std::uint32_t written = size;
  const std::int32_t result = registry.QueryValue(key, name, &type, buffer.data(), &written);
  if (result != kErrorSuccess) {
    value = RegValue();
    return result;
  }
  const std::size_t length = std::min<std::size_t>(written, size);
  value = RegValue::Text(codePage.FromAnsi(std::string(buffer.begin(), buffer.begin() + length)));
  return result;
}

std::int32_t ReadDword(RegistryApi& registry, KeyHandle key, const std::string& name, std::uint32_t size,
                       RegValue& value) {
  // Never more than the four bytes of the number: longer data fails with ERROR_MORE_DATA and
  // leaves the value empty; shorter data fills the low-order bytes.
  std::array<std::uint8_t, kDwordBytes> bytes{};
  std::uint32_t type = 0;
  std::uint32_t written = std::min(size, kDwordBytes);
  const std::int32_t result = registry.QueryValue(key, name, &type, bytes.data(), &written);
  if (result == kErrorSuccess) {
    const std::uint32_t number =
        bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    value = RegValue::Number(static_cast<std::int32_t>(number));
  }
  return result;
}

}  // namespace

std::wstring RegValue::AsText() const {
  if (const auto* text = std::get_if<std::wstring>(&data_)) return *text;
  if (const auto* number = std::get_if<std::int32_t>(&data_)) return platform::DecimalText(*number);
  return std::wstring();
}

RegValue ReadValue(RegistryApi& registry, const platform::AnsiCodePage& codePage, std::uint32_t root,
                   const std::wstring& subKey, const std::wstring& valueName) {
  const OpenedKey key(registry, root, codePage.ToAnsi(subKey));
  RegValue value;
  ReadValueData(registry, codePage, key.handle(), valueName, value);
  return value;
}

std::int32_t ReadValueData(RegistryApi& registry, const platform::AnsiCodePage& codePage, KeyHandle key,
                           std::wstring valueName, RegValue& value) {
  std::int32_t result = 0;
  // Every failure, an allocation for a huge size included, ends the read with the code held so far
  // and the value as it stands: a registry condition must never reach the caller as an error.
  try {
    const std::string name = codePage.ToAnsi(valueName);
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    result = registry.QueryValue(key, name, &type, nullptr, &size);
    if (result != kErrorSuccess) return result;
    switch (type) {
      case kTypeString:
        result = ReadString(registry, codePage, key, name, size, value);
        break;
      case kTypeDword:
        result = ReadDword(registry, key, name, size, value);
        break;
      default:
        result = kTypeNotRead;
        break;
    }
  } catch (...) {
  }
  return result;
}

}  // namespace regedit
