/*
 * Fixed tables decide which localised files replace the host's own and which update version takes
 * which set. A caller picks a set through TrialSet or SetForUpdateVersion and follows its plan in
 * order; AllSets gives the same objects. They are constants that live as long as the program, so a
 * caller may keep the pointers but must not free them.
 */
#include "install/resource_sets.h"

#include <array>

namespace install {
namespace {

// The host's English resource files that the localised ones replace.
constexpr wchar_t kMainTextTarget[] = L"\\programs\\maintexten.dll";
constexpr wchar_t kMediaTextTarget[] = L"\\programs\\MediaText.dll";
constexpr wchar_t kCaptionTextTarget[] = L"\\programs\\CaptionTextEn.dll";
// Shared by all five plans as their last step: the help file lies directly under dll, not in a
// version's folder.
constexpr CopyStep kHelpFile{L"\\dll\\merako.chm", L"\\programs\\merako.chm"};

const ResourceSet kTrial{L"trial",
                         {{L"\\dll\\trial\\MainTextEN.dll", kMainTextTarget},
                          {L"\\dll\\trial\\MediaText.dll", kMediaTextTarget},
                          {L"\\dll\\trial\\CaptionTextEn.dll", kCaptionTextTarget},
                          kHelpFile}};
const ResourceSet k810{L"810",
                       {{L"\\dll\\810\\MainTextEN.dll", kMainTextTarget},
                        {L"\\dll\\810\\MediaText.dll", kMediaTextTarget},
                        {L"\\dll\\810\\CaptionTextEn.dll", kCaptionTextTarget},
                        kHelpFile}};
const ResourceSet k8312{L"8312",
                        {{L"\\dll\\8312\\MainTextEN.dll", kMainTextTarget},
                         {L"\\dll\\8312\\MediaText.dll", kMediaTextTarget},
                         {L"\\dll\\8312\\CaptionTextEn.dll", kCaptionTextTarget},
                         kHelpFile}};
// From 8.5 on the host's MediaText.dll needs no translation and stays as it is.
const ResourceSet k8518{L"8518",
                        {{L"\\dll\\8518\\MainTextEN.dll", kMainTextTarget},
                         {L"\\dll\\8518\\CaptionTextEn.dll", kCaptionTextTarget},
                         kHelpFile}};
const ResourceSet k86{L"86",
                      {{L"\\dll\\86\\MainTextEN.dll", kMainTextTarget},
                       {L"\\dll\\86\\CaptionTextEn.dll", kCaptionTextTarget},
                       kHelpFile}};

// Several rows may point to one set, so a version that takes the same files needs only another
// row.
struct VersionChoice {
  const wchar_t* updateVersion;
  const ResourceSet* set;
};

// Update versions as the host writes them; compared whole and case-sensitively.
const std::array<VersionChoice, 10> kVersionTable{{
    {L"810", &k810},
    {L"820", &k810},
    {L"8_3_12", &k8312},
    {L"8_3_17", &k8312},
    {L"8_3_17b", &k8312},
    {L"8_3_18", &k8312},
    {L"830", &k8312},
    {L"840", &k8312},
    {L"850", &k8518},
    {L"860", &k86},
}};

}  // namespace

const ResourceSet& TrialSet() { return kTrial; }

// Only an equal row counts, not a shared beginning: "8_3_17b" has its own row and gives k8312,
// while "8_3_19" has none and gives null, which the caller must test for.
const ResourceSet* SetForUpdateVersion(const std::wstring& updateVersion) {
  for (const auto& choice : kVersionTable) {
    if (updateVersion == choice.updateVersion) return choice.set;
  }
  return nullptr;
}

std::vector<const ResourceSet*> AllSets() { return {&kTrial, &k810, &k8312, &k8518, &k86}; }

// The targets of kTrial's plan without the help file; a library added there needs its entry here
// too.
const std::vector<const wchar_t*>& TrialAttributeTargets() {
  static const std::vector<const wchar_t*> targets{kMainTextTarget, kMediaTextTarget, kCaptionTextTarget};
  return targets;
}

}  // namespace install
