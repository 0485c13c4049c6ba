#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "install/resource_sets.h"
#include "tests/support/narrow.h"

// What other programs do to one installer run, and when: a schedule drawn from a seed, so that a
// run that broke an invariant replays from its seed alone.
namespace interference {

// A small generator of its own (splitmix64): the same seed gives the same schedule on every
// machine and with every standard library.
class SeededChoices {
 public:
  explicit SeededChoices(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // A number from 0 to count - 1.
  std::size_t Below(std::size_t count) { return static_cast<std::size_t>(Next() % count); }
  int Between(int low, int high) { return low + static_cast<int>(Below(static_cast<std::size_t>(high - low + 1))); }

 private:
  std::uint64_t state_;
};

// Moments that the driver sees, to which the events are bound instead of to times.
enum class Moment {
  kWelcome,       // the welcome window came up
  kCopyWaits,     // the temporary file of the held target's copy appeared: the copy waits for the holder
  kExitQuestion,  // the exit question came up
  kMessageBox,    // the installation's failure message came up
  kCompletion,    // the completion window came up
  kStalled,       // the stalled read's temporary file appeared: the first copy's read waits for the media
};

enum class Action {
  kCloseMessage,  // WM_CLOSE to the installer's window
  kCloseBox,      // WM_SYSCOMMAND SC_CLOSE, as the close box and the taskbar's Close
  kAltF4,         // Alt+F4 on the keyboard
  kQuit,          // WM_QUIT posted to the installer's window thread
  kEnter,
  kSpace,
  kEscape,
  kClickOnWindow,            // the mouse on the welcome window's exit button, where the finish button comes up
  kClickOffWindow,           // the mouse on the desktop, beside every window
  kSecondStart,              // the installer started again from the same media
  kChangeTemporary,          // another program writes into the checked temporary file
  kDeleteTemporary,          // another program deletes the checked temporary file
  kSentClose,                // WM_CLOSE sent twice, not posted: each runs at the installer's next read of its queue
  kEndSession,               // the end of the session (log off): WM_QUERYENDSESSION, then WM_ENDSESSION
  kEndFromOutside,           // the installer ended from outside (TerminateProcess), as a user ends a program that hangs
  kChangeTemporaryHeldOpen,  // another program writes into the temporary file while the target is held open
  kDeleteTemporaryHeldOpen,  // another program deletes the temporary file while the target is held open
  kCloseEveryWindow,         // WM_CLOSE posted to every top-level window of the run but its message boxes, hidden ones
                             // included
  kClickWelcomeButtons,      // BM_CLICK posted and sent to the welcome window's install and exit buttons
  kFinishEarly,       // BM_CLICK posted and sent to the finish button of the completion window while it is hidden
  kEndSessionAnyway,  // the session ends whatever the installer answers: WM_QUERYENDSESSION, then WM_ENDSESSION(TRUE)
};

// The hold that an event needs: the temporary file is there to act on only while the copy waits for
// a holder, under a mapping at the rename, under an open handle where the target is looked at.
enum class HoldNeeded { kNone, kMapped, kOpen };

struct ActionKind {
  Action action;
  const char* name;             // how a report says it
  std::vector<Moment> moments;  // where the driver may do it without answering for the user
  HoldNeeded needs;
};

// Every kind of event, the one table of them.
const std::vector<ActionKind>& ActionKinds();
const ActionKind& KindOf(Action action);

// Events that the installer does not withstand yet, at the moments where it does not. The
// generator still draws them, so that a seed keeps its schedule, but the driver leaves them out
// unless INTERFERENCE_PENDING names them (or says all). A row goes once its mend has landed.
struct AwaitingMend {
  const char* id;
  Action action;
  std::vector<Moment> moments;
};
const std::vector<AwaitingMend>& AwaitingMends();
// The row that holds the event back; nullptr when the event runs.
const AwaitingMend* AwaitedMendOf(Action action, Moment moment);

// How a program holds one target: briefly (a scanner: let go some time after the copy's temporary
// file appears) or as long as the run lasts (the running host), by an open handle or a mapping.
enum class HoldKind { kNone, kBriefOpen, kBriefMapped, kLongOpen, kLongMapped };

// A copy of the plan, drawn as a position in a fixed range and fitted to the plan where it is used:
// the draw never reads a plan, so a change to a plan's table keeps every other part of each seed's
// schedule. The range is a multiple of every plan size up to 16, and the fit is the position modulo
// the plan's size: on the plans of today each seed keeps the copy it drew before positions came.
struct PlanPosition {
  static constexpr std::size_t kRange = 720720;
  std::size_t drawn = 0;
  std::size_t In(std::size_t steps) const { return drawn % steps; }
};

struct Hold {
  HoldKind kind = HoldKind::kNone;
  PlanPosition position;  // the copy whose target is held
  int briefMs = 0;        // how long after its temporary file appears a brief holder lets go
  bool mapped() const { return kind == HoldKind::kBriefMapped || kind == HoldKind::kLongMapped; }
  bool brief() const { return kind == HoldKind::kBriefOpen || kind == HoldKind::kBriefMapped; }
};

// The host: what its registry says and the set whose plan the installer copies for it.
struct Host {
  const char* name;
  const wchar_t* appName;
  const wchar_t* updateVersion;
  const install::ResourceSet& (*set)();
  bool readOnlyLibraries;  // the trial host ships its libraries read-only
};

enum class UserPath { kInstall, kExitNoThenInstall, kExitYes };

struct Event {
  Moment moment;
  Action action;
};

// A read of the media that stalls as a scratched CD's does: the plan's first source answers nothing
// for some seconds after its copy has begun, then its bytes come. Nothing is decided before it
// ends, for the board waits for the plan's first job, so the outcome stays the schedule's.
struct Stall {
  int seconds = 0;
};

struct Schedule {
  std::uint64_t seed = 0;
  const Host* host = nullptr;
  bool releaseMedia = false;                  // the installer built with the media's list of files
  std::optional<PlanPosition> changedSource;  // release media only: the copy whose source has a byte changed
  UserPath path = UserPath::kInstall;
  Hold hold;
  std::vector<Event> events;
  int readingMs = 0;           // how long the user reads each message and the completion window
  std::optional<Stall> stall;  // development media only: a release list refuses a pipe by its size

  const install::ResourceSet& set() const { return host->set(); }
  // The positions fitted to the plan: the index of the held copy, and of the changed source, which
  // is never the held one.
  std::size_t heldStep() const;
  std::optional<std::size_t> changedStep() const;
};

Schedule DrawSchedule(std::uint64_t seed);
// The source whose read stalls, relative to the media's root ("dll\\810\\MainTextEN.dll").
std::wstring StalledSource(const Schedule& schedule);

// The outcome that the schedule calls for: the copy that must fail and why, or none. Every file is
// read and every target looked at before the first rename, so a changed source or a target held
// open fails the run with no target replaced; a mapping of a target, which on Wine only the rename
// meets, lets the renames before it take place.
enum class Cause { kNone, kHeld, kChangedSource };
struct ExpectedOutcome {
  bool leaves = false;       // the user leaves before installing
  std::size_t replaced = 0;  // how many targets of the plan, from its first, are replaced
  Cause failure = Cause::kNone;
  std::size_t failingStep = 0;  // the copy of the plan that fails, when one does
};
ExpectedOutcome Expect(const Schedule& schedule);

const char* MomentName(Moment moment);
using testing_support::Narrow;
// The schedule, one line per part, for the report of a failed run and for its replay.
std::vector<std::string> Describe(const Schedule& schedule);

}  // namespace interference
