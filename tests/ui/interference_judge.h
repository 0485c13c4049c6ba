#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/ui/interference_schedule.h"

// The invariants of a hunted run, judged from what the driver observed alone: no window, file or
// clock is read here, so each invariant is shown on plain observations, on any platform.
namespace interference {

// A message box of the run as the driver found it when it came up, and what stood around it then.
struct BoxSeen {
  std::wstring caption;
  std::wstring text;
  bool exitQuestion = false;
  bool overAnotherBox = false;         // another box still waited for its answer
  bool installing = false;             // the install button had been pressed
  bool closeAskedSinceAnswer = false;  // a close request or the exit button since the last exit question's answer
  bool afterCompletion = false;        // the completion window had come up
  // The run's state when the box went away before it was answered, the session's end aside.
  std::optional<std::string> goneUnanswered;
};

// A start of the installer from the same media while the first ran.
struct SecondStartSeen {
  std::string window;  // the title of the first window it showed; empty when it showed none
  bool shownWhileFirstRan = false;
  std::optional<std::uint32_t> exitCode;  // nothing when it did not end
  // Once it gave way, the window of another program that stayed in front of the first installer
  // ("" for no window at all); nothing when the first came to the front or nothing could be judged.
  std::optional<std::string> otherInFront;
};

// A target of the plan after the run, against its old file and the new one of its set.
struct TargetSeen {
  std::wstring path;
  bool isNew = false;
  bool isOld = false;
  std::size_t size = 0;
};

// The undisturbed run that follows on the same host.
struct CleanRunSeen {
  bool welcomeShown = false;
  std::optional<std::uint32_t> exitCode;  // nothing when it did not end
  std::vector<std::wstring> targetsNotNew;
};

// Everything the driver saw of one run that an invariant speaks of.
struct Observations {
  // Setting up and walking the user's path.
  std::optional<std::wstring> unheldTarget;   // the target that the holder could not hold
  std::optional<std::string> welcomeMissing;  // the run's state when no welcome window came up
  bool welcomeLacksButtons = false;
  bool exitButtonAskedNothing = false;
  bool agreementLeftInstallDisabled = false;
  // While serving the run.
  std::vector<BoxSeen> boxes;  // in the order they came up
  bool completionSeen = false;
  std::vector<std::string> completionGoneUnanswered;  // the run's state each time
  int completionWithoutFinishButton = 0;
  std::vector<std::wstring> replacedUnderExitQuestion;  // targets found new while the question waited
  int completionBesideExitQuestion = 0;
  int temporaryWritten = 0;  // times another program wrote into the checked temporary file
  int temporaryDeleted = 0;
  std::vector<Moment> sessionKeptFromEnding;
  std::vector<Moment> sessionLetEndWhileInstalling;  // asked politely, the installer agreed amid its copies
  std::optional<Moment> sessionEndedAt;
  // What the user's answers and the events came to.
  bool leftByAnswer = false;
  bool failureAnswered = false;
  bool finished = false;
  bool endedFromOutside = false;
  // After the run.
  std::optional<std::uint32_t> exitCode;  // nothing when the run did not end
  std::vector<std::wstring> windowsOfUnendedRun;
  std::vector<SecondStartSeen> secondStarts;
  std::vector<TargetSeen> targets;               // in the plan's order
  std::vector<std::wstring> changedOutsidePlan;  // host files that the plan leaves alone, changed
  std::wstring mediaRoot;                        // the folder that the plan's sources are read from
  std::vector<std::wstring> temporaryAfterRun;   // names of the installer's temporary files left
  // The stalled read's temporary file as seen while it stalled, and whether the system cancels such a
  // read: where it cannot, a run ended during the stall leaves that file to the next run.
  std::optional<std::wstring> stalledTemporary;
  bool stalledReadsCancelled = false;
  std::vector<std::wstring> temporaryAfterCleanRun;
  CleanRunSeen cleanRun;
};

// Every invariant that the observed run broke, one line each; none for a run that kept them all.
std::vector<std::string> Judge(const Schedule& schedule, const Observations& seen);

// The targets one by one as new, old or neither, for the report.
std::string TargetStates(const std::vector<TargetSeen>& targets);
std::string ExitCodeText(std::uint32_t code);
// Names joined by commas, for the report.
std::string Listed(const std::vector<std::wstring>& names);

}  // namespace interference
