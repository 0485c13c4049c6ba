#pragma once

// What the reader relies on of RegQueryValueExA, as one table of raw queries. The Windows-side
// tests run it against advapi32 under Wine and the unit tests against FakeRegistry, so the double
// cannot drift from the real function.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "registry/registry_api.h"

namespace testing_support {

// A value that each registry under contract holds under its test key; `bytes` are the data as
// RegQueryValueExA hands them out.
struct ContractValue {
  const char* name;
  std::uint32_t type;
  std::string bytes;
};

inline std::vector<ContractValue> ContractValues() {
  using namespace std::string_literals;
  return {
      {"us", regedit::kTypeString, "US\0"s},
      {"us without nul", regedit::kTypeString, "US"s},
      {"no data", regedit::kTypeString, ""s},
      {"dword", regedit::kTypeDword, "\x2A\x03\0\0"s},
  };
}

// One raw query: on the opened test key or on handle 0, without a buffer (a size query) or with
// a buffer of the given size; what it must answer. Type and size are checked whenever the value
// exists (on success and on ERROR_MORE_DATA).
struct QueryCase {
  const char* label;
  const char* valueName;
  bool onTestKey;
  bool withBuffer;
  std::uint32_t bufferSize;
  std::int32_t result;
  std::uint32_t type;
  std::uint32_t size;
  bool copiesData;  // the first `size` bytes of the buffer are the value's data
};

inline std::vector<QueryCase> QueryCases() {
  using regedit::kErrorFileNotFound;
  using regedit::kErrorInvalidHandle;
  using regedit::kErrorMoreData;
  using regedit::kTypeDword;
  using regedit::kTypeString;
  return {
      {"size query of a string with its NUL", "us", true, false, 0, 0, kTypeString, 3, false},
      {"size query of a string without NUL", "us without nul", true, false, 0, 0, kTypeString, 2, false},
      {"size query of a string without data", "no data", true, false, 0, 0, kTypeString, 0, false},
      {"size query of a number", "dword", true, false, 0, 0, kTypeDword, 4, false},
      {"short buffer for a string", "us", true, true, 1, kErrorMoreData, kTypeString, 3, false},
      {"short buffer for a number", "dword", true, true, 2, kErrorMoreData, kTypeDword, 4, false},
      {"exact buffer for a string", "us", true, true, 3, 0, kTypeString, 3, true},
      {"exact buffer for a string without NUL", "us without nul", true, true, 2, 0, kTypeString, 2, true},
      {"larger buffer: the size becomes the bytes written", "us", true, true, 16, 0, kTypeString, 3, true},
      {"empty buffer for a string without data", "no data", true, true, 0, 0, kTypeString, 0, true},
      {"exact buffer for a number", "dword", true, true, 4, 0, kTypeDword, 4, true},
      {"missing value, size query", "missing", true, false, 0, kErrorFileNotFound, 0, 0, false},
      {"missing value with a buffer", "missing", true, true, 4, kErrorFileNotFound, 0, 0, false},
      {"handle 0", "us", false, false, 0, kErrorInvalidHandle, 0, 0, false},
  };
}

// Runs every case against `registry`, whose key `testKey` holds ContractValues(). Each buffer
// lies inside a larger one filled with a sentinel byte, so a write past the given size shows.
inline void ExpectQueryContract(regedit::RegistryApi& registry, regedit::KeyHandle testKey) {
  constexpr std::uint8_t kSentinel = 0xCD;
  constexpr std::size_t kGuardBytes = 8;
  const std::vector<ContractValue> values = ContractValues();
  for (const QueryCase& row : QueryCases()) {
    SCOPED_TRACE(row.label);
    std::vector<std::uint8_t> buffer(row.bufferSize + kGuardBytes, kSentinel);
    std::uint32_t type = 0;
    std::uint32_t size = row.bufferSize;
    const std::int32_t result = registry.QueryValue(row.onTestKey ? testKey : regedit::kNoKey, row.valueName, &type,
                                                    row.withBuffer ? buffer.data() : nullptr, &size);
    EXPECT_EQ(result, row.result);
    if (result == 0 || result == regedit::kErrorMoreData) {
      EXPECT_EQ(type, row.type);
      EXPECT_EQ(size, row.size);
    }
    for (std::size_t i = row.bufferSize; i < buffer.size(); ++i) {
      ASSERT_EQ(buffer[i], kSentinel) << "written past the buffer at byte " << i;
    }
    if (!row.copiesData) continue;
    for (const ContractValue& value : values) {
      if (std::string(value.name) == row.valueName) {
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + row.size), value.bytes);
      }
    }
  }
}

}  // namespace testing_support
