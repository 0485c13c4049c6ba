#pragma once

#include <string>
#include <vector>

namespace install {

// One file of a plan: a path under the source root and the one under the host's main path.
struct CopyStep {
  const wchar_t* source;
  const wchar_t* target;
};

// A set of localised files on the media, with the files it copies in their order.
struct ResourceSet {
  const wchar_t* folder;
  std::vector<CopyStep> plan;
};

// The set for the host's trial edition.
const ResourceSet& TrialSet();

// The set for an update version of the other editions; none for an unsupported version.
const ResourceSet* SetForUpdateVersion(const std::wstring& updateVersion);

// Every set the media carries, trial first.
std::vector<const ResourceSet*> AllSets();

// The library targets whose attributes the trial plan clears before its first copy, in order.
const std::vector<const wchar_t*>& TrialAttributeTargets();

}  // namespace install
