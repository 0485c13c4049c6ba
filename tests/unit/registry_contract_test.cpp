#include <gtest/gtest.h>

#include "tests/support/fake_registry.h"
#include "tests/support/registry_contract.h"

namespace {

// The same table of RegQueryValueExA behaviours runs against the real function under Wine, so the
// double that the installation's tests rely on cannot drift from it.
TEST(FakeRegistryContract, AnswersLikeRegQueryValueExA) {
  testing_support::FakeRegistry registry;
  for (const auto& value : testing_support::ContractValues()) {
    registry.SetValue("contract", value.name, value.type, value.bytes);
  }
  regedit::KeyHandle key = regedit::kNoKey;
  ASSERT_EQ(registry.OpenKey(regedit::kLocalMachine, "contract", 0, regedit::kKeyRead, &key), 0);
  testing_support::ExpectQueryContract(registry, key);
}

}  // namespace
