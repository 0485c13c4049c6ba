#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/services.h"
#include "registry/registry_api.h"

namespace regedit {

// One value read from the registry: nothing, a string (with its stored terminating NUL, if any)
// or a 32-bit signed number. Callers use it through its text form only.
class RegValue {
 public:
  RegValue() = default;
  static RegValue Text(std::wstring text) { return RegValue(Data{std::move(text)}); }
  static RegValue Number(std::int32_t number) { return RegValue(Data{number}); }

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(data_); }
  bool IsText() const { return std::holds_alternative<std::wstring>(data_); }
  bool IsNumber() const { return std::holds_alternative<std::int32_t>(data_); }

  // Empty gives the empty text, a string its characters, a number its decimal digits.
  std::wstring AsText() const;

  friend bool operator==(const RegValue& a, const RegValue& b) { return a.data_ == b.data_; }

 private:
  using Data = std::variant<std::monostate, std::wstring, std::int32_t>;
  explicit RegValue(Data data) : data_(std::move(data)) {}
  Data data_;
};

// Reads one value; every registry failure gives an empty value. The key is opened for reading,
// read once and closed again, whatever happened in between.
RegValue ReadValue(RegistryApi& registry, const platform::AnsiCodePage& codePage, std::uint32_t root,
                   const std::wstring& subKey, const std::wstring& valueName);

// Reads the value into `value` and returns 0, the failing query's code, or -1 for a type that is
// not read. It never throws; `value` is written only with a result that was read in full (or
// made empty when the string query fails).
std::int32_t ReadValueData(RegistryApi& registry, const platform::AnsiCodePage& codePage, KeyHandle key,
                           std::wstring valueName, RegValue& value);

}  // namespace regedit
