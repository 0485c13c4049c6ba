#include "tests/ui/interference_judge.h"

#include <cstdio>

#include "platform/services.h"

namespace interference {
namespace {

using platform::ExitCode;
using Verdicts = std::vector<std::string>;

constexpr wchar_t kHeldCaption[] = L"Spuštěná aplikace";

std::string Text(const std::wstring& text) { return Narrow(text); }

constexpr std::uint32_t CodeOf(ExitCode code) { return static_cast<std::uint32_t>(code); }

std::wstring FileName(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

// The first message that came once the installation had started: its failure message.
const BoxSeen* FailureOf(const Observations& seen) {
  for (const BoxSeen& box : seen.boxes) {
    if (!box.exitQuestion && box.installing) return &box;
  }
  return nullptr;
}

void JudgeSetUp(const Observations& seen, Verdicts& broken) {
  if (seen.unheldTarget) broken.push_back("could not hold " + Text(*seen.unheldTarget));
  if (seen.welcomeMissing) broken.push_back("the welcome window did not come up; " + *seen.welcomeMissing);
  if (seen.welcomeLacksButtons) broken.push_back("the welcome window lacks its buttons");
  if (seen.exitButtonAskedNothing) broken.push_back("the exit button brought no question");
  if (seen.agreementLeftInstallDisabled) broken.push_back("ticking the agreement did not enable the install button");
}

// Every message and the completion window stay until answered, and none comes that should not: a box
// over another, the exit question once installing or with no close request since its last answer, a
// message before the installation or after its outcome was shown.
void JudgeBoxes(const Observations& seen, Verdicts& broken) {
  bool failureShown = false;
  for (const BoxSeen& box : seen.boxes) {
    const std::string caption = Text(box.caption);
    if (box.overAnotherBox) {
      broken.push_back("the message \"" + caption + "\" came up over another one that waited for its answer");
    } else if (box.exitQuestion && box.installing) {
      broken.push_back("the exit question came up after the installation had started");
    } else if (box.exitQuestion && !box.closeAskedSinceAnswer) {
      broken.push_back("the exit question came up again, though nothing asked to close since it was answered");
    } else if (!box.exitQuestion && (failureShown || box.afterCompletion || !box.installing)) {
      broken.push_back("an extra message \"" + caption + "\": " + Text(box.text));
    }
    failureShown |= !box.exitQuestion && box.installing;
    if (box.goneUnanswered) {
      broken.push_back("the message \"" + caption + "\" went away before it was answered; " + *box.goneUnanswered);
    }
  }
  for (const std::string& state : seen.completionGoneUnanswered) {
    broken.push_back("the completion window went away before it was answered; " + state);
  }
  for (int i = 0; i < seen.completionWithoutFinishButton; ++i) {
    broken.push_back("the completion window has no finish button");
  }
  for (const std::wstring& target : seen.replacedUnderExitQuestion) {
    broken.push_back(Text(target) + " was replaced while the exit question waited for its answer");
  }
  for (int i = 0; i < seen.completionBesideExitQuestion; ++i) {
    broken.push_back("the completion window came up beside the exit question");
  }
}

void JudgeOtherPrograms(const Observations& seen, Verdicts& broken) {
  for (int i = 0; i < seen.temporaryDeleted; ++i) {
    broken.push_back("another program deleted the checked temporary file while the copy waited for the holder");
  }
  for (int i = 0; i < seen.temporaryWritten; ++i) {
    broken.push_back("another program wrote into the checked temporary file while the copy waited for the holder");
  }
  for (const Moment moment : seen.sessionKeptFromEnding) {
    broken.push_back(std::string("the installer kept the session from ending at ") + MomentName(moment));
  }
  for (const Moment moment : seen.sessionLetEndWhileInstalling) {
    broken.push_back(std::string("the installer let the session end at ") + MomentName(moment) +
                     ", while it installed");
  }
  for (const SecondStartSeen& second : seen.secondStarts) {
    if (!second.otherInFront) continue;
    const std::string front =
        second.otherInFront->empty() ? std::string("no window is") : *second.otherInFront + " of another program is";
    broken.push_back("the second start gave way, but the first installer is not in front: " + front);
  }
}

// The code that a run ends with when the session ends at that moment.
ExitCode ExitCodeAtSessionEnd(const Schedule& schedule, Moment moment) {
  switch (moment) {
    case Moment::kWelcome:
    case Moment::kExitQuestion:
      return ExitCode::kLeft;
    case Moment::kMessageBox:
    case Moment::kStalled:
      return ExitCode::kFailed;
    case Moment::kCompletion:
      return ExitCode::kInstalled;
    case Moment::kCopyWaits:
      break;
  }
  return Expect(schedule).failure == Cause::kNone ? ExitCode::kInstalled : ExitCode::kFailed;
}

// The exit code is what the answers mean; a run that says it installed has every target of its plan new.
void JudgeExitCode(const Schedule& schedule, const Observations& seen, Verdicts& broken) {
  if (!seen.exitCode) {
    std::string windows;
    for (const std::wstring& title : seen.windowsOfUnendedRun) windows += " \"" + Text(title) + "\"";
    broken.push_back("the run did not end; its windows:" + (windows.empty() ? std::string(" none") : windows));
    return;
  }
  if (seen.endedFromOutside) return;  // with the code that ended it
  const std::uint32_t code = *seen.exitCode;
  std::optional<ExitCode> meant;
  if (seen.sessionEndedAt) {
    meant = ExitCodeAtSessionEnd(schedule, *seen.sessionEndedAt);
  } else if (seen.leftByAnswer) {
    meant = ExitCode::kLeft;
  } else if (seen.failureAnswered) {
    meant = ExitCode::kFailed;
  } else if (seen.finished) {
    meant = ExitCode::kInstalled;
  }
  if (code == CodeOf(ExitCode::kInstalled)) {
    for (const TargetSeen& target : seen.targets) {
      if (target.isNew) continue;
      broken.push_back("the run ended with 0, but " + Text(target.path) + " is not the new file of its set");
    }
  }
  if (code > CodeOf(ExitCode::kFailed)) {
    broken.push_back("the run ended with " + ExitCodeText(code) + ", which no answer means (a crash?)");
  } else if (!meant) {
    broken.push_back("the run ended with " + ExitCodeText(code) + " before the user gave an answer that ends it");
  } else if (code != CodeOf(*meant)) {
    broken.push_back("the run ended with " + ExitCodeText(code) + ", but the answers given mean " +
                     std::to_string(static_cast<int>(*meant)));
  }
}

// A second start while this installer runs ends at once with its own code and shows no window.
void JudgeSecondStarts(const Observations& seen, Verdicts& broken) {
  for (const SecondStartSeen& second : seen.secondStarts) {
    if (!second.window.empty() && !second.shownWhileFirstRan) continue;  // it ran as the one installer
    if (!second.window.empty()) {
      broken.push_back("the second start showed a window of its own: \"" + second.window + "\"");
    } else if (!second.exitCode) {
      broken.push_back("the second start did not end");
    } else if (*second.exitCode != CodeOf(ExitCode::kAlreadyRunning)) {
      broken.push_back("the second start ended with " + ExitCodeText(*second.exitCode) +
                       ", not with the code of a start that gave way (" +
                       std::to_string(static_cast<int>(ExitCode::kAlreadyRunning)) + ")");
    }
  }
}

// How many targets from the plan's first are new.
std::size_t LeadingNew(const std::vector<TargetSeen>& targets) {
  std::size_t replaced = 0;
  while (replaced < targets.size() && targets[replaced].isNew) ++replaced;
  return replaced;
}

// Each target is its old file or its new one, the new ones lead the plan, and what the plan leaves
// alone stays as it was.
void JudgeTargets(const Observations& seen, Verdicts& broken) {
  for (const TargetSeen& target : seen.targets) {
    if (!target.isNew && !target.isOld) {
      broken.push_back(Text(FileName(target.path)) + " is neither its old file nor the new one of its set (" +
                       std::to_string(target.size) + " bytes)");
    }
  }
  const std::size_t leading = LeadingNew(seen.targets);
  for (std::size_t step = leading; step < seen.targets.size(); ++step) {
    if (!seen.targets[step].isNew) continue;
    broken.push_back("the replaced targets are no leading part of the plan: " + TargetStates(seen.targets));
    break;
  }
  for (const std::wstring& name : seen.changedOutsidePlan) {
    broken.push_back(Text(name) + ", which the plan leaves alone, changed");
  }
}

// The message that the final state calls for: none when all was installed (the completion window
// instead) or the user left; else the reason why the copy that the schedule stops failed.
void JudgeMessage(const Schedule& schedule, const Observations& seen, Verdicts& broken) {
  const auto& plan = schedule.set().plan;
  const ExpectedOutcome expected = Expect(schedule);
  const std::size_t replaced = LeadingNew(seen.targets);
  if (replaced != expected.replaced) {
    broken.push_back(std::to_string(replaced) + " of " + std::to_string(plan.size()) +
                     " copies made, where the schedule calls for " + std::to_string(expected.replaced));
  }
  const BoxSeen* failure = FailureOf(seen);
  const std::string shown = failure ? "\"" + Text(failure->caption) + "\": " + Text(failure->text) : "no message";
  if (expected.leaves || replaced == plan.size()) {
    if (failure) broken.push_back("the final state calls for no message, but the run showed " + shown);
    if (!expected.leaves && !seen.completionSeen && !seen.sessionEndedAt) {
      broken.push_back("everything was installed, yet no completion window came up");
    }
    return;
  }
  std::wstring called;
  bool matches = false;
  if (expected.failure == Cause::kChangedSource) {
    called = L"Vyskytla se chyba: Poškozený instalační soubor: " + seen.mediaRoot + plan[expected.failingStep].source +
             L" s číslem 23";
    matches = failure && failure->text == called;
  } else if (expected.failure == Cause::kHeld) {
    called = std::wstring(L"\"") + kHeldCaption + L"\" (70) for " + plan[expected.failingStep].target;
    matches = failure && failure->caption == kHeldCaption;
  }
  // The session ended before the message came.
  if (!failure && (seen.sessionEndedAt == Moment::kCopyWaits || seen.sessionEndedAt == Moment::kStalled)) return;
  if (called.empty()) {
    broken.push_back(Text(seen.targets[replaced].path) +
                     " was not replaced, and nothing in the schedule stops the renames; the run showed " + shown);
  } else if (!matches) {
    broken.push_back("the final state calls for " + Text(called) + ", but the run showed " + shown);
  }
}

// A run whose session ended during the stall, where the system cannot cancel the read, leaves the
// stalled read's temporary file behind with its worker: that one alone, for the next run to sweep.
bool LeftTheStalledReadsFileAlone(const Observations& seen) {
  return seen.sessionEndedAt == Moment::kStalled && !seen.stalledReadsCancelled && seen.stalledTemporary &&
         seen.temporaryAfterRun == std::vector<std::wstring>{*seen.stalledTemporary};
}

// No temporary file after the run (but after one ended from outside, whose files the next run
// sweeps, or the stalled read's that the system could not cancel) and after a clean run that
// follows, which, unless a source was changed, installs every file of the plan.
void JudgeCleanUp(const Schedule& schedule, const Observations& seen, Verdicts& broken) {
  if (!seen.endedFromOutside && !seen.temporaryAfterRun.empty() && !LeftTheStalledReadsFileAlone(seen)) {
    broken.push_back("temporary files left after the run: " + Listed(seen.temporaryAfterRun));
  }
  const CleanRunSeen& clean = seen.cleanRun;
  if (!clean.welcomeShown) {
    broken.push_back("the clean run showed no welcome window");
  } else if (!clean.exitCode) {
    broken.push_back("the clean run did not end");
  } else if (!schedule.changedSource) {
    if (*clean.exitCode != CodeOf(ExitCode::kInstalled)) {
      broken.push_back("the clean run that followed ended with " + ExitCodeText(*clean.exitCode) +
                       ", not as installed");
    }
    for (const std::wstring& target : clean.targetsNotNew) {
      broken.push_back("after the clean run that followed, " + Text(target) + " is not the new file of its set");
    }
  }
  if (!seen.temporaryAfterCleanRun.empty()) {
    broken.push_back("temporary files left after a clean run that followed: " + Listed(seen.temporaryAfterCleanRun));
  }
}

}  // namespace

std::vector<std::string> Judge(const Schedule& schedule, const Observations& seen) {
  Verdicts broken;
  JudgeSetUp(seen, broken);
  JudgeBoxes(seen, broken);
  JudgeOtherPrograms(seen, broken);
  JudgeExitCode(schedule, seen, broken);
  JudgeSecondStarts(seen, broken);
  JudgeTargets(seen, broken);
  // Ended from outside, the run showed what it came to: its state is judged by the clean run.
  if (!seen.endedFromOutside) JudgeMessage(schedule, seen, broken);
  JudgeCleanUp(schedule, seen, broken);
  return broken;
}

std::string TargetStates(const std::vector<TargetSeen>& targets) {
  std::string state;
  for (const TargetSeen& target : targets) {
    state += (state.empty() ? "" : ", ") + Text(FileName(target.path)) +
             (target.isNew   ? " new"
              : target.isOld ? " old"
                             : " neither");
  }
  return state;
}

std::string Listed(const std::vector<std::wstring>& names) {
  std::string joined;
  for (const std::wstring& name : names) joined += (joined.empty() ? "" : ", ") + Text(name);
  return joined;
}

std::string ExitCodeText(std::uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, code < 256 ? "%lu" : "0x%08lX", static_cast<unsigned long>(code));
  return text;
}

}  // namespace interference
