#include "tests/ui/interference_schedule.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace interference {
namespace {

using M = Moment;

const install::ResourceSet& SetOf(const wchar_t* updateVersion) {
  const install::ResourceSet* set = install::SetForUpdateVersion(updateVersion);
  if (set == nullptr) throw std::logic_error("a host of the hunt has no set");
  return *set;
}

// Hosts whose sets copy four files and three (from 8.5 on), the trial's read-only ones included.
const std::array<Host, 7> kHosts{{
    {"8.1", L"Merako Version 8.1", L"810", []() -> const install::ResourceSet& { return SetOf(L"810"); }, false},
    {"8.2", L"Merako Version 8.2", L"820", []() -> const install::ResourceSet& { return SetOf(L"820"); }, false},
    {"8.3.12", L"Merako Version 8.3", L"8_3_12", []() -> const install::ResourceSet& { return SetOf(L"8_3_12"); },
     false},
    {"8.4 LE", L"Merako LE Version 8", L"840", []() -> const install::ResourceSet& { return SetOf(L"840"); }, false},
    {"8.5", L"Merako Version 8.5", L"850", []() -> const install::ResourceSet& { return SetOf(L"850"); }, false},
    {"8.6", L"Merako Version 8.6", L"860", []() -> const install::ResourceSet& { return SetOf(L"860"); }, false},
    {"8.2 Trial", L"Merako Version 8.2 Trial", L"810", install::TrialSet, true},
}};

const char* HoldName(HoldKind kind) {
  static constexpr std::array<const char*, 5> kNames{"none", "a scanner opens", "a program maps",
                                                     "the running host holds open", "the running host maps"};
  return kNames[static_cast<std::size_t>(kind)];
}

// The session ends at the welcome window or the exit question: the installer ends without installing.
bool SessionEndsBeforeInstalling(const Schedule& schedule) {
  return std::any_of(schedule.events.begin(), schedule.events.end(), [](const Event& event) {
    return event.action == Action::kEndSession && (event.moment == M::kWelcome || event.moment == M::kExitQuestion);
  });
}

// Whether the copy may come to wait for the holder, as far as the draw can tell without a plan. A
// holder that has the target open is met where the target is looked at, once every file before it
// is read: unless a changed source before it fails the run first, which only the plan's order can
// say, so the draw allows for the wait. A mapping only the renames meet, and a changed source never
// lets them begin.
bool CopyMayWaitForTheHolder(const Schedule& schedule) {
  if (schedule.hold.kind == HoldKind::kNone) return false;
  return !(schedule.hold.mapped() && schedule.changedSource);
}

bool Installs(const Schedule& schedule) {
  return schedule.path != UserPath::kExitYes && !SessionEndsBeforeInstalling(schedule);
}

bool HasEvent(const Schedule& schedule, Action action, std::optional<Moment> moment = std::nullopt) {
  return std::any_of(schedule.events.begin(), schedule.events.end(), [&](const Event& event) {
    return event.action == action && (!moment || event.moment == *moment);
  });
}

bool FailureCalledFor(const Schedule& schedule) {
  return schedule.changedSource || schedule.hold.kind == HoldKind::kLongOpen ||
         schedule.hold.kind == HoldKind::kLongMapped;
}

// The moments that a run of the schedule may come to, whatever its events do to it. They depend on
// no plan, so that the events drawn for them do not either.
std::vector<Moment> MomentsReached(const Schedule& schedule) {
  std::vector<Moment> reached{M::kWelcome};
  if (schedule.path != UserPath::kInstall) reached.push_back(M::kExitQuestion);
  if (!Installs(schedule)) return reached;
  if (schedule.stall) reached.push_back(M::kStalled);
  if (CopyMayWaitForTheHolder(schedule)) reached.push_back(M::kCopyWaits);
  reached.push_back(FailureCalledFor(schedule) ? M::kMessageBox : M::kCompletion);
  return reached;
}

bool HasTheHoldItNeeds(const ActionKind& kind, const Hold& hold) {
  switch (kind.needs) {
    case HoldNeeded::kNone:
      return true;
    case HoldNeeded::kMapped:
      return hold.mapped();
    case HoldNeeded::kOpen:
      return hold.kind == HoldKind::kBriefOpen || hold.kind == HoldKind::kLongOpen;
  }
  return false;
}

bool CanHappen(const ActionKind& kind, Moment moment, const Schedule& schedule, const std::vector<Moment>& reached) {
  if (!HasTheHoldItNeeds(kind, schedule.hold)) return false;
  return std::find(kind.moments.begin(), kind.moments.end(), moment) != kind.moments.end() &&
         std::find(reached.begin(), reached.end(), moment) != reached.end();
}

// Where the kinds of each hunt begin in the table; the table's end closes the last. The first hunt's
// kinds lead it, and each later hunt's are drawn after everything of a schedule that came before
// them, so that each seed keeps the schedule it had before they came, and the seeds that found
// faults still show them. The last hunt's kinds come with a stalled read, drawn with it.
constexpr std::array<std::size_t, 5> kFirstKindOfEachHunt{0, 12, 14, 17, 20};
constexpr std::size_t kStallHunt = 4;

std::size_t EndOfHunt(std::size_t hunt) {
  return hunt + 1 < kFirstKindOfEachHunt.size() ? kFirstKindOfEachHunt[hunt + 1] : ActionKinds().size();
}

bool AnyCanHappen(const Schedule& schedule, std::size_t first, std::size_t last) {
  const std::vector<Moment> reached = MomentsReached(schedule);
  for (std::size_t index = first; index < last; ++index) {
    const ActionKind& kind = ActionKinds()[index];
    for (const Moment moment : kind.moments) {
      if (CanHappen(kind, moment, schedule, reached)) return true;
    }
  }
  return false;
}

PlanPosition DrawPosition(SeededChoices& choices) { return {choices.Below(PlanPosition::kRange)}; }

// An event of the kinds from `first` to `last` (excluded) at a moment that the run may reach; half
// of them, where there is one, while the copy waits for the holder: that is where other programs'
// actions found most faults.
Event DrawEvent(SeededChoices& choices, const Schedule& schedule, std::size_t first, std::size_t last) {
  const std::vector<Moment> reached = MomentsReached(schedule);
  const bool copyReached = std::find(reached.begin(), reached.end(), M::kCopyWaits) != reached.end();
  const bool duringCopy = copyReached && choices.Below(2) == 0;
  for (;;) {
    const ActionKind& kind = ActionKinds()[first + choices.Below(last - first)];
    const Moment moment = duringCopy ? M::kCopyWaits : kind.moments[choices.Below(kind.moments.size())];
    if (CanHappen(kind, moment, schedule, reached)) return {moment, kind.action};
  }
}

// What other programs and the user may do while the read stalls, the session's ends first: a
// schedule that ends the session elsewhere already draws from the rest, for one run has one session.
constexpr std::array<Action, 8> kDuringStall{
    Action::kEndSession, Action::kEndSessionAnyway, Action::kCloseMessage, Action::kCloseBox,
    Action::kAltF4,      Action::kEscape,           Action::kEnter,        Action::kSentClose};
constexpr std::size_t kSessionEndsDuringStall = 2;

// A quarter of the schedules on development media that come to install get a stalled read of the
// plan's first source, for one to three seconds, with one event while it stalls. Release media
// never do: their list refuses a pipe by its size before its read.
void DrawStall(SeededChoices& choices, Schedule& schedule) {
  if (schedule.releaseMedia || !Installs(schedule) || choices.Below(4) != 0) return;
  schedule.stall = Stall{choices.Between(1, 3)};
  const std::size_t first = HasEvent(schedule, Action::kEndSession) ? kSessionEndsDuringStall : 0;
  schedule.events.push_back({M::kStalled, kDuringStall[first + choices.Below(kDuringStall.size() - first)]});
}

// The session ends, whatever the installer answers, while the first read stalls: before any rename.
bool SessionEndsDuringTheStall(const Schedule& schedule) {
  return HasEvent(schedule, Action::kEndSessionAnyway, M::kStalled);
}

}  // namespace

std::uint64_t SeededChoices::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

const std::vector<ActionKind>& ActionKinds() {
  constexpr auto kWelcome = M::kWelcome, kCopy = M::kCopyWaits, kQuestion = M::kExitQuestion, kMessage = M::kMessageBox,
                 kCompletion = M::kCompletion, kStalled = M::kStalled;
  static const std::vector<ActionKind> kinds{
      {Action::kCloseMessage, "WM_CLOSE", {kWelcome, kCopy, kQuestion, kMessage}, HoldNeeded::kNone},
      {Action::kCloseBox, "SC_CLOSE", {kWelcome, kCopy, kQuestion, kMessage}, HoldNeeded::kNone},
      {Action::kAltF4, "Alt+F4", {kWelcome, kCopy}, HoldNeeded::kNone},
      {Action::kQuit, "WM_QUIT", {kWelcome, kCopy, kQuestion, kMessage, kCompletion}, HoldNeeded::kNone},
      {Action::kEnter, "Enter", {kCopy}, HoldNeeded::kNone},
      {Action::kSpace, "Space", {kCopy}, HoldNeeded::kNone},
      {Action::kEscape, "Escape", {kWelcome, kCopy, kCompletion}, HoldNeeded::kNone},
      {Action::kClickOnWindow, "click on the exit button", {kCopy}, HoldNeeded::kNone},
      {Action::kClickOffWindow,
       "click beside the windows",
       {kWelcome, kCopy, kQuestion, kMessage, kCompletion},
       HoldNeeded::kNone},
      {Action::kSecondStart, "second start", {kWelcome, kCopy, kQuestion, kMessage, kCompletion}, HoldNeeded::kNone},
      {Action::kChangeTemporary, "change the temporary file", {kCopy}, HoldNeeded::kMapped},
      {Action::kDeleteTemporary, "delete the temporary file", {kCopy}, HoldNeeded::kMapped},
      // The second hunt's (kFirstKindOfEachHunt): drawn after the first's and the reading time.
      {Action::kSentClose, "WM_CLOSE sent twice", {kWelcome, kCopy, kQuestion, kMessage}, HoldNeeded::kNone},
      {Action::kEndSession,
       "end of the session",
       {kWelcome, kCopy, kQuestion, kMessage, kCompletion},
       HoldNeeded::kNone},
      // The third hunt's: drawn after the second's.
      {Action::kEndFromOutside, "ended from outside, then run again", {kCopy}, HoldNeeded::kNone},
      {Action::kChangeTemporaryHeldOpen, "change the temporary file of a target held open", {kCopy}, HoldNeeded::kOpen},
      {Action::kDeleteTemporaryHeldOpen, "delete the temporary file of a target held open", {kCopy}, HoldNeeded::kOpen},
      // The fourth hunt's: drawn after the third's. Other programs and assistive technology work every
      // window of the run, the hidden completion window and the buttons under a box included.
      {Action::kCloseEveryWindow,
       "WM_CLOSE to every window, hidden ones included",
       {kWelcome, kCopy, kQuestion, kMessage},
       HoldNeeded::kNone},
      {Action::kClickWelcomeButtons,
       "BM_CLICK posted and sent to the install and exit buttons",
       {kCopy, kQuestion, kMessage, kCompletion},
       HoldNeeded::kNone},
      {Action::kFinishEarly, "the hidden finish button pressed", {kCopy, kMessage}, HoldNeeded::kNone},
      // The fifth hunt's: drawn with the stalled read (kDuringStall), after the fourth's.
      {Action::kEndSessionAnyway, "the session ended anyway", {kStalled}, HoldNeeded::kNone},
  };
  return kinds;
}

const std::vector<AwaitingMend>& AwaitingMends() {
  // None at present: every event runs at every moment it is drawn for.
  static const std::vector<AwaitingMend> awaiting{};
  return awaiting;
}

const AwaitingMend* AwaitedMendOf(Action action, Moment moment) {
  for (const AwaitingMend& row : AwaitingMends()) {
    if (row.action == action && std::find(row.moments.begin(), row.moments.end(), moment) != row.moments.end()) {
      return &row;
    }
  }
  return nullptr;
}

const ActionKind& KindOf(Action action) {
  for (const ActionKind& kind : ActionKinds()) {
    if (kind.action == action) return kind;
  }
  throw std::logic_error("an action without a kind");
}

Schedule DrawSchedule(std::uint64_t seed) {
  SeededChoices choices(seed);
  Schedule schedule;
  schedule.seed = seed;
  schedule.host = &kHosts[choices.Below(kHosts.size())];
  schedule.releaseMedia = choices.Below(2) == 0;
  const std::size_t path = choices.Below(10);
  schedule.path = path == 0 ? UserPath::kExitYes : path == 1 ? UserPath::kExitNoThenInstall : UserPath::kInstall;
  const std::size_t hold = choices.Below(10);
  schedule.hold.kind = hold < 2 ? HoldKind::kNone : static_cast<HoldKind>(1 + (hold - 2) / 2);
  schedule.hold.position = DrawPosition(choices);
  schedule.hold.briefMs = choices.Between(100, 250);
  if (schedule.releaseMedia && choices.Below(3) == 0) schedule.changedSource = DrawPosition(choices);
  const std::size_t events = 1 + choices.Below(3);
  for (std::size_t i = 0; i < events; ++i) {
    schedule.events.push_back(DrawEvent(choices, schedule, 0, EndOfHunt(0)));
  }
  schedule.readingMs = choices.Between(300, 700);
  // A third of the schedules get one event of each later hunt's kinds too, where one can happen.
  for (std::size_t hunt = 1; hunt < kStallHunt; ++hunt) {
    const std::size_t first = kFirstKindOfEachHunt[hunt];
    if (choices.Below(3) == 0 && AnyCanHappen(schedule, first, EndOfHunt(hunt))) {
      schedule.events.push_back(DrawEvent(choices, schedule, first, EndOfHunt(hunt)));
    }
  }
  DrawStall(choices, schedule);
  return schedule;
}

std::wstring StalledSource(const Schedule& schedule) { return schedule.set().plan.front().source + 1; }

std::size_t Schedule::heldStep() const { return hold.position.In(set().plan.size()); }

std::optional<std::size_t> Schedule::changedStep() const {
  if (!changedSource) return std::nullopt;
  // Never the held copy: whether its temporary file is seen before the check refuses it is a race.
  const std::size_t steps = set().plan.size();
  const std::size_t changed = changedSource->In(steps);
  return hold.kind != HoldKind::kNone && changed == heldStep() ? (changed + 1) % steps : changed;
}

ExpectedOutcome Expect(const Schedule& schedule) {
  if (!Installs(schedule)) return {true, 0, Cause::kNone, 0};
  if (SessionEndsDuringTheStall(schedule)) return {false, 0, Cause::kNone, 0};
  const std::size_t steps = schedule.set().plan.size();
  for (std::size_t step = 0; step < steps; ++step) {
    if (schedule.changedStep() == step) return {false, 0, Cause::kChangedSource, step};
    if (schedule.hold.kind == HoldKind::kLongOpen && schedule.heldStep() == step) return {false, 0, Cause::kHeld, step};
  }
  if (schedule.hold.kind == HoldKind::kLongMapped)
    return {false, schedule.heldStep(), Cause::kHeld, schedule.heldStep()};
  return {false, steps, Cause::kNone, 0};
}

const char* MomentName(Moment moment) {
  static constexpr std::array<const char*, 6> kNames{"the welcome window",    "the held copy's temporary file",
                                                     "the exit question",     "the failure message",
                                                     "the completion window", "the stalled read's temporary file"};
  return kNames[static_cast<std::size_t>(moment)];
}

std::vector<std::string> Describe(const Schedule& schedule) {
  const auto& plan = schedule.set().plan;
  const auto target = [&](std::size_t step) {
    return Narrow(plan[step].target).substr(1) + " (copy " + std::to_string(step + 1) + " of " +
           std::to_string(plan.size()) + ")";
  };
  std::vector<std::string> lines;
  lines.push_back("host " + std::string(schedule.host->name) + " (set " + Narrow(schedule.set().folder) + "), " +
                  (schedule.releaseMedia ? "release media with their list of files" : "development media"));
  if (const std::optional<std::size_t> changed = schedule.changedStep()) {
    lines.push_back("media: one byte of " + Narrow(plan[*changed].source).substr(1) + " changed");
  }
  if (schedule.stall) {
    lines.push_back("media: the read of " + Narrow(StalledSource(schedule)) + " stalls " +
                    std::to_string(schedule.stall->seconds) + " s once its copy has begun");
  }
  static constexpr std::array<const char*, 3> kPaths{"agree, install", "exit, answer no, agree, install",
                                                     "exit, answer yes"};
  lines.push_back("user: " + std::string(kPaths[static_cast<std::size_t>(schedule.path)]) + "; reads each window " +
                  std::to_string(schedule.readingMs) + " ms");
  if (schedule.hold.kind != HoldKind::kNone) {
    std::string hold = "hold: " + std::string(HoldName(schedule.hold.kind)) + " " + target(schedule.heldStep());
    if (schedule.hold.brief())
      hold += ", lets go " + std::to_string(schedule.hold.briefMs) + " ms after its temporary file appears";
    lines.push_back(hold);
  }
  for (const Event& event : schedule.events) {
    lines.push_back("at " + std::string(MomentName(event.moment)) + ": " + KindOf(event.action).name);
  }
  return lines;
}

}  // namespace interference
