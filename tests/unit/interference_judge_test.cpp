/*
 * Feeds hand-filled records of installer runs to Judge and checks the verdicts it returns. Each
 * table row starts from a schedule with its disturbances removed and from the observations of a
 * run that installed everything, then changes one or both and names a piece of the verdict that
 * must follow, or none. The loop at the end changes the schedule first, because the observations
 * are derived from its plan, and only then lets the row alter them. The helpers in between build
 * the recurring outcomes, such as a failure with its message or a session that ended during a
 * stall, so that a row states just its own difference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/ui/interference_judge.h"

namespace interference {
namespace {

// Neither root ends in a backslash, because the source and target of a plan step are appended
// directly to them.
constexpr wchar_t kMediaRoot[] = L"C:\\ui-tests\\media";
constexpr wchar_t kMainPath[] = L"C:\\Merako";
// The exit codes that the rows put into observations. Some expected verdicts spell the numbers out
// as text, such as "the answers given mean 2" or "gave way (3)", so a changed value needs those
// strings changed with it.
constexpr std::uint32_t kInstalled = 0;
constexpr std::uint32_t kLeft = 1;
constexpr std::uint32_t kFailed = 2;
constexpr std::uint32_t kAlreadyRunning = 3;

// The schedule of the first seed whose host is the one named, with nothing done to its run: the
// user agrees and installs, nobody holds a target, the media are development media.
Schedule UndisturbedOn(const std::string& hostName) {
  // Tries seeds 1 to 999 in order and returns at the first match, so the result differs from the
  // drawn schedule only in the fields overwritten below.
  for (std::uint64_t seed = 1; seed < 1000; ++seed) {
    Schedule schedule = DrawSchedule(seed);
    if (schedule.host->name != hostName) continue;
    // The seed may have drawn a value for each of these fields, so each is overwritten. A new
    // field of Schedule that can disturb a run has to be reset here too, or the rows would depend
    // on what the seed happened to draw.
    schedule.releaseMedia = false;
    schedule.changedSource.reset();
    schedule.path = UserPath::kInstall;
    schedule.hold = Hold{};
    schedule.events.clear();
    schedule.stall.reset();
    return schedule;
  }
  // Reached when none of the seeds matched. The exception fails the test, where returning some
  // other host's schedule would judge the rows against the wrong plan.
  throw std::logic_error("no seed draws that host");
}

BoxSeen FailureMessage(const std::wstring& caption, const std::wstring& text) {
  BoxSeen box;
  box.caption = caption;
  box.text = text;
  // A failure message belongs to the time after the installation has started;
  // MessageBeforeInstalling clears this flag and gets the verdict of an extra message.
  box.installing = true;
  return box;
}

BoxSeen ExitQuestion() {
  BoxSeen box;
  box.caption = L"Ukončení instalace";
  box.text = L"Instalace není dokončena. Opravdu chcete instalaci ukončit?";
  box.exitQuestion = true;
  // Marks the question as having been asked for. ExitQuestionAgainUnasked clears it on a second
  // question, and that alone makes the repetition a broken invariant.
  box.closeAskedSinceAnswer = true;
  return box;
}

// What a run that installed every file of the plan and was finished by the user shows.
Observations InstalledRun(const Schedule& schedule) {
  Observations seen;
  seen.mediaRoot = kMediaRoot;
  // One entry per copy step, in plan order, so targets[i] is the file of plan[i]. The values are
  // path, isNew, isOld and the size, which shows up in a verdict as "(100 bytes)".
  for (const install::CopyStep& step : schedule.set().plan) {
    seen.targets.push_back({std::wstring(kMainPath) + step.target, true, false, 100});
  }
  seen.completionSeen = true;
  seen.finished = true;
  seen.exitCode = kInstalled;
  // The clean run that follows is recorded as a success as well, so a row that is about the first
  // run need not mention it.
  seen.cleanRun.welcomeShown = true;
  seen.cleanRun.exitCode = kInstalled;
  return seen;
}

void MakeAllOld(Observations& seen) {
  // Both flags have to change together: a target with neither set is judged to be neither its old
  // file nor the new one, as TargetNeitherOldNorNew shows.
  for (TargetSeen& target : seen.targets) {
    target.isNew = false;
    target.isOld = true;
  }
}

// The run failed with the message and the user answered it; nothing was replaced.
void FailedWith(Observations& seen, const BoxSeen& message) {
  MakeAllOld(seen);
  // Replaces the whole list of boxes and copies the message, so a row must finish preparing the
  // message before the call and add further boxes after it.
  seen.boxes = {message};
  seen.completionSeen = false;
  seen.finished = false;
  // This answer is what gives the exit code 2 its meaning. A row in which something else ended the
  // run has to clear it again after the call.
  seen.failureAnswered = true;
  seen.exitCode = kFailed;
}

// The step is a zero-based index into the plan. One held target stops all the copies, not just
// those from its step on: with step 1 held, HeldTargetReplacedAnyway has target 0 replaced and
// expects "1 of 4 copies made, where the schedule calls for 0".
void HoldOpenForGood(Schedule& schedule, std::size_t step) {
  schedule.hold.kind = HoldKind::kLongOpen;
  schedule.hold.position.drawn = step;
}

void ChangeSource(Schedule& schedule, std::size_t step) {
  // Set together with the changed source, since UndisturbedOn leaves the schedule on development
  // media.
  schedule.releaseMedia = true;
  schedule.changedSource = PlanPosition{step};
}

// Builds the exact text that names the file of the given step. The path starts with the same root
// that InstalledRun stores in mediaRoot, so message and observations agree. The step must lie
// within the plan; the test asserts four steps before a row can call this.
std::wstring ChangedSourceMessage(const Schedule& schedule, std::size_t step) {
  return L"Vyskytla se chyba: Poškozený instalační soubor: " + std::wstring(kMediaRoot) +
         schedule.set().plan[step].source + L" s číslem 23";
}

// Used both as the name of the stalled read's file and as the name of a file left behind. The two
// must be equal for the leftover to be accepted as that of the stalled read.
constexpr wchar_t kStalledTemporary[] = L"~merako8-cestina-1.tmp";

// The first read stalls, and the event comes while it does.
std::function<void(Schedule&)> StalledWith(Action action) {
  // The action is captured by value because the returned function is stored in the table and runs
  // long after this call has returned.
  return [action](Schedule& schedule) {
    schedule.stall = Stall{2};
    schedule.events = {{Moment::kStalled, action}};
  };
}

// The session ended during the stall, whatever the installer answered: nothing replaced, no
// message, the code of a failure; the stalled read's temporary file left where the system cannot
// cancel its read.
void EndedDuringTheStall(Observations& seen, bool cancelled) {
  // A session that ended during the stall calls for 0 copies. The boxes stay empty, because no
  // message is expected from such a run.
  MakeAllOld(seen);
  seen.completionSeen = false;
  seen.finished = false;
  seen.sessionEndedAt = Moment::kStalled;
  seen.exitCode = kFailed;
  seen.stalledTemporary = kStalledTemporary;
  seen.stalledReadsCancelled = cancelled;
  // A cancelled read must leave no file, so the list is filled only in the other case. With false
  // the leftover passes; with true the same leftover brings a verdict, as
  // StalledReadsFileLeftThoughTheSystemCancelsItsRead checks.
  if (!cancelled) seen.temporaryAfterRun = {kStalledTemporary};
}

// One row of the table. The test calls the first function on a fresh schedule and the second on
// observations built from the result, so the second can rely on the changed schedule and needs to
// state only differences.
struct JudgeCase {
  const char* name;
  std::function<void(Schedule&)> schedule;                       // what the schedule did to the undisturbed run
  std::function<void(const Schedule&, Observations&)> observed;  // how the run differed from an installed one
  const char* verdict;  // a part of a verdict that the case must bring; nullptr when it must pass
};

// Does nothing on purpose: the test calls the function of each row without checking it, and
// calling an empty std::function throws std::bad_function_call.
void Undisturbed(Schedule&) {}

// The rows hold std::function objects and are built before main runs, calls of StalledWith
// included. Whatever is used while building them must not depend on objects of other source files
// that are initialised the same way.
const JudgeCase kCases[] = {
    // Runs that keep every invariant.
    {"InstalledAndFinished", Undisturbed, [](const Schedule&, Observations&) {}, nullptr},
    {"LeftAtTheExitQuestion", [](Schedule& s) { s.path = UserPath::kExitYes; },
     [](const Schedule&, Observations& seen) {
       MakeAllOld(seen);
       seen.boxes = {ExitQuestion()};
       seen.completionSeen = false;
       seen.finished = false;
       // The answer that accounts for exit code 1. InstalledCodeWithAnOldTarget repeats these
       // observations with code 0 and must bring a verdict.
       seen.leftByAnswer = true;
       seen.exitCode = kLeft;
     },
     nullptr},
    {"HeldTargetReported", [](Schedule& s) { HoldOpenForGood(s, 1); },
     [](const Schedule&, Observations& seen) { FailedWith(seen, FailureMessage(L"Spuštěná aplikace", L"text")); },
     nullptr},
    {"ChangedSourceNamed", [](Schedule& s) { ChangeSource(s, 2); },
     [](const Schedule& s, Observations& seen) {
       // The message must name the very step that the schedule changed.
       // ChangedSourceReportedWithAnotherFile names step 1 for a change at step 2 and is rejected.
       FailedWith(seen, FailureMessage(L"Chyba", ChangedSourceMessage(s, 2)));
     },
     nullptr},
    {"SessionEndedAtTheWelcomeWindow",
     [](Schedule& s) {
       s.events = {{Moment::kWelcome, Action::kEndSession}};
     },
     [](const Schedule&, Observations& seen) {
       MakeAllOld(seen);
       seen.completionSeen = false;
       seen.finished = false;
       seen.sessionEndedAt = Moment::kWelcome;
       // At the welcome window nothing has been started yet, so the end of the session means
       // leaving, code 1. Once the copy waits or a failure message is up, it means failure, code
       // 2.
       seen.exitCode = kLeft;
     },
     nullptr},
    {"SessionEndedWhileTheCopyWaitedBeforeItsMessage", [](Schedule& s) { HoldOpenForGood(s, 0); },
     [](const Schedule&, Observations& seen) {
       // Target 0 is held for good, which would normally call for a message. The session ended
       // before it could appear, so a run without boxes passes.
       MakeAllOld(seen);
       seen.completionSeen = false;
       seen.finished = false;
       seen.sessionEndedAt = Moment::kCopyWaits;
       seen.exitCode = kFailed;
     },
     nullptr},
    {"SessionRefusedDuringTheStallAndTheRunWentOn", StalledWith(Action::kEndSession),
     [](const Schedule&, Observations&) {}, nullptr},
    {"SessionEndedAnywayDuringAStallThatTheSystemCancels", StalledWith(Action::kEndSessionAnyway),
     [](const Schedule&, Observations& seen) { EndedDuringTheStall(seen, true); }, nullptr},
    {"SessionEndedAnywayLeftTheStalledReadsFileThatTheSystemCannotCancel", StalledWith(Action::kEndSessionAnyway),
     [](const Schedule&, Observations& seen) { EndedDuringTheStall(seen, false); }, nullptr},
    {"SecondStartGaveWay", Undisturbed,
     [](const Schedule&, Observations& seen) {
       // In order: the window the second start showed, whether that window counts against it, its
       // exit code, and what stood in front instead of the first run. No value in the last place
       // means there is nothing to report there.
       seen.secondStarts = {{"", false, kAlreadyRunning, std::nullopt}};
     },
     nullptr},
    {"SecondStartRanOnceTheFirstHadEnded", Undisturbed,
     [](const Schedule&, Observations& seen) {
       // A window is acceptable here because the first run was over. The same window with true in
       // the second place is the broken case in SecondStartShowedAWindow.
       seen.secondStarts = {{"Vítejte", false, std::nullopt, std::nullopt}};
     },
     nullptr},
    {"EndedFromOutsideLeavesItsTemporaryFiles",
     [](Schedule& s) {
       s.events = {{Moment::kCopyWaits, Action::kEndFromOutside}};
     },
     [](const Schedule&, Observations& seen) {
       MakeAllOld(seen);
       // Being stopped midway may leave a leading part of the plan replaced, here 1 of 4 files.
       seen.targets[0].isNew = true;
       seen.finished = false;
       seen.completionSeen = false;
       // With this flag set, an exit code that no answer means and a leftover temporary file both
       // pass; without it, each of them brings a verdict in rows further down.
       seen.endedFromOutside = true;
       seen.exitCode = 0xDEAD;
       seen.temporaryAfterRun = {L"~merako8-cestina-1.tmp"};
     },
     nullptr},
    {"ChangedSourceLeavesTheCleanRunFailing", [](Schedule& s) { ChangeSource(s, 0); },
     [](const Schedule& s, Observations& seen) {
       FailedWith(seen, FailureMessage(L"Chyba", ChangedSourceMessage(s, 0)));
       // The changed source is still there when the clean run reads it, so that run may fail and
       // leave targets old. ChangedSourceNamed keeps a successful clean run and passes too, so
       // both outcomes are accepted.
       seen.cleanRun.exitCode = kFailed;
       seen.cleanRun.targetsNotNew = {seen.targets[0].path};
     },
     nullptr},

    // Windows that came or went as they must not.
    {"BoxOverAnother", Undisturbed,
     [](const Schedule&, Observations& seen) {
       BoxSeen second = ExitQuestion();
       // Only the second question is marked, since a single exit question is acceptable by itself.
       second.overAnotherBox = true;
       seen.boxes = {ExitQuestion(), second};
     },
     "came up over another one"},
    {"ExitQuestionWhileInstalling", Undisturbed,
     [](const Schedule&, Observations& seen) {
       BoxSeen question = ExitQuestion();
       question.installing = true;
       seen.boxes = {question};
     },
     "the exit question came up after the installation had started"},
    {"ExitQuestionAgainUnasked", Undisturbed,
     [](const Schedule&, Observations& seen) {
       BoxSeen again = ExitQuestion();
       // The first question keeps its cause, so the verdict can come only from the repetition.
       again.closeAskedSinceAnswer = false;
       seen.boxes = {ExitQuestion(), again};
     },
     "came up again, though nothing asked"},
    {"MessageBeforeInstalling", Undisturbed,
     [](const Schedule&, Observations& seen) {
       BoxSeen early = FailureMessage(L"Chyba", L"text");
       early.installing = false;
       seen.boxes = {early};
     },
     "an extra message"},
    {"SecondFailureMessage", [](Schedule& s) { HoldOpenForGood(s, 1); },
     [](const Schedule&, Observations& seen) {
       FailedWith(seen, FailureMessage(L"Spuštěná aplikace", L"text"));
       // Added after FailedWith, which would otherwise overwrite it. The held target accounts for
       // the first message, so the verdict must quote the second one.
       seen.boxes.push_back(FailureMessage(L"Chyba", L"again"));
     },
     "an extra message \"Chyba\": again"},
    {"MessageAfterTheCompletionWindow", Undisturbed,
     [](const Schedule&, Observations& seen) {
       BoxSeen late = FailureMessage(L"Chyba", L"text");
       late.afterCompletion = true;
       seen.boxes = {late};
     },
     "an extra message"},
    {"MessageGoneUnanswered", [](Schedule& s) { HoldOpenForGood(s, 1); },
     [](const Schedule&, Observations& seen) {
       BoxSeen gone = FailureMessage(L"Spuštěná aplikace", L"text");
       // The verdict carries this text on after a semicolon, which is why the expected string ends
       // with it.
       gone.goneUnanswered = "the run went on";
       FailedWith(seen, gone);
     },
     "went away before it was answered; the run went on"},
    {"CompletionGoneUnanswered", Undisturbed,
     [](const Schedule&, Observations& seen) { seen.completionGoneUnanswered = {"the run had ended with 0"}; },
     "the completion window went away"},
    {"CompletionWithoutFinishButton", Undisturbed,
     [](const Schedule&, Observations& seen) { seen.completionWithoutFinishButton = 1; }, "has no finish button"},
    {"ReplacedUnderTheExitQuestion", Undisturbed,
     [](const Schedule&, Observations& seen) { seen.replacedUnderExitQuestion = {seen.targets[0].path}; },
     "was replaced while the exit question waited"},
    {"CompletionBesideTheExitQuestion", Undisturbed,
     [](const Schedule&, Observations& seen) { seen.completionBesideExitQuestion = 1; },
     "the completion window came up beside the exit question"},
    {"WelcomeWindowMissing", Undisturbed,
     [](const Schedule&, Observations& seen) { seen.welcomeMissing = "the run had ended with 2"; },
     "the welcome window did not come up; the run had ended with 2"},

    // What other programs could do to the run.
    {"TemporaryFileWritten", Undisturbed, [](const Schedule&, Observations& seen) { seen.temporaryWritten = 1; },
     "wrote into the checked temporary file"},
    {"TemporaryFileDeleted", Undisturbed, [](const Schedule&, Observations& seen) { seen.temporaryDeleted = 1; },
     "deleted the checked temporary file"},
    {"SessionKeptFromEnding", Undisturbed,
     [](const Schedule&, Observations& seen) { seen.sessionKeptFromEnding = {Moment::kMessageBox}; },
     "kept the session from ending at the failure message"},
    {"FirstNotInFrontAfterTheSecondGaveWay", Undisturbed,
     [](const Schedule&, Observations& seen) {
       // The text is quoted unchanged in the verdict, its quotation marks included.
       seen.secondStarts = {{"", false, kAlreadyRunning, std::string("\"Another program\" (class X)")}};
     },
     "is not in front: \"Another program\" (class X) of another program is"},
    {"NoWindowInFrontAfterTheSecondGaveWay", Undisturbed,
     [](const Schedule&, Observations& seen) {
       // A string that is present but empty says that no window was in front. That differs from
       // std::nullopt, with which SecondStartGaveWay passes.
       seen.secondStarts = {{"", false, kAlreadyRunning, std::string()}};
     },
     "is not in front: no window is"},
    {"SecondStartShowedAWindow", Undisturbed,
     [](const Schedule&, Observations& seen) {
       seen.secondStarts = {{"Vítejte", true, std::nullopt, std::nullopt}};
     },
     "the second start showed a window of its own"},
    {"SecondStartDidNotEnd", Undisturbed,
     [](const Schedule&, Observations& seen) {
       // Neither a window nor an exit code: the second start can then have neither run by itself
       // nor given way.
       seen.secondStarts = {{"", false, std::nullopt, std::nullopt}};
     },
     "the second start did not end"},
    {"SecondStartEndedWithAnotherCode", Undisturbed,
     [](const Schedule&, Observations& seen) {
       seen.secondStarts = {{"", false, kInstalled, std::nullopt}};
     },
     "not with the code of a start that gave way (3)"},

    // The exit code against the answers.
    {"RunDidNotEnd", Undisturbed,
     [](const Schedule&, Observations& seen) {
       // No exit code stands for a run that never ended; the verdict then lists the windows
       // recorded below.
       seen.exitCode.reset();
       seen.windowsOfUnendedRun = {L"Ukončení instalace"};
     },
     "the run did not end; its windows: \"Ukončení instalace\""},
    {"CrashCode", Undisturbed, [](const Schedule&, Observations& seen) { seen.exitCode = 0xC0000005; },
     "the run ended with 0xC0000005, which no answer means"},
    {"EndedBeforeAnyAnswer", Undisturbed,
     [](const Schedule&, Observations& seen) {
       // Without the finish there is no answer left in the observations, so code 2 has nothing
       // that could explain it.
       seen.finished = false;
       seen.exitCode = kFailed;
     },
     "before the user gave an answer that ends it"},
    {"FailedThoughFinished", Undisturbed, [](const Schedule&, Observations& seen) { seen.exitCode = kFailed; },
     "but the answers given mean 0"},
    {"LeftThoughTheSessionEndedAtTheMessage", [](Schedule& s) { HoldOpenForGood(s, 1); },
     [](const Schedule&, Observations& seen) {
       FailedWith(seen, FailureMessage(L"Spuštěná aplikace", L"text"));
       // Takes back the answer that FailedWith recorded, so that the end of the session at the
       // message is what decides the expected code 2.
       seen.failureAnswered = false;
       seen.sessionEndedAt = Moment::kMessageBox;
       seen.exitCode = kLeft;
     },
     "the run ended with 1, but the answers given mean 2"},
    {"SessionLetEndDuringTheStall", StalledWith(Action::kEndSession),
     [](const Schedule&, Observations& seen) {
       EndedDuringTheStall(seen, true);
       // The schedule only asks to end the session here, and the installer has to refuse while it
       // installs. The counterpart that passes is an installed run with no change at all.
       seen.sessionLetEndWhileInstalling = {Moment::kStalled};
     },
     "the installer let the session end at the stalled read's temporary file, while it installed"},
    {"SessionEndedAnywayDuringTheStallYetTheRunInstalled", StalledWith(Action::kEndSessionAnyway),
     [](const Schedule&, Observations& seen) { seen.sessionEndedAt = Moment::kStalled; },
     "4 of 4 copies made, where the schedule calls for 0"},
    {"SessionEndedAnywayDuringTheStallWithTheCodeOfLeaving", StalledWith(Action::kEndSessionAnyway),
     [](const Schedule&, Observations& seen) {
       EndedDuringTheStall(seen, true);
       // Overwrites the code of a failure that EndedDuringTheStall has just set, so it has to come
       // after that call.
       seen.exitCode = kLeft;
     },
     "the run ended with 1, but the answers given mean 2"},
    {"InstalledCodeWithAnOldTarget", [](Schedule& s) { s.path = UserPath::kExitYes; },
     [](const Schedule&, Observations& seen) {
       MakeAllOld(seen);
       seen.boxes = {ExitQuestion()};
       seen.completionSeen = false;
       seen.finished = false;
       seen.leftByAnswer = true;
       seen.exitCode = kInstalled;
     },
     "the run ended with 0, but C:\\Merako\\"},

    // The final state against the schedule.
    {"TargetNeitherOldNorNew", Undisturbed, [](const Schedule&, Observations& seen) { seen.targets[0].isNew = false; },
     "is neither its old file nor the new one of its set (100 bytes)"},
    {"ReplacedTargetsWithAGap", Undisturbed,
     [](const Schedule&, Observations& seen) {
       // Leaves targets 0, 2 and 3 new with 1 old. Files are replaced in plan order, so an old one
       // may be followed only by old ones.
       seen.targets[1].isNew = false;
       seen.targets[1].isOld = true;
     },
     "no leading part of the plan"},
    {"FileOutsideThePlanChanged", Undisturbed,
     [](const Schedule&, Observations& seen) { seen.changedOutsidePlan = {L"Merako.exe"}; },
     "Merako.exe, which the plan leaves alone, changed"},
    {"HeldTargetReplacedAnyway", [](Schedule& s) { HoldOpenForGood(s, 1); },
     [](const Schedule&, Observations& seen) {
       FailedWith(seen, FailureMessage(L"Spuštěná aplikace", L"text"));
       // Set after FailedWith, which makes all targets old. One replaced file at the start would
       // be a valid leading part, so the verdict has to come from the number of copies that the
       // schedule calls for.
       seen.targets[0].isNew = true;
     },
     "1 of 4 copies made, where the schedule calls for 0"},
    {"HeldTargetReportedWithAnotherMessage", [](Schedule& s) { HoldOpenForGood(s, 1); },
     [](const Schedule&, Observations& seen) { FailedWith(seen, FailureMessage(L"Chyba", L"text")); },
     "the final state calls for \"Spuštěná aplikace\" (70)"},
    {"ChangedSourceReportedWithAnotherFile", [](Schedule& s) { ChangeSource(s, 2); },
     [](const Schedule& s, Observations& seen) {
       FailedWith(seen, FailureMessage(L"Chyba", ChangedSourceMessage(s, 1)));
     },
     "the final state calls for Vyskytla se chyba"},
    {"InstalledWithAFailureMessage", Undisturbed,
     [](const Schedule&, Observations& seen) { seen.boxes = {FailureMessage(L"Chyba", L"text")}; },
     "the final state calls for no message"},
    {"InstalledWithoutTheCompletionWindow", Undisturbed,
     [](const Schedule&, Observations& seen) { seen.completionSeen = false; }, "yet no completion window came up"},
    {"RenamesStoppedForNoReason", Undisturbed,
     [](const Schedule&, Observations& seen) { FailedWith(seen, FailureMessage(L"Chyba", L"text")); },
     "was not replaced, and nothing in the schedule stops the renames"},

    // What the run and the clean run after it leave.
    {"TemporaryFileAfterTheRun", Undisturbed,
     [](const Schedule&, Observations& seen) { seen.temporaryAfterRun = {L"~merako8-cestina-1.tmp"}; },
     "temporary files left after the run: ~merako8-cestina-1.tmp"},
    {"TemporaryFileAfterTheCleanRun", Undisturbed,
     [](const Schedule&, Observations& seen) { seen.temporaryAfterCleanRun = {L"~merako8-cestina-2.tmp"}; },
     "temporary files left after a clean run that followed"},
    {"StalledReadsFileLeftThoughTheSystemCancelsItsRead", StalledWith(Action::kEndSessionAnyway),
     [](const Schedule&, Observations& seen) {
       EndedDuringTheStall(seen, true);
       seen.temporaryAfterRun = {kStalledTemporary};
     },
     "temporary files left after the run: ~merako8-cestina-1.tmp"},
    {"AnotherFileLeftBesideTheStalledReadsFile", StalledWith(Action::kEndSessionAnyway),
     [](const Schedule&, Observations& seen) {
       EndedDuringTheStall(seen, false);
       // The stalled read's file alone would pass here. With a second file beside it, the verdict
       // lists both names.
       seen.temporaryAfterRun.push_back(L"~merako8-cestina-2.tmp");
     },
     "temporary files left after the run: ~merako8-cestina-1.tmp, ~merako8-cestina-2.tmp"},
    {"StalledReadsFileLeftAfterAnUndisturbedRun", StalledWith(Action::kEnter),
     [](const Schedule&, Observations& seen) {
       // The event does not end the session and the run finishes normally, so even a file that
       // belongs to the stalled read must be gone afterwards.
       seen.stalledTemporary = kStalledTemporary;
       seen.temporaryAfterRun = {kStalledTemporary};
     },
     "temporary files left after the run: ~merako8-cestina-1.tmp"},
    {"CleanRunWithoutWelcome", Undisturbed,
     [](const Schedule&, Observations& seen) { seen.cleanRun.welcomeShown = false; },
     "the clean run showed no welcome window"},
    {"CleanRunDidNotEnd", Undisturbed, [](const Schedule&, Observations& seen) { seen.cleanRun.exitCode.reset(); },
     "the clean run did not end"},
    {"CleanRunFailed", Undisturbed, [](const Schedule&, Observations& seen) { seen.cleanRun.exitCode = kFailed; },
     "the clean run that followed ended with 2, not as installed"},
    {"CleanRunLeftATargetOld", Undisturbed,
     [](const Schedule&, Observations& seen) { seen.cleanRun.targetsNotNew = {seen.targets[3].path}; },
     "after the clean run that followed, C:\\Merako\\"},
};

// Each invariant on observations of a run on a host whose set copies four files: a case that keeps
// them all passes, and each case that breaks one brings its verdict.
TEST(InterferenceJudge, BringsTheVerdictOfEachBrokenInvariantAndNoneForAKeptOne) {
  for (const JudgeCase& row : kCases) {
    // All rows share one test, so this adds the row's name to each failure reported while it is
    // judged.
    SCOPED_TRACE(row.name);
    // Drawn anew for each row, so that no change made by one row reaches the next.
    Schedule schedule = UndisturbedOn("8.1");
    row.schedule(schedule);
    // Rows index the plan and the targets up to 3 and expect texts such as "1 of 4", so another
    // size would invalidate them. The assertion leaves the whole test at once, before an index can
    // run past the end.
    ASSERT_EQ(schedule.set().plan.size(), 4u);
    Observations seen = InstalledRun(schedule);
    row.observed(schedule, seen);
    const std::vector<std::string> verdicts = Judge(schedule, seen);
    if (row.verdict == nullptr) {
      // Compared with an empty list instead of testing for emptiness, so that a failure prints the
      // unexpected verdicts.
      EXPECT_EQ(verdicts, std::vector<std::string>{});
      continue;
    }
    // One verdict containing the text is enough, and further verdicts are tolerated, because a
    // single change can break several invariants. An empty list matches nothing and fails the row.
    const bool brought = std::any_of(verdicts.begin(), verdicts.end(), [&](const std::string& verdict) {
      return verdict.find(row.verdict) != std::string::npos;
    });
    EXPECT_TRUE(brought) << "verdicts: " << ::testing::PrintToString(verdicts);
  }
}

}  // namespace
}  // namespace interference
