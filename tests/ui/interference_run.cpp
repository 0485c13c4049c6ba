#include "tests/ui/interference_run.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "platform/services.h"
#include "tests/drive/installer_process.h"
#include "tests/drive/installer_windows.h"
#include "tests/drive/message_box.h"
#include "tests/drive/windows.h"
#include "tests/ui/interference_actions.h"
#include "tests/ui/interference_judge.h"
#include "tests/ui/interference_world.h"

namespace interference {
namespace {

using std::chrono::milliseconds;
using namespace ui_test;

constexpr wchar_t kExitQuestionCaption[] = L"Ukončení instalace";
constexpr wchar_t kExitQuestionStart[] = L"Instalace není dokončena";
constexpr milliseconds kTick{10};
// How long a close request at the welcome window gets to bring up the exit question.
constexpr milliseconds kQuestionSettle{1500};
// How long after seeing the temporary file a program that acts on it keeps trying, when it does
// not let go of the target sooner.
constexpr milliseconds kTamperPatience{300};
// How long after a second start gave way the first installer gets to be in front.
constexpr milliseconds kFrontPatience{1000};
// How long a temporary file stays empty before its read counts as stalled: every other read of the
// test media fills its file at once.
constexpr milliseconds kStallSettle{300};
constexpr DWORD kAlreadyRunning = static_cast<DWORD>(platform::ExitCode::kAlreadyRunning);

std::string Text(const std::wstring& text) { return Narrow(text); }

// One message box of the installer, kept in the list after it closes so that its window is not
// taken for a new one.
struct SeenBox {
  HWND window;
  std::wstring caption;
  std::wstring text;
  bool exitQuestion;
  bool done = false;  // answered, or reported as gone
};

class ScheduleRun {
 public:
  ScheduleRun(const Schedule& schedule, const Setup& setup)
      : schedule_(schedule),
        plan_(schedule.set().plan),
        world_(schedule, setup),
        interference_(schedule, setup, world_, run_) {
    run_.seen.mediaRoot = world_.mediaRoot();
    run_.seen.stalledReadsCancelled = setup.stalledReadsCancelled;
    if (!world_.Holds()) run_.seen.unheldTarget = world_.Target(schedule.heldStep());
  }

  Report Run() {
    if (!LaunchAndFindWelcome()) return Finish();
    interference_.Fire(Moment::kWelcome);
    if (run_.closedAtWelcome) Serve([&] { return !boxes_.empty() && !AnyBoxOpen(); }, kQuestionSettle);
    if (schedule_.path != UserPath::kInstall && run_.Running()) LeaveOrNot();
    if (run_.Running() && !run_.seen.leftByAnswer) Install();
    return Finish();
  }

 private:
  bool LaunchAndFindWelcome() {
    run_.process.emplace(InstallerProcess::Start(world_.installer()));
    const HWND welcome = WaitFor([&] { return VisibleWelcomeWindow(run_.process->id()); });
    if (welcome == nullptr) {
      run_.seen.welcomeMissing = run_.State();
      return false;
    }
    run_.welcome = WelcomeControls(welcome);
    if (run_.welcome.agree == nullptr || run_.welcome.install == nullptr || run_.welcome.exit == nullptr) {
      run_.seen.welcomeLacksButtons = true;
      return false;
    }
    run_.exitButton = CentreOf(run_.welcome.exit);
    // Keys go to the foreground window; without it in front they would reach nobody.
    WaitFor([&] { return GetForegroundWindow() == run_.welcome.window; });
    return true;
  }

  void LeaveOrNot() {
    ownQuestionAsked_ = true;
    run_.closeAskedSinceAnswer = true;
    Click(run_.welcome.exit);
    const bool asked = Serve([&] { return !ownQuestionAsked_; }, kPatience);
    if (!asked && run_.Running()) run_.seen.exitButtonAskedNothing = true;
    if (run_.seen.leftByAnswer) Serve([] { return false; }, kPatience);
  }

  void Install() {
    Click(run_.welcome.agree);
    if (!Serve([&] { return IsWindowEnabled(run_.welcome.install) != FALSE; }, kPatience)) {
      if (run_.Running()) run_.seen.agreementLeftInstallDisabled = true;
      return;
    }
    Click(run_.welcome.install);
    run_.installing = true;
    Serve([] { return false; }, kInstallationPatience);
  }

  // Serves the run until the condition holds or the run ends or the time is up: notes boxes, answers
  // them and the completion window as the user, and does what the schedule binds to what it sees.
  // True when the condition came to hold.
  bool Serve(const std::function<bool()>& done, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      Look();
      if (done()) return true;
      if (!run_.Running()) return false;
      if (interference_.SessionOver()) {
        // The user's session is gone: nobody answers a window any more, and the run must end by itself.
        std::this_thread::sleep_for(kTick);
        continue;
      }
      if (SeenBox* box = TopOpenBox()) {
        HandleBox(*box);
        continue;
      }
      const HWND completion = VisibleCompletion();
      if (completion != nullptr && !run_.seen.finished) {
        HandleCompletion(completion);
        continue;
      }
      std::this_thread::sleep_for(kTick);
    }
    return done();
  }

  // What the driver watches on every turn: the held copy, a brief holder's time, boxes that came
  // and went, a second start's windows.
  void Look() {
    WatchHeldCopy();
    WatchStalledRead();
    if (schedule_.hold.brief() && run_.letGoAt && Clock::now() >= *run_.letGoAt) {
      world_.LetGo();
      run_.letGoAt.reset();
      run_.Note("the holder let go");
    }
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      SeenBox& box = boxes_[i];
      if (box.done || (IsWindow(box.window) && IsWindowVisible(box.window))) continue;
      box.done = true;
      if (run_.seen.sessionEndedAt) continue;  // the end of the session took it
      run_.seen.boxes[i].goneUnanswered = run_.State();
    }
    NoteNewBoxes();
    for (SecondStart& second : run_.seconds) {
      if (!second.seen.window.empty()) continue;
      for (HWND window : VisibleTopLevelWindows(second.process.id())) {
        second.seen.window = Text(TitleOf(window));
        second.seen.shownWhileFirstRan = run_.Running();
      }
      WatchWhatIsInFront(second);
    }
  }

  // A second start that gave way (ended with 3, no window of its own) has brought the first
  // installer to the front: its window, or the message that it has open, is the foreground one.
  // Nothing is judged once the first has ended, or when a click elsewhere took the front since the
  // second started.
  void WatchWhatIsInFront(SecondStart& second) {
    if (second.frontJudged) return;
    const std::optional<DWORD> code = second.process.WaitForExit(milliseconds(0));
    if (code != kAlreadyRunning) return;
    if (!second.endedAt) second.endedAt = Clock::now();
    const HWND front = GetForegroundWindow();
    const bool clickedElsewhere = run_.clickedElsewhereAt && *run_.clickedElsewhereAt >= second.startedAt;
    if (!run_.Running() || run_.seen.sessionEndedAt || clickedElsewhere) {
      second.frontJudged = true;
    } else if (run_.Owns(front)) {
      second.frontJudged = true;
      run_.Note("the second start brought the first to the front: \"" + Text(TitleOf(front)) + "\"");
    } else if (Clock::now() - *second.endedAt > kFrontPatience) {
      second.frontJudged = true;
      second.seen.otherInFront = front == nullptr ? std::string() : WindowName(front);
    }
  }

  static std::string WindowName(HWND window) {
    return "\"" + Text(TitleOf(window)) + "\" (class " + Text(ClassOf(window)) + ")";
  }

  void WatchHeldCopy() {
    if (!run_.installing || heldCopySeen_ || schedule_.hold.kind == HoldKind::kNone) return;
    const ULONGLONG size = world_.NewContent(schedule_.heldStep()).size();
    for (const Temporary& file : TemporaryFilesIn(world_.ProgramsFolder())) {
      if (file.size != size) continue;
      heldCopySeen_ = true;
      run_.heldTemporary = file.path;
      const milliseconds letGoAfter(schedule_.hold.brief() ? schedule_.hold.briefMs : kTamperPatience.count());
      run_.letGoAt = Clock::now() + letGoAfter;
      interference_.Fire(Moment::kCopyWaits);
      return;
    }
  }

  // The stalled read's temporary file: one that stays empty. Once seen, the writer is told to end
  // the stall after its seconds, and the events of the moment happen while it lasts.
  void WatchStalledRead() {
    if (!run_.installing || !schedule_.stall || stallSeen_) return;
    for (const Temporary& file : TemporaryFilesIn(world_.ProgramsFolder())) {
      if (file.size != 0) continue;
      if (file.path != emptyTemporary_) {
        emptyTemporary_ = file.path;
        emptySince_ = Clock::now();
        return;
      }
      if (Clock::now() - emptySince_ < kStallSettle) return;
      stallSeen_ = true;
      run_.seen.stalledTemporary = file.path.substr(file.path.find_last_of(L'\\') + 1);
      if (world_.OrderStalledBytes(schedule_.stall->seconds)) {
        run_.Note("the read stalls; its bytes ordered in " + std::to_string(schedule_.stall->seconds) + " s");
      } else {
        run_.Note("the read stalls; its bytes could not be ordered");
        run_.report.notRun.push_back("the stalled read: its bytes could not be ordered");
      }
      interference_.Fire(Moment::kStalled);
      return;
    }
  }

  void NoteNewBoxes() {
    if (!run_.process) return;
    for (HWND window : VisibleTopLevelWindows(run_.process->id())) {
      if (!IsMessageBox(window) || Known(window)) continue;
      SeenBox box{window, TitleOf(window), MessageTextOf(window), false};
      box.exitQuestion = box.caption == kExitQuestionCaption && box.text.rfind(kExitQuestionStart, 0) == 0;
      run_.Note("message \"" + Text(box.caption) + "\": " + Text(box.text));
      BoxSeen arrival;
      arrival.caption = box.caption;
      arrival.text = box.text;
      arrival.exitQuestion = box.exitQuestion;
      arrival.overAnotherBox = AnyBoxOpen();
      arrival.installing = run_.installing;
      arrival.closeAskedSinceAnswer = run_.closeAskedSinceAnswer;
      arrival.afterCompletion = run_.seen.completionSeen;
      run_.seen.boxes.push_back(arrival);
      boxes_.push_back(box);
      const bool firstOfItsKind = std::count_if(boxes_.begin(), boxes_.end(), [&](const SeenBox& seen) {
                                    return seen.exitQuestion == box.exitQuestion;
                                  }) == 1;
      if (firstOfItsKind) interference_.Fire(box.exitQuestion ? Moment::kExitQuestion : Moment::kMessageBox);
    }
  }

  bool Known(HWND window) const {
    return std::any_of(boxes_.begin(), boxes_.end(), [&](const SeenBox& box) { return box.window == window; });
  }
  bool AnyBoxOpen() const {
    return std::any_of(boxes_.begin(), boxes_.end(), [](const SeenBox& box) { return !box.done; });
  }
  // The newest open box, which lies on top. The pointer holds only until another box is added to
  // the list.
  SeenBox* TopOpenBox() {
    for (auto box = boxes_.rbegin(); box != boxes_.rend(); ++box) {
      if (!box->done) return &*box;
    }
    return nullptr;
  }

  HWND VisibleCompletion() const {
    for (HWND window : VisibleTopLevelWindows(run_.process->id())) {
      if (HasCompletionTitle(window)) return window;
    }
    return nullptr;
  }

  // Reads the window as long as a user does; false when it went away or another box came over it.
  bool Read(HWND window, bool completion) {
    const std::size_t boxesBefore = boxes_.size();
    const auto deadline = Clock::now() + milliseconds(schedule_.readingMs);
    while (Clock::now() < deadline) {
      Look();
      if (boxes_.size() != boxesBefore) return false;
      if (!IsWindow(window) || !IsWindowVisible(window)) {
        if (completion && !run_.seen.sessionEndedAt) run_.seen.completionGoneUnanswered.push_back(run_.State());
        return false;
      }
      std::this_thread::sleep_for(kTick);
    }
    return true;
  }

  // A user who started the installer again waits to see what that start does before answering: a
  // start that gives way must bring the window that waits for the answer to the front.
  void AwaitSecondStarts() {
    const auto pending = [&] {
      return std::any_of(run_.seconds.begin(), run_.seconds.end(), [](const SecondStart& second) {
        return second.seen.window.empty() && !second.frontJudged &&
               second.process.WaitForExit(milliseconds(0)).value_or(kAlreadyRunning) == kAlreadyRunning;
      });
    };
    const auto deadline = Clock::now() + kPatience;
    while (pending() && run_.Running() && Clock::now() < deadline) {
      Look();
      std::this_thread::sleep_for(kTick);
    }
  }

  void HandleBox(SeenBox& box) {
    if (!Read(box.window, false) || box.done || interference_.SessionOver()) return;
    const std::size_t boxesBefore = boxes_.size();
    AwaitSecondStarts();
    // Another box came meanwhile (and `box` may have moved with the list), or this one went.
    if (boxes_.size() != boxesBefore || box.done || !IsWindowVisible(box.window)) return;
    int answer = IDOK;
    std::string said = "OK";
    if (box.exitQuestion) NoteWhatIsNewUnderTheQuestion();
    if (box.exitQuestion) {
      const bool leave = ownQuestionAsked_ && schedule_.path == UserPath::kExitYes;
      answer = leave ? IDYES : IDNO;
      said = leave ? "yes" : "no";
      if (ownQuestionAsked_) ownQuestionAsked_ = false;
      run_.closeAskedSinceAnswer = false;
      if (leave) run_.seen.leftByAnswer = true;
    } else {
      run_.seen.failureAnswered = true;
    }
    run_.Note("answered \"" + Text(box.caption) + "\": " + said);
    box.done = true;
    Answer(box.window, answer);
    WaitFor([&] { return !IsWindow(box.window) || !IsWindowVisible(box.window) || !run_.Running(); });
  }

  // The exit question says that nothing was installed: no target may be new, and no completion
  // window shown, while it waits for its answer.
  void NoteWhatIsNewUnderTheQuestion() {
    for (std::size_t step = 0; step < plan_.size(); ++step) {
      if (world_.IsNew(step)) run_.seen.replacedUnderExitQuestion.push_back(world_.Target(step));
    }
    if (VisibleCompletion() != nullptr) ++run_.seen.completionBesideExitQuestion;
  }

  // Read again from the start when a box came over it meanwhile, once that is answered.
  void HandleCompletion(HWND completion) {
    if (!run_.seen.completionSeen) {
      run_.seen.completionSeen = true;
      run_.Note("completion window");
      interference_.Fire(Moment::kCompletion);
    }
    if (interference_.SessionOver() || !Read(completion, true)) return;
    AwaitSecondStarts();
    const HWND finish = FinishButton(completion);
    if (finish == nullptr) {
      // A session's end answered meanwhile takes the window away with the program; its exit code
      // is judged with the run's.
      if (interference_.SessionOver() || !IsWindow(completion) || !run_.Running()) return;
      ++run_.seen.completionWithoutFinishButton;
      return;
    }
    run_.Note("pressed Dokončit");
    run_.seen.finished = true;
    Click(finish);
  }

  Report Finish() {
    interference_.AwaitSessionEnd();
    const std::optional<DWORD> code = run_.process->WaitForExit(milliseconds(0));
    if (!code) {
      for (HWND window : VisibleTopLevelWindows(run_.process->id())) {
        run_.seen.windowsOfUnendedRun.push_back(TitleOf(window));
      }
      run_.process->Kill();
    }
    world_.LetGo();
    interference_.NoteUnreached();
    if (code) {
      run_.seen.exitCode = *code;
      run_.Note("the run ended with " + ExitCodeText(*code));
    }
    ObserveSecondStarts();
    run_.seen.targets = world_.Targets();
    run_.seen.changedOutsidePlan = world_.ChangedOutsidePlan();
    run_.Note("targets: " + TargetStates(run_.seen.targets));
    run_.seen.temporaryAfterRun = TemporaryNamesIn(world_.ProgramsFolder());
    if (run_.seen.endedFromOutside) {
      // Its temporary files died with it, still open; the next run sweeps them.
      run_.Note("temporary files after the run that was ended: " + Listed(run_.seen.temporaryAfterRun));
    }
    CleanRun();
    run_.seen.temporaryAfterCleanRun = TemporaryNamesIn(world_.ProgramsFolder());
    run_.report.broken = Judge(schedule_, run_.seen);
    return run_.report;
  }

  // Each second start once it has shown a window or ended; then it is ended, whatever it does.
  void ObserveSecondStarts() {
    for (SecondStart& second : run_.seconds) {
      WaitFor([&] {
        for (HWND window : VisibleTopLevelWindows(second.process.id())) second.seen.window = Text(TitleOf(window));
        return !second.seen.window.empty() || second.process.WaitForExit(milliseconds(0)).has_value();
      });
      const std::optional<DWORD> code = second.process.WaitForExit(milliseconds(0));
      if (code) second.seen.exitCode = *code;
      if (!second.seen.window.empty() && !second.seen.shownWhileFirstRan) {
        // It found the first gone (finished, or ended with the session) and runs as the one installer.
        run_.Note("the second start came up once the first had ended: \"" + second.seen.window + "\"");
      } else if (second.seen.window.empty() && code == kAlreadyRunning) {
        run_.Note("the second start ended with " + ExitCodeText(*code));
      }
      second.process.Kill();
      run_.seen.secondStarts.push_back(second.seen);
    }
  }

  // The same installer once more on the same host, with nobody interfering: a user who starts it
  // again after whatever happened.
  void CleanRun() {
    InstallerProcess again = InstallerProcess::Start(world_.cleanRunInstaller());
    const HWND welcome = WaitFor([&] { return VisibleWelcomeWindow(again.id()); });
    run_.seen.cleanRun.welcomeShown = welcome != nullptr;
    if (welcome == nullptr) return;
    const WelcomeWindow controls = WelcomeControls(welcome);
    Click(controls.agree);
    WaitFor([&] { return IsWindowEnabled(controls.install) != FALSE; });
    Click(controls.install);
    const auto ended = WaitFor(
        [&] {
          for (HWND window : VisibleTopLevelWindows(again.id())) {
            if (IsMessageBox(window)) Answer(window, IDOK);
            if (HasCompletionTitle(window)) Click(FinishButton(window));
          }
          return again.WaitForExit(milliseconds(0));
        },
        kInstallationPatience);
    if (!ended) return;
    run_.seen.cleanRun.exitCode = *ended;
    for (std::size_t step = 0; step < plan_.size(); ++step) {
      if (!world_.IsNew(step)) run_.seen.cleanRun.targetsNotNew.push_back(world_.Target(step));
    }
  }

  const Schedule& schedule_;
  const std::vector<install::CopyStep>& plan_;
  InstallerRun run_;
  World world_;
  Interference interference_;
  std::vector<SeenBox> boxes_;
  bool heldCopySeen_ = false;
  bool stallSeen_ = false;
  std::wstring emptyTemporary_;  // the empty temporary file watched, and since when
  Clock::time_point emptySince_;
  bool ownQuestionAsked_ = false;
};

}  // namespace

// With an empty list, every action that awaits a mend is left out at its moment.
bool Setup::Runs(const std::string& awaitedMend) const {
  return std::find(pendingToRun.begin(), pendingToRun.end(), awaitedMend) != pendingToRun.end();
}

// The temporary lives until the report is returned, so the references it keeps stay valid
// throughout.
Report RunSchedule(const Schedule& schedule, const Setup& setup) { return ScheduleRun(schedule, setup).Run(); }

}  // namespace interference
