/*
 * Checks the registry reader against the live Windows registry. Values go in as exact bytes
 * through the wide functions, by TestKey, and come back through regedit::ReadValue or
 * ReadValueData on a Win32Registry, with names converted to the ANSI code page. The fixture makes
 * its scratch key under HKEY_LOCAL_MACHINE, which normally needs elevated rights, before each test
 * and deletes it from both registry views afterwards. The last two tests look beneath the reader:
 * whether its key handles are closed, and whether the real query function keeps the contract
 * written down for the fake.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/handles_win.h"
#include "platform/services_win.h"
#include "registry/regedit.h"
#include "registry/registry_api_win.h"
#include "tests/support/registry_contract.h"

namespace {

using namespace std::string_literals;
using regedit::RegValue;

constexpr wchar_t kTestKey[] = L"Software\\Merako cestina tests";
constexpr wchar_t kContractSubKey[] = L"contract";

// The size counts the string's own characters and adds no NUL: L"US\0"s has three characters and
// gives six bytes, while L"US" gives four. The rows rely on this to say whether a stored string is
// terminated.
std::string Bytes(const std::wstring& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

// Copies the number as it lies in memory, low byte first on Windows: 810 is 0x32A and gives 2A 03
// 00 00.
std::string DwordBytes(std::uint32_t number) { return std::string(reinterpret_cast<const char*>(&number), 4); }

// Owns a key opened or created through the wide functions, for setting the values up. The values
// go into the 32-bit view, where the 32-bit host writes them, unless another view is asked for.
class TestKey {
 public:
  // A failure throws nothing and shows only as a null get(), so check that before relying on the
  // key.
  TestKey(HKEY parent, const wchar_t* path, REGSAM view = KEY_WOW64_32KEY) {
    HKEY created = nullptr;
    if (RegCreateKeyExW(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &created, nullptr) ==
        ERROR_SUCCESS) {
      key_ = platform::RegistryKey(created);
    }
  }

  HKEY get() const { return key_.get(); }

  // Stores exactly these bytes. The character after them is never a NUL, so that the registry
  // cannot quietly add a terminating NUL to a string stored without one.
  void SetRaw(const std::wstring& name, DWORD type, const std::string& bytes) const {
    const std::string padded = bytes + "XX";
    // The size passed leaves out the two padding characters. A failed assertion returns from
    // SetRaw alone: the calling test is marked as failed but runs on.
    ASSERT_EQ(RegSetValueExW(get(), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(padded.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    DWORD stored = 0;
    // With a null data pointer the query reports only the size. A NUL added to an unterminated
    // L"US" would show here as 6 instead of 4.
    ASSERT_EQ(RegQueryValueExW(get(), name.c_str(), nullptr, nullptr, nullptr, &stored), ERROR_SUCCESS);
    ASSERT_EQ(stored, bytes.size()) << "the registry changed the stored size";
  }

 private:
  platform::RegistryKey key_;
};

class RegistryTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running with a null key.
  void SetUp() override { ASSERT_NE(key_.get(), nullptr) << "cannot create the test key"; }
  // The subkey goes first, because RegDeleteKeyExW refuses a key that still has subkeys. The
  // results are not checked: a test that made no subkey or no 64-bit key has nothing to delete
  // there.
  void TearDown() override {
    RegDeleteKeyW(key_.get(), kContractSubKey);
    for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kTestKey, view, 0);
  }

  RegValue Read(const std::wstring& name, const std::wstring& subKey = kTestKey) {
    return regedit::ReadValue(registry_, codePage_, regedit::kLocalMachine, subKey, name);
  }

  TestKey key_{HKEY_LOCAL_MACHINE, kTestKey};
  regedit::Win32Registry registry_;
  platform::Win32CodePage codePage_;
};

TEST_F(RegistryTest, ReadValueGivesTextNumberOrEmptyByTheStoredTypeAndData) {
  struct Row {
    const char* label;
    DWORD type;
    std::string bytes;
    RegValue expected;
    std::wstring expectedText;
  };
  // The two bytes 2A 03 are taken as the low end of the number, 3 * 256 + 42 = 810. All bits set
  // reads as signed, hence -1. Eight bytes do not fit a number, so that row expects an empty
  // value, as do the types that are not read.
  const Row rows[] = {
      {"US with its NUL", REG_SZ, Bytes(L"US\0"s), RegValue::Text(L"US\0"s), L"US\0"s},
      {"empty string with its NUL", REG_SZ, Bytes(L"\0"s), RegValue::Text(L"\0"s), L"\0"s},
      {"string without data bytes", REG_SZ, "", RegValue::Text(L""), L""},
      {"string stored without NUL", REG_SZ, Bytes(L"US"), RegValue::Text(L"US"), L"US"},
      {"number 810", REG_DWORD, DwordBytes(810), RegValue::Number(810), L"810"},
      {"number with all bits set", REG_DWORD, DwordBytes(0xFFFFFFFFu), RegValue::Number(-1), L"-1"},
      {"number with two data bytes", REG_DWORD, "\x2A\x03"s, RegValue::Number(810), L"810"},
      {"number with eight data bytes", REG_DWORD, DwordBytes(810) + DwordBytes(7), RegValue(), L""},
      {"expandable string", REG_EXPAND_SZ, Bytes(L"%TEMP%\0"s), RegValue(), L""},
      {"binary", REG_BINARY, "\x01\x02"s, RegValue(), L""},
      {"multi-string", REG_MULTI_SZ, Bytes(L"US\0\0"s), RegValue(), L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Each row overwrites the same value, changing its type as well as its data.
    key_.SetRaw(L"value", row.type, row.bytes);
    const RegValue value = Read(L"value");
    EXPECT_EQ(value, row.expected);
    EXPECT_EQ(value.AsText(), row.expectedText);
  }
}

TEST_F(RegistryTest, MissingKeyOrValueReadsAsEmpty) {
  key_.SetRaw(L"present", REG_SZ, Bytes(L"US\0"s));
  EXPECT_TRUE(Read(L"absent").IsEmpty());
  // Here the last part of the path is missing, so the read fails at opening the key, not at
  // finding the value.
  EXPECT_TRUE(Read(L"present", std::wstring(kTestKey) + L"\\absent").IsEmpty());
}

// A 64-bit build reads the 64-bit view unless it asks for the other one; the shipped 32-bit build
// always reads the 32-bit view, and so must every build.
TEST_F(RegistryTest, ReadValueReadsThe32BitViewWhereThe32BitHostWrites) {
  // The same path in the other view is a separate key, so one name can hold US here and GB there.
  // Reading GB would mean that the wrong view was opened.
  const TestKey view64(HKEY_LOCAL_MACHINE, kTestKey, KEY_WOW64_64KEY);
  ASSERT_NE(view64.get(), nullptr);
  key_.SetRaw(L"in both views", REG_SZ, Bytes(L"US\0"s));
  view64.SetRaw(L"in both views", REG_SZ, Bytes(L"GB\0"s));
  view64.SetRaw(L"only in the 64-bit view", REG_SZ, Bytes(L"US\0"s));
  EXPECT_EQ(Read(L"in both views"), RegValue::Text(L"US\0"s));
  // A value missing from the 32-bit view must not be looked up in the other one.
  EXPECT_TRUE(Read(L"only in the 64-bit view").IsEmpty());
}

TEST_F(RegistryTest, ReadValueDataReportsTheCodeAndKeepsTheCallersValueWhenNothingWasRead) {
  struct Row {
    const char* label;
    DWORD type;
    std::string bytes;
    // When false, the handle stays kNoKey and the read must fail on the handle itself, although
    // the value exists.
    bool onOpenKey;
    std::int32_t expectedResult;
  };
  const Row rows[] = {
      {"expandable string: a type that is not read", REG_EXPAND_SZ, Bytes(L"%TEMP%\0"s), true, -1},
      {"binary: a type that is not read", REG_BINARY, "\x01"s, true, -1},
      {"number longer than four bytes", REG_DWORD, DwordBytes(1) + DwordBytes(2), true, ERROR_MORE_DATA},
      {"handle 0", REG_SZ, Bytes(L"US\0"s), false, ERROR_INVALID_HANDLE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    key_.SetRaw(L"value", row.type, row.bytes);
    regedit::KeyHandle handle = regedit::kNoKey;
    if (row.onOpenKey) {
      ASSERT_EQ(
          registry_.OpenKey(regedit::kLocalMachine, codePage_.ToAnsi(kTestKey), 0, regedit::kHostKeyAccess, &handle),
          ERROR_SUCCESS);
    }
    // Stands for a value the caller already had. ReadValue gives an empty value for these types,
    // while ReadValueData must leave this one alone and tell the failure by its result.
    RegValue value = RegValue::Text(L"kept");
    EXPECT_EQ(regedit::ReadValueData(registry_, codePage_, handle, L"value", value), row.expectedResult);
    EXPECT_EQ(value, RegValue::Text(L"kept"));
    registry_.CloseKey(handle);
  }
  RegValue value = RegValue::Text(L"kept");
  EXPECT_EQ(regedit::ReadValueData(registry_, codePage_, regedit::kNoKey, L"absent", value), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, CzechNamesAndTextCrossTheCentralEuropeanCodePage) {
  // Under another ANSI code page letters such as ů and ř may have no counterpart, and the name
  // would be changed on its way to the registry. The test is then skipped instead of failing.
  if (GetACP() != 1250) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", run under LANG=cs_CZ.UTF-8";
  const std::wstring path = L"C:\\Program Files\\Účetnictví Žluťoučký kůň\0"s;
  key_.SetRaw(L"hlavní cesta", REG_SZ, Bytes(path));
  EXPECT_EQ(Read(L"hlavní cesta"), RegValue::Text(path));
}

// Remembers every key handle that an open gave out.
class HandleRecordingRegistry : public regedit::Win32Registry {
 public:
  std::int32_t OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options, std::uint32_t access,
                       regedit::KeyHandle* key) override {
    // The real open runs first, and only a successful one is recorded, since a failed open leaves
    // nothing to close.
    const std::int32_t result = Win32Registry::OpenKey(root, subKey, options, access, key);
    if (result == ERROR_SUCCESS) opened.insert(*key);
    return result;
  }
  // Windows may hand out the same handle value again after a close; the set keeps it once, so it
  // is checked once.
  std::set<regedit::KeyHandle> opened;
};

TEST_F(RegistryTest, ReadsLeaveNoKeyHandleOpen) {
  key_.SetRaw(L"text", REG_SZ, Bytes(L"US\0"s));
  key_.SetRaw(L"number", REG_DWORD, DwordBytes(810));
  key_.SetRaw(L"expandable", REG_EXPAND_SZ, Bytes(L"x\0"s));
  HandleRecordingRegistry recording;
  for (int round = 0; round < 50; ++round) {
    // These names take the reader through its different ends: two values it reads, a type it
    // refuses and a name it does not find. The missing key below ends at the open.
    for (const wchar_t* name : {L"text", L"number", L"expandable", L"absent"}) {
      regedit::ReadValue(recording, codePage_, regedit::kLocalMachine, kTestKey, name);
    }
    regedit::ReadValue(recording, codePage_, regedit::kLocalMachine, std::wstring(kTestKey) + L"\\absent", L"text");
  }
  // With nothing recorded, the loop below would pass without checking anything.
  ASSERT_FALSE(recording.opened.empty());
  // A handle that the reader closed is no longer valid: closing it again fails.
  for (const regedit::KeyHandle handle : recording.opened) {
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(handle)), ERROR_INVALID_HANDLE) << "handle " << handle << " left open";
  }
}

TEST_F(RegistryTest, RegQueryValueExAKeepsTheContractThatTheFakeRegistryFollows) {
  const TestKey contractKey(key_.get(), kContractSubKey);
  for (const auto& value : testing_support::ContractValues()) {
    const std::string& bytes = value.bytes;
    // The contract's strings are ASCII: widen them byte by byte for the wide setter.
    const std::string stored =
        value.type == regedit::kTypeString ? Bytes(std::wstring(bytes.begin(), bytes.end())) : bytes;
    // The name is widened character by character from its first to its end pointer, which holds
    // for ASCII names only.
    contractKey.SetRaw(std::wstring(value.name, value.name + std::string(value.name).size()), value.type, stored);
  }
  regedit::KeyHandle handle = regedit::kNoKey;
  // The key is opened again through Win32Registry, so that the contract is checked on a handle of
  // the kind the reader uses.
  ASSERT_EQ(
      registry_.OpenKey(regedit::kLocalMachine, codePage_.ToAnsi(std::wstring(kTestKey) + L"\\" + kContractSubKey), 0,
                        regedit::kHostKeyAccess, &handle),
      ERROR_SUCCESS);
  testing_support::ExpectQueryContract(registry_, handle);
  registry_.CloseKey(handle);
}

}  // namespace
