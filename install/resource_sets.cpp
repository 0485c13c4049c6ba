#include "install/resource_sets.h"

#include <array>

namespace install {
namespace {

struct VersionChoice {
  const wchar_t* updateVersion;
  const ResourceSet* set;
};

// The targets, the sets with their plans, and the update versions as the host writes them (compared
// whole and case-sensitively), all from the one table install/resource_sets.toml.
#include "resource_sets_table.inc"

}  // namespace

const ResourceSet& TrialSet() { return kTrialSet; }

// Only an equal row counts, not a shared beginning: "8_3_17b" has its own row and gives k8312,
// while "8_3_19" has none and gives null, which the caller must test for.
const ResourceSet* SetForUpdateVersion(const std::wstring& updateVersion) {
  for (const auto& choice : kVersionTable) {
    if (updateVersion == choice.updateVersion) return choice.set;
  }
  return nullptr;
}

std::vector<const ResourceSet*> AllSets() { return {kAllSets.begin(), kAllSets.end()}; }

const std::vector<const wchar_t*>& TrialAttributeTargets() {
  static const std::vector<const wchar_t*> targets{kTrialAttributeTargets.begin(), kTrialAttributeTargets.end()};
  return targets;
}

}  // namespace install
