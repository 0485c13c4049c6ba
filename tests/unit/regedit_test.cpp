#include <gtest/gtest.h>

#include <string>

#include "registry/regedit.h"
#include "tests/support/cp1250.h"
#include "tests/support/fake_registry.h"

namespace {

using regedit::RegValue;
using testing_support::Cp1250;
using testing_support::FakeRegistry;

constexpr char kKey[] = "Software\\Test\\install";
constexpr wchar_t kWideKey[] = L"Software\\Test\\install";

struct StoredCase {
  const char* name;
  std::uint32_t type;
  std::string bytes;
  RegValue expected;
  std::int32_t expectedCode;
};

std::string Bytes(std::initializer_list<unsigned char> list) { return std::string(list.begin(), list.end()); }

TEST(ReadValue, ReadsEachKindOfStoredValue) {
  const StoredCase cases[] = {
      {"string with terminator", regedit::kTypeString, std::string("US\0", 3), RegValue::Text(std::wstring(L"US\0", 3)),
       0},
      {"empty string with terminator", regedit::kTypeString, std::string(1, '\0'),
       RegValue::Text(std::wstring(1, L'\0')), 0},
      {"string without data bytes", regedit::kTypeString, "", RegValue::Text(L""), 0},
      {"string without terminator", regedit::kTypeString, "US", RegValue::Text(L"US"), 0},
      {"Czech string in the ANSI code page", regedit::kTypeString, Bytes({'C', 0x9E, 0xE8, 0}),
       RegValue::Text(std::wstring(L"Cžč\0", 4)), 0},
      {"dword", regedit::kTypeDword, Bytes({0x2A, 0x03, 0, 0}), RegValue::Number(810), 0},
      {"dword with all bits set", regedit::kTypeDword, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), RegValue::Number(-1), 0},
      {"dword of two bytes", regedit::kTypeDword, Bytes({0x34, 0x12}), RegValue::Number(0x1234), 0},
      {"dword of eight bytes", regedit::kTypeDword, Bytes({1, 0, 0, 0, 2, 0, 0, 0}), RegValue(),
       regedit::kErrorMoreData},
      {"expandable string", regedit::kTypeExpandString, std::string("%X%\0", 4), RegValue(), -1},
      {"binary", regedit::kTypeBinary, Bytes({1, 2}), RegValue(), -1},
      {"multi-string", regedit::kTypeMultiString, std::string("a\0\0", 3), RegValue(), -1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    FakeRegistry registry;
    registry.SetValue(kKey, "value", row.type, row.bytes);
    const Cp1250 codePage;
    EXPECT_EQ(regedit::ReadValue(registry, codePage, regedit::kLocalMachine, kWideKey, L"value"), row.expected);

    const regedit::KeyHandle key = [&] {
      regedit::KeyHandle handle = regedit::kNoKey;
      registry.OpenKey(regedit::kLocalMachine, kKey, 0, regedit::kKeyRead, &handle);
      return handle;
    }();
    RegValue value;
    EXPECT_EQ(regedit::ReadValueData(registry, codePage, key, L"value", value), row.expectedCode);
    EXPECT_EQ(value, row.expected);
  }
}

TEST(ReadValue, TextFormOfEachKind) {
  EXPECT_EQ(RegValue().AsText(), L"");
  EXPECT_EQ(RegValue::Text(std::wstring(L"US\0", 3)).AsText().size(), 3u);
  EXPECT_EQ(RegValue::Number(810).AsText(), L"810");
  EXPECT_EQ(RegValue::Number(-1).AsText(), L"-1");
  EXPECT_EQ(RegValue::Number(-2147483647 - 1).AsText(), L"-2147483648");
}

TEST(ReadValue, MissingKeyStillQueriesAndClosesTheNullHandle) {
  FakeRegistry registry;
  const Cp1250 codePage;
  EXPECT_TRUE(
      regedit::ReadValue(registry, codePage, regedit::kLocalMachine, L"Software\\Absent", L"Language").IsEmpty());
  EXPECT_EQ(registry.queriedHandles(), std::vector<regedit::KeyHandle>{regedit::kNoKey});
  EXPECT_EQ(registry.closedHandles(), std::vector<regedit::KeyHandle>{regedit::kNoKey});
}

TEST(ReadValue, MissingValueUnderAnExistingKeyIsEmpty) {
  FakeRegistry registry;
  registry.AddKey(kKey);
  const Cp1250 codePage;
  EXPECT_TRUE(regedit::ReadValue(registry, codePage, regedit::kLocalMachine, kWideKey, L"Language").IsEmpty());
}

TEST(ReadValue, OpensForReadingOnlyInThe32BitViewAndLeavesNoKeyOpen) {
  FakeRegistry registry;
  registry.SetString(kKey, "Language", "US");
  const Cp1250 codePage;
  for (int i = 0; i < 100; ++i) regedit::ReadValue(registry, codePage, regedit::kLocalMachine, kWideKey, L"Language");
  regedit::ReadValue(registry, codePage, regedit::kLocalMachine, kWideKey, L"absent");
  EXPECT_EQ(registry.openHandles(), 0u);
  // KEY_READ | KEY_WOW64_32KEY: no write right, and the view that the 32-bit host writes.
  for (std::uint32_t access : registry.accessMasks()) EXPECT_EQ(access, 0x20219u);
}

TEST(ReadValue, NamesPassThroughTheAnsiCodePage) {
  FakeRegistry registry;
  registry.SetString(
      "Software\\\x8A"
      "koda",
      "n\xE1zev", "ok");
  const Cp1250 codePage;
  EXPECT_EQ(regedit::ReadValue(registry, codePage, regedit::kLocalMachine, L"Software\\Škoda", L"název").AsText(),
            std::wstring(L"ok\0", 3));
}

TEST(ReadValueData, StringThatGrewBetweenTheQueriesIsEmpty) {
  FakeRegistry registry;
  registry.SetString(kKey, "main path", "C:\\Program Files\\Host");
  registry.ReportSizeOnce(kKey, "main path", 4);
  const Cp1250 codePage;
  regedit::KeyHandle key = regedit::kNoKey;
  registry.OpenKey(regedit::kLocalMachine, kKey, 0, regedit::kKeyRead, &key);
  RegValue value = RegValue::Number(7);
  EXPECT_EQ(regedit::ReadValueData(registry, codePage, key, L"main path", value), regedit::kErrorMoreData);
  EXPECT_TRUE(value.IsEmpty());
}

TEST(ReadValueData, HugeStringSizeGivesNoValueAndNoCrash) {
  FakeRegistry registry;
  registry.SetString(kKey, "main path", "C:\\Host");
  registry.ReportSizeOnce(kKey, "main path", 0xFFFFFFFFu);
  const Cp1250 codePage;
  EXPECT_TRUE(regedit::ReadValue(registry, codePage, regedit::kLocalMachine, kWideKey, L"main path").IsEmpty());
}

TEST(ReadValueData, KeepsTheCallersValueWhenNothingWasRead) {
  struct Case {
    const char* name;
    bool openKey;
    std::uint32_t type;
  };
  const Case cases[] = {
      {"query on the null handle", false, regedit::kTypeString},
      {"type that is not read", true, regedit::kTypeBinary},
      {"dword that does not fit", true, regedit::kTypeDword},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    FakeRegistry registry;
    registry.SetValue(kKey, "value", row.type, std::string(8, '\1'));
    regedit::KeyHandle key = regedit::kNoKey;
    if (row.openKey) registry.OpenKey(regedit::kLocalMachine, kKey, 0, regedit::kKeyRead, &key);
    RegValue value = RegValue::Number(7);
    EXPECT_NE(regedit::ReadValueData(registry, Cp1250(), key, L"value", value), 0);
    EXPECT_EQ(value, RegValue::Number(7));
  }
}

}  // namespace
