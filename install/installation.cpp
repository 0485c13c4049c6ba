#include "install/installation.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "install/messages.h"
#include "install/release_list.h"
#include "install/resource_sets.h"
#include "install/value_text.h"
#include "platform/timing_marks.h"
#include "registry/regedit.h"

namespace install {
namespace {

constexpr wchar_t kInstallKey[] = L"Software\\Tolvarin systems\\merako 8\\install";
constexpr wchar_t kProductKey[] = L"Software\\Tolvarin systems\\merako 8";
constexpr wchar_t kTrialName[] = L"Merako Version 8.2 Trial";
constexpr wchar_t kLeName[] = L"Merako LE Version 8";
constexpr wchar_t kEnglish[] = L"US";

using Fingerprints = std::vector<std::optional<platform::FileFingerprint>>;
using StagedCopies = std::vector<std::unique_ptr<platform::StagedCopy>>;

class Installation {
 public:
  Installation(CompletionView& view, platform::Services& services, regedit::RegistryApi& registry)
      : view_(view), services_(services), registry_(registry) {}

  // The steps up to the end; a RunError escapes to the caller together with mainPath().
  void Run() {
    LoadReleaseList();
    const std::wstring language = Read(kInstallKey, L"Language");
    if (language.empty()) Fail(NotInstalledMessage());
    if (WithoutTerminator(language) != kEnglish) Fail(OtherLanguageMessage());

    sourceRoot_ = WithoutTrailingBackslash(services_.program.AppFolder());
    const std::wstring appName = Read(kProductKey, L"appname");
    if (BeginsWith(appName, kTrialName)) {
      InstallTrial();
    } else {
      InstallEdition(BeginsWith(appName, kLeName) ? Banner::kLe : Banner::kStandard);
    }
    view_.SetResultCaption(kSuccessText);
  }

  const std::wstring& mainPath() const { return mainPath_; }

 private:
  // The trial host ships its libraries read-only and hidden: their attributes are cleared once every
  // file is ready, just before the renames, so that the renames may replace them.
  void InstallTrial() {
    view_.ShowBanner(Banner::kStandard);
    mainPath_ = WithoutTerminator(Read(kInstallKey, L"main path"));
    const Fingerprints expected = ExpectedContents(TrialSet());
    for (const wchar_t* target : TrialAttributeTargets()) services_.files.CheckFileExists(mainPath_ + target);
    const StagedCopies staged = Stage(TrialSet(), expected);
    for (const wchar_t* target : TrialAttributeTargets()) services_.files.SetAttributesNormal(mainPath_ + target);
    ReplaceFirstOrRestoreAttributes(*staged.front());
    ReplaceAll(staged, 1);
  }

  // A first rename that fails (the running trial host maps its library) has changed nothing but the
  // attributes: the libraries get them back before the message, and the host is as it was.
  void ReplaceFirstOrRestoreAttributes(platform::StagedCopy& first) {
    try {
      first.ReplaceTarget();
      platform::TimingMark("file replaced");
    } catch (const platform::RunError&) {
      RestoreTrialAttributes();
      throw;
    }
  }

  // Every library that can take them back does; a refusal here is not what stopped the installation,
  // so the rename's error is the one reported.
  void RestoreTrialAttributes() {
    for (const wchar_t* target : TrialAttributeTargets()) {
      try {
        services_.files.SetAttributesReadOnlyHidden(mainPath_ + target);
      } catch (const platform::RunError&) {  // the next library may still take them back
      }
    }
  }

  void InstallEdition(Banner banner) {
    view_.ShowBanner(banner);
    const std::wstring updateVersion = WithoutTerminator(Read(kInstallKey, L"update version"));
    mainPath_ = WithoutTerminator(Read(kInstallKey, L"main path"));
    const ResourceSet* set = SetForUpdateVersion(updateVersion);
    if (set == nullptr) Fail(UnsupportedVersionMessage());
    const Fingerprints expected = ExpectedContents(*set);
    platform::TimingMark("host read, copies planned");
    ReplaceAll(Stage(*set, expected));
  }

  // A release build vouches for its files; a build that carries no list copies them unchecked.
  void LoadReleaseList() {
    const std::optional<std::string> text = services_.program.ReleaseListText();
    if (!text) return;
    release_ = ReleaseList::Parse(*text);
    if (!release_) throw platform::MakeRunError(platform::error_number::kInternalError);
  }

  // What the release vouches for of each source of the plan, in its order; nothing for any of them
  // in a build without a list. Looked up before anything is changed: a source that the release
  // does not name is never installed, and the host stays as it was rather than half localised.
  Fingerprints ExpectedContents(const ResourceSet& set) const {
    Fingerprints expected;
    for (const CopyStep& step : set.plan) {
      if (!release_) {
        expected.emplace_back();
        continue;
      }
      expected.push_back(release_->Find(step.source));
      if (!expected.back()) throw platform::DamagedSourceError(sourceRoot_ + step.source);
    }
    return expected;
  }

  // The first phase, which changes nothing of the host: every file of the plan read, checked and
  // on the disk beside its target, and every target checked. A host half replaced could not be
  // brought back (the installer keeps no copy of the English files), so whatever a check can find
  // is found here, before the first change. The files are independent of each other until the
  // renames, so the workers stage them side by side; the failure reported is the first in the
  // plan's order, as if they had been staged one after another.
  //
  // A job that was stopped but could not end at once may outlive this call: the jobs share the
  // meter and take their own paths and fingerprints.
  StagedCopies Stage(const ResourceSet& set, const Fingerprints& expected) {
    const auto meter = std::make_shared<platform::ReadMeter>(BytesToRead(set));
    std::vector<platform::Job> jobs;
    for (std::size_t i = 0; i < set.plan.size(); ++i) {
      const CopyStep& step = set.plan[i];
      jobs.push_back([&files = services_.files, meter, source = sourceRoot_ + step.source,
                      target = mainPath_ + step.target, fingerprint = expected[i],
                      readOnly = ReadOnlyTargetOf(set, step)](const platform::JobStop& stop) {
        return files.StageCopy(source, target, fingerprint, readOnly, meter.get(), stop);
      });
    }
    const auto showProgress = [&] { services_.progress.ShowProgress(meter->read(), meter->toRead()); };
    platform::PhaseOutcome outcome = services_.workers.RunAll(jobs, showProgress);
    showProgress();
    for (const std::exception_ptr& failure : outcome.failures) {
      if (failure) std::rethrow_exception(failure);
    }
    platform::TimingMark("files staged");
    return std::move(outcome.staged);
  }

  // What the sources of the plan hold together; a source whose size cannot be told counts nothing,
  // and its copy reports why.
  std::uint64_t BytesToRead(const ResourceSet& set) {
    std::uint64_t total = 0;
    for (const CopyStep& step : set.plan) total += services_.files.SizeOf(sourceRoot_ + step.source).value_or(0);
    return total;
  }

  static platform::ReadOnlyTarget ReadOnlyTargetOf(const ResourceSet& set, const CopyStep& step) {
    if (&set != &TrialSet()) return platform::ReadOnlyTarget::kRefused;
    for (const wchar_t* target : TrialAttributeTargets()) {
      if (std::wstring_view(target) == step.target) return platform::ReadOnlyTarget::kClearedBeforeReplace;
    }
    return platform::ReadOnlyTarget::kRefused;
  }

  // The second phase: the renames in the plan's order from the given one on, then the flushes that
  // make them all durable. The flushes come last so that a failing one cannot stop the renames half way.
  void ReplaceAll(const StagedCopies& staged, std::size_t firstToRename = 0) {
    for (std::size_t i = firstToRename; i < staged.size(); ++i) {
      staged[i]->ReplaceTarget();
      platform::TimingMark("file replaced");
    }
    view_.FilesReplaced();
    for (const auto& copy : staged) copy->FlushReplacement();
    platform::TimingMark("replacements flushed");
  }

  std::wstring Read(const wchar_t* key, const wchar_t* name) {
    return regedit::ReadValue(registry_, services_.codePage, regedit::kLocalMachine, key, name).AsText();
  }

  [[noreturn]] void Fail(const Message& message) {
    services_.messages.ShowMessage(message.text, message.flags, message.caption);
    services_.program.EndProgram(platform::ExitCode::kFailed);
  }

  CompletionView& view_;
  platform::Services& services_;
  regedit::RegistryApi& registry_;
  std::optional<ReleaseList> release_;
  std::wstring sourceRoot_;
  std::wstring mainPath_;
};

}  // namespace

void RunInstallation(CompletionView& view, platform::Services& services, regedit::RegistryApi& registry) {
  Installation installation(view, services, registry);
  try {
    installation.Run();
  } catch (const platform::RunError& error) {
    services.progress.ShowFailed();
    HandleInstallError(error, installation.mainPath(), services);
  }
  services.progress.Clear();
}

}  // namespace install
