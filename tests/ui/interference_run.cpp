#include "tests/ui/interference_run.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/services.h"
#include "tests/ui/host_state.h"
#include "tests/ui/installer_process.h"
#include "tests/ui/installer_windows.h"
#include "tests/ui/message_box.h"
#include "platform/handles_win.h"
#include "tests/ui/windows.h"

namespace interference {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using namespace ui_test;

constexpr wchar_t kExitQuestionCaption[] = L"Ukončení instalace";
constexpr wchar_t kExitQuestionStart[] = L"Instalace není dokončena";
constexpr wchar_t kHeldCaption[] = L"Spuštěná aplikace";
constexpr wchar_t kTemporaryPattern[] = L"\\~merako8-cestina-*.tmp";
constexpr wchar_t kReleaseMediaCopy[] = L"C:\\ui-tests\\release-media";
constexpr milliseconds kTick{10};
// How long a close request at the welcome window gets to bring up the exit question.
constexpr milliseconds kQuestionSettle{1500};
// How long after seeing the temporary file a program that acts on it keeps trying, when it does
// not let go of the target sooner.
constexpr milliseconds kTamperPatience{300};
// How long after a second start gave way the first installer gets to be in front.
constexpr milliseconds kFrontPatience{1000};
constexpr DWORD kAlreadyRunning = static_cast<DWORD>(platform::ExitCode::kAlreadyRunning);

std::string Text(const std::wstring& text) { return Narrow(text); }

std::string ExitCodeText(DWORD code) {
  char text[16];
  std::snprintf(text, sizeof text, code < 256 ? "%lu" : "0x%08lX", static_cast<unsigned long>(code));
  return text;
}

struct Temporary {
  std::wstring path;
  ULONGLONG size;
};

// The installer's temporary files in the folder, found by a search that opens none of them.
std::vector<Temporary> TemporaryFilesIn(const std::wstring& folder) {
  std::vector<Temporary> found;
  WIN32_FIND_DATAW entry;
  const platform::FindHandle search(FindFirstFileW((folder + kTemporaryPattern).c_str(), &entry));
  if (!search) return found;
  do {
    found.push_back({folder + L"\\" + entry.cFileName,
                     (static_cast<ULONGLONG>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow});
  } while (FindNextFileW(search.get(), &entry));
  return found;
}

std::string Names(const std::vector<Temporary>& files) {
  std::string names;
  for (const Temporary& file : files) names += (names.empty() ? "" : ", ") + Text(fs::path(file.path).filename().wstring());
  return names;
}

// Another program holding a target: open with no sharing, as a scanner or the running host has its
// library open, or mapped into memory with its handle closed, as a loaded library is.
class TargetHolder {
 public:
  TargetHolder(const std::wstring& path, bool mapped) {
    if (!mapped) {
      file_ = platform::FileHandle(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      return;
    }
    const platform::FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    mapping_ = platform::KernelObject(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (mapping_) view_ = MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, 0);
  }
  ~TargetHolder() { LetGo(); }
  TargetHolder(const TargetHolder&) = delete;
  TargetHolder& operator=(const TargetHolder&) = delete;

  bool holds() const { return static_cast<bool>(file_) || view_ != nullptr; }
  void LetGo() {
    file_.Reset();
    if (view_ != nullptr) UnmapViewOfFile(view_);
    view_ = nullptr;
    mapping_.Reset();
  }

 private:
  platform::FileHandle file_;
  platform::KernelObject mapping_;
  void* view_ = nullptr;
};

struct SeenBox {
  HWND window;
  std::wstring caption;
  std::wstring text;
  bool exitQuestion;
  bool done = false;  // answered, or reported as gone
};

POINT CentreOf(HWND window) {
  const RECT rect = OuterRect(window);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

void CopyMedia(const std::wstring& from, const std::wstring& to, const std::wstring& installerName) {
  fs::create_directories(to);
  fs::copy(fs::path(from) / L"dll", fs::path(to) / L"dll", fs::copy_options::recursive);
  fs::copy_file(fs::path(from) / installerName, fs::path(to) / installerName);
}

void ChangeMiddleByte(const std::wstring& path) {
  std::string content = ReadWholeFile(path);
  if (content.empty()) return;
  content[content.size() / 2] = static_cast<char>(content[content.size() / 2] ^ 0xFF);
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::ofstream(fs::path(path), std::ios::binary | std::ios::trunc) << content;
}

// A start of the installer from the same media while the first runs.
struct SecondStart {
  InstallerProcess process;
  Clock::time_point startedAt;
  std::string window;  // the title of the first window it showed, if it showed one
  bool shownWhileFirstRan = false;
  std::optional<Clock::time_point> endedAt;  // when the driver saw it end with the code of a start that gave way
  bool frontJudged = false;
};

class ScheduleRun {
 public:
  ScheduleRun(const Schedule& schedule, const Setup& setup)
      : schedule_(schedule), setup_(setup), plan_(schedule.set().plan), host_(setup.installer) {}

  Report Run() {
    Prepare();
    if (!LaunchAndFindWelcome()) return Finish();
    Fire(Moment::kWelcome);
    if (closedAtWelcome_) Serve([&] { return !boxes_.empty() && !AnyBoxOpen(); }, kQuestionSettle);
    if (schedule_.path != UserPath::kInstall && Running()) LeaveOrNot();
    if (Running() && !leftByAnswer_) Install();
    return Finish();
  }

 private:
  void Prepare() {
    HostValues values;
    values.appName = schedule_.host->appName;
    values.updateVersion = schedule_.host->updateVersion;
    host_.Register(values);
    std::wstring mediaRoot = fs::path(host_.installerCopy()).parent_path().wstring();
    installer_ = host_.installerCopy();
    if (schedule_.releaseMedia) {
      const std::wstring name = fs::path(setup_.installer).filename().wstring();
      CopyMedia(setup_.releaseMedia, kReleaseMediaCopy, name);
      mediaRoot = kReleaseMediaCopy;
      installer_ = mediaRoot + L"\\" + name;
    }
    for (const install::CopyStep& step : plan_) {
      sources_.push_back(mediaRoot + step.source);
      newContent_.push_back(ReadWholeFile(sources_.back()));
    }
    if (const std::optional<std::size_t> changed = schedule_.changedStep()) ChangeMiddleByte(sources_[*changed]);
    if (schedule_.host->readOnlyLibraries) {
      for (const wchar_t* target : install::TrialAttributeTargets()) MakeReadOnly(std::wstring(kMainPath) + target);
    }
    if (schedule_.hold.kind != HoldKind::kNone) {
      holder_.emplace(Target(schedule_.heldStep()), schedule_.hold.mapped());
      if (!holder_->holds()) Broke("could not hold " + Text(Target(schedule_.heldStep())));
    }
  }

  std::wstring Target(std::size_t step) const { return std::wstring(kMainPath) + plan_[step].target; }

  bool LaunchAndFindWelcome() {
    run_.emplace(InstallerProcess::Start(installer_));
    const HWND welcome = WaitFor([&] { return VisibleWelcomeWindow(run_->id()); });
    if (welcome == nullptr) {
      Broke("the welcome window did not come up; " + RunState());
      return false;
    }
    welcome_ = WelcomeControls(welcome);
    if (welcome_.agree == nullptr || welcome_.install == nullptr || welcome_.exit == nullptr) {
      Broke("the welcome window lacks its buttons");
      return false;
    }
    exitButton_ = CentreOf(welcome_.exit);
    // Keys go to the foreground window; without it in front they would reach nobody.
    WaitFor([&] { return GetForegroundWindow() == welcome_.window; });
    return true;
  }

  void LeaveOrNot() {
    ownQuestionAsked_ = true;
    closeAskedSinceAnswer_ = true;
    Click(welcome_.exit);
    if (!Serve([&] { return !ownQuestionAsked_; }, kPatience) && Running()) Broke("the exit button brought no question");
    if (leftByAnswer_) Serve([] { return false; }, kPatience);
  }

  void Install() {
    Click(welcome_.agree);
    if (!Serve([&] { return IsWindowEnabled(welcome_.install) != FALSE; }, kPatience)) {
      if (Running()) Broke("ticking the agreement did not enable the install button");
      return;
    }
    Click(welcome_.install);
    started_ = true;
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
      if (!Running()) return false;
      if (SessionOver()) {
        // The user's session is gone: nobody answers a window any more, and the run must end by itself.
        std::this_thread::sleep_for(kTick);
        continue;
      }
      if (SeenBox* box = TopOpenBox()) {
        HandleBox(*box);
        continue;
      }
      const HWND completion = VisibleCompletion();
      if (completion != nullptr && !finished_) {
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
    if (holder_ && schedule_.hold.brief() && letGoAt_ && Clock::now() >= *letGoAt_) {
      holder_->LetGo();
      letGoAt_.reset();
      Note("the holder let go");
    }
    for (SeenBox& box : boxes_) {
      if (box.done || (IsWindow(box.window) && IsWindowVisible(box.window))) continue;
      box.done = true;
      if (sessionEndedAt_) continue;  // the end of the session took it
      Broke("the message \"" + Text(box.caption) + "\" went away before it was answered; " + RunState());
    }
    NoteNewBoxes();
    for (SecondStart& second : seconds_) {
      if (!second.window.empty()) continue;
      for (HWND window : VisibleTopLevelWindows(second.process.id())) {
        second.window = Text(TitleOf(window));
        second.shownWhileFirstRan = Running();
      }
      JudgeWhatIsInFront(second);
    }
  }

  // A second start that gave way (ended with 3, no window of its own) has brought the first
  // installer to the front: its window, or the message that it has open, is the foreground one.
  // Nothing is judged once the first has ended, or when a click elsewhere took the front since the
  // second started.
  void JudgeWhatIsInFront(SecondStart& second) {
    if (second.frontJudged) return;
    const std::optional<DWORD> code = second.process.WaitForExit(milliseconds(0));
    if (code != kAlreadyRunning) return;
    if (!second.endedAt) second.endedAt = Clock::now();
    const HWND front = GetForegroundWindow();
    if (!Running() || sessionEndedAt_ || (clickedElsewhereAt_ && *clickedElsewhereAt_ >= second.startedAt)) {
      second.frontJudged = true;
    } else if (OfTheRun(front)) {
      second.frontJudged = true;
      Note("the second start brought the first to the front: \"" + Text(TitleOf(front)) + "\"");
    } else if (Clock::now() - *second.endedAt > kFrontPatience) {
      second.frontJudged = true;
      Broke("the second start gave way, but the first installer is not in front: " +
            (front == nullptr ? std::string("no window is") : WindowName(front) + " of another program is"));
    }
  }

  static std::string WindowName(HWND window) {
    wchar_t className[64] = L"";
    GetClassNameW(window, className, 64);
    return "\"" + Text(TitleOf(window)) + "\" (class " + Text(className) + ")";
  }

  bool OfTheRun(HWND window) const {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return window != nullptr && process == run_->id();
  }

  void WatchHeldCopy() {
    if (!started_ || heldCopySeen_ || schedule_.hold.kind == HoldKind::kNone) return;
    const ULONGLONG size = newContent_[schedule_.heldStep()].size();
    for (const Temporary& file : TemporaryFilesIn(host_.ProgramsFolder())) {
      if (file.size != size) continue;
      heldCopySeen_ = true;
      heldTemporary_ = file.path;
      letGoAt_ = Clock::now() + milliseconds(schedule_.hold.brief() ? schedule_.hold.briefMs : kTamperPatience.count());
      Fire(Moment::kCopyWaits);
      return;
    }
  }

  void NoteNewBoxes() {
    if (!run_) return;
    for (HWND window : VisibleTopLevelWindows(run_->id())) {
      if (!IsMessageBox(window) || Known(window)) continue;
      SeenBox box{window, TitleOf(window), MessageTextOf(window), false};
      box.exitQuestion = box.caption == kExitQuestionCaption && box.text.rfind(kExitQuestionStart, 0) == 0;
      const bool nested = AnyBoxOpen();
      Note("message \"" + Text(box.caption) + "\": " + Text(box.text));
      if (nested) {
        Broke("the message \"" + Text(box.caption) + "\" came up over another one that waited for its answer");
      } else if (box.exitQuestion && started_) {
        Broke("the exit question came up after the installation had started");
      } else if (box.exitQuestion && !closeAskedSinceAnswer_) {
        Broke("the exit question came up again, though nothing asked to close since it was answered");
      } else if (!box.exitQuestion && (failureShown_ || completionSeen_ || !started_)) {
        Broke("an extra message \"" + Text(box.caption) + "\": " + Text(box.text));
      }
      if (!box.exitQuestion && started_ && !failureShown_) {
        failureShown_ = true;
        failure_ = box;
      }
      boxes_.push_back(box);
      const bool firstOfItsKind = std::count_if(boxes_.begin(), boxes_.end(), [&](const SeenBox& seen) {
                                    return seen.exitQuestion == box.exitQuestion;
                                  }) == 1;
      if (firstOfItsKind) Fire(box.exitQuestion ? Moment::kExitQuestion : Moment::kMessageBox);
    }
  }

  bool Known(HWND window) const {
    return std::any_of(boxes_.begin(), boxes_.end(), [&](const SeenBox& box) { return box.window == window; });
  }
  bool AnyBoxOpen() const {
    return std::any_of(boxes_.begin(), boxes_.end(), [](const SeenBox& box) { return !box.done; });
  }
  SeenBox* TopOpenBox() {
    for (auto box = boxes_.rbegin(); box != boxes_.rend(); ++box) {
      if (!box->done) return &*box;
    }
    return nullptr;
  }

  HWND VisibleCompletion() const {
    for (HWND window : VisibleTopLevelWindows(run_->id())) {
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
        if (completion && !sessionEndedAt_) Broke("the completion window went away before it was answered; " + RunState());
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
      return std::any_of(seconds_.begin(), seconds_.end(), [](const SecondStart& second) {
        return second.window.empty() && !second.frontJudged &&
               second.process.WaitForExit(milliseconds(0)).value_or(kAlreadyRunning) == kAlreadyRunning;
      });
    };
    const auto deadline = Clock::now() + kPatience;
    while (pending() && Running() && Clock::now() < deadline) {
      Look();
      std::this_thread::sleep_for(kTick);
    }
  }

  void HandleBox(SeenBox& box) {
    if (!Read(box.window, false) || box.done || SessionOver()) return;
    const std::size_t boxesBefore = boxes_.size();
    AwaitSecondStarts();
    // Another box came meanwhile (and `box` may have moved with the list), or this one went.
    if (boxes_.size() != boxesBefore || box.done || !IsWindowVisible(box.window)) return;
    int answer = IDOK;
    std::string said = "OK";
    if (box.exitQuestion) CheckNothingInstalledUnderTheQuestion();
    if (box.exitQuestion) {
      const bool leave = ownQuestionAsked_ && schedule_.path == UserPath::kExitYes;
      answer = leave ? IDYES : IDNO;
      said = leave ? "yes" : "no";
      if (ownQuestionAsked_) ownQuestionAsked_ = false;
      closeAskedSinceAnswer_ = false;
      if (leave) leftByAnswer_ = true;
    } else {
      failureAnswered_ = true;
    }
    Note("answered \"" + Text(box.caption) + "\": " + said);
    box.done = true;
    Answer(box.window, answer);
    WaitFor([&] { return !IsWindow(box.window) || !IsWindowVisible(box.window) || !Running(); });
  }

  // The exit question says that nothing was installed: no target may be new, and no completion
  // window shown, while it waits for its answer.
  void CheckNothingInstalledUnderTheQuestion() {
    for (std::size_t step = 0; step < plan_.size(); ++step) {
      if (ReadWholeFile(Target(step)) == newContent_[step]) {
        Broke(Text(Target(step)) + " was replaced while the exit question waited for its answer");
      }
    }
    if (VisibleCompletion() != nullptr) Broke("the completion window came up beside the exit question");
  }

  // Read again from the start when a box came over it meanwhile, once that is answered.
  void HandleCompletion(HWND completion) {
    if (!completionSeen_) {
      completionSeen_ = true;
      Note("completion window");
      Fire(Moment::kCompletion);
    }
    if (SessionOver() || !Read(completion, true)) return;
    AwaitSecondStarts();
    const HWND finish = FinishButton(completion);
    if (finish == nullptr) {
      // A session's end answered meanwhile takes the window away with the program; its exit code
      // is judged with the run's.
      if (SessionOver() || !IsWindow(completion) || !Running()) return;
      Broke("the completion window has no finish button");
      return;
    }
    Note("pressed Dokončit");
    finished_ = true;
    Click(finish);
  }

  void Fire(Moment moment) {
    for (const Event& event : schedule_.events) {
      if (event.moment != moment) continue;
      const ActionKind& kind = KindOf(event.action);
      const AwaitingMend* awaited = AwaitedMendOf(event.action, moment);
      if (awaited != nullptr && !setup_.Runs(awaited->id)) {
        Note(std::string("left out (awaits its mend, INTERFERENCE_PENDING=") + awaited->id + "): " + kind.name);
        continue;
      }
      const std::string what = std::string("at ") + MomentName(moment) + ": " + kind.name;
      if (!Reaches(event.action)) {
        Note(std::string("not run, the installer is not in front: ") + kind.name);
        report_.notRun.push_back(what);
        continue;
      }
      Note(what);
      Do(event.action, moment);
    }
    fired_.push_back(moment);
  }

  // Keys go to the foreground window and a click to the window under the mouse, whoever's it is: the
  // installer's must be there for the event to act on it. Messages reach its window wherever it is,
  // and the click beside the windows is meant for another.
  bool Reaches(Action action) const {
    switch (action) {
      case Action::kAltF4:
      case Action::kEnter:
      case Action::kSpace:
      case Action::kEscape:
        return OfTheRun(GetForegroundWindow());
      case Action::kClickOnWindow:
        return OfTheRun(GetForegroundWindow()) && OfTheRun(GetAncestor(WindowFromPoint(exitButton_), GA_ROOT));
      default:
        return true;
    }
  }

  void Do(Action action, Moment moment) {
    closeAskedSinceAnswer_ |= action == Action::kCloseMessage || action == Action::kCloseBox || action == Action::kAltF4 ||
                              action == Action::kEscape || action == Action::kSentClose ||
                              action == Action::kCloseEveryWindow;
    switch (action) {
      case Action::kCloseMessage:
        CloseByMessage(welcome_.window);
        closedAtWelcome_ |= moment == Moment::kWelcome;
        break;
      case Action::kCloseBox:
        CloseBySystemMenu(welcome_.window);
        closedAtWelcome_ |= moment == Moment::kWelcome;
        break;
      case Action::kAltF4:
        PressAltWith(VK_F4);
        closedAtWelcome_ |= moment == Moment::kWelcome;
        break;
      case Action::kQuit:
        PostQuitToThreadOf(welcome_.window, 0);
        break;
      case Action::kEnter:
        PressKey(VK_RETURN);
        break;
      case Action::kSpace:
        PressKey(VK_SPACE);
        break;
      case Action::kEscape:
        PressKey(VK_ESCAPE);
        break;
      case Action::kClickOnWindow:
        ClickAt(exitButton_);
        break;
      case Action::kClickOffWindow:
        ClickAt({GetSystemMetrics(SM_CXSCREEN) - 4, GetSystemMetrics(SM_CYSCREEN) - 4});
        clickedElsewhereAt_ = Clock::now();
        break;
      case Action::kSecondStart:
        seconds_.push_back({InstallerProcess::Start(installer_), Clock::now(), {}, false, std::nullopt, false});
        break;
      case Action::kChangeTemporary:
      case Action::kChangeTemporaryHeldOpen:
        TamperWithTemporary(false);
        break;
      case Action::kDeleteTemporary:
      case Action::kDeleteTemporaryHeldOpen:
        TamperWithTemporary(true);
        break;
      case Action::kSentClose:
        // Twice in a row, as a program that asks again at once: the second request is dispatched
        // while the first one's question is coming up, where a box not yet shown cannot stop it.
        SendCloseMessage(welcome_.window);
        SendCloseMessage(welcome_.window);
        closedAtWelcome_ |= moment == Moment::kWelcome;
        break;
      case Action::kEndSession:
        EndTheSession(moment);
        break;
      case Action::kEndFromOutside:
        run_->Kill();
        endedFromOutside_ = true;
        Note("ended the installer from outside");
        break;
      case Action::kCloseEveryWindow:
        for (HWND window : TopLevelWindows(run_->id())) {
          if (!IsMessageBox(window)) CloseByMessage(window);
        }
        closedAtWelcome_ |= moment == Moment::kWelcome;
        break;
      case Action::kClickWelcomeButtons:
        for (HWND button : {welcome_.install, welcome_.exit}) ClickPostedAndSent(button);
        break;
      case Action::kFinishEarly:
        PressHiddenFinishButton();
        break;
    }
  }

  // As a script or a screen reader's invoke does it: one click posted, one sent without waiting.
  static void ClickPostedAndSent(HWND button) {
    Click(button);
    SendNotifyMessageW(button, BM_CLICK, 0, 0);
  }

  // A script that waits for the completion window's title finds it from the install click on, hidden;
  // it is found here by its title alone and its one button by class, asking neither anything.
  void PressHiddenFinishButton() {
    for (HWND window : TopLevelWindows(run_->id())) {
      if (TitleOf(window) != kCompletionTitle || IsWindowVisible(window)) continue;
      for (HWND control : Descendants(window)) {
        if (ClassOf(control) == L"Button") ClickPostedAndSent(control);
      }
      return;
    }
    Note("no hidden completion window to press the finish button of");
  }

  // The installer lets the session end wherever it does not install. While it copies its thread
  // cannot answer: the system waits (and shows the installer's reason), and the session ends once
  // the installation has ended or failed, unless the wait ran out first.
  void EndTheSession(Moment moment) {
    if (moment == Moment::kCopyWaits) {
      // Asked from a thread of its own, as the system waits for the answer: the driver goes on serving
      // the run meanwhile, and a brief holder lets go when it means to.
      pendingSessionEnd_ = std::make_unique<PendingSessionEnd>(PendingSessionEnd{run_->id(), SessionEndAnswer::kNoAnswer});
      pendingSessionEndThread_ = platform::KernelObject(CreateThread(nullptr, 0, AskToEndSession, pendingSessionEnd_.get(), 0, nullptr));
      sessionEndedAt_ = moment;
      return;
    }
    NoteSessionEnd(moment, EndSessionOf(run_->id(), ENDSESSION_LOGOFF));
  }

  void NoteSessionEnd(Moment moment, SessionEndAnswer answer) {
    if (answer == SessionEndAnswer::kLetEnd) {
      Note("the session ended");
      sessionEndedAt_ = moment;
    } else if (moment == Moment::kCopyWaits) {
      Note("the installer did not answer the end of the session while it copied");
      sessionEndedAt_.reset();
    } else {
      Broke(std::string("the installer kept the session from ending at ") + MomentName(moment));
    }
  }

  struct PendingSessionEnd {
    DWORD processId;
    SessionEndAnswer answer;
  };
  static DWORD WINAPI AskToEndSession(void* pending) {
    auto& asked = *static_cast<PendingSessionEnd*>(pending);
    asked.answer = EndSessionOf(asked.processId, ENDSESSION_LOGOFF);
    return 0;
  }

  bool SessionOver() const {
    if (!sessionEndedAt_) return false;
    if (!pendingSessionEndThread_) return true;
    return WaitForSingleObject(pendingSessionEndThread_.get(), 0) == WAIT_OBJECT_0 &&
           pendingSessionEnd_->answer == SessionEndAnswer::kLetEnd;
  }

  // The code that a run ends with when the session ends at that moment.
  platform::ExitCode ExitCodeAtSessionEnd(Moment moment) const {
    using platform::ExitCode;
    switch (moment) {
      case Moment::kWelcome:
      case Moment::kExitQuestion:
        return ExitCode::kLeft;
      case Moment::kMessageBox:
        return ExitCode::kFailed;
      case Moment::kCompletion:
        return ExitCode::kInstalled;
      case Moment::kCopyWaits:
        break;
    }
    return Expect(schedule_).failure == Cause::kNone ? ExitCode::kInstalled : ExitCode::kFailed;
  }

  // Keeps trying while the copy waits for the held target, as a program that writes in the
  // programs folder would. The installer keeps its checked file to itself, open and shared for
  // reading only from its first byte to its rename, whether it waits where it looks at the target
  // (held open) or where it renames (mapped): the checked bytes are the installed bytes.
  void TamperWithTemporary(bool remove) {
    DWORD error = ERROR_SUCCESS;
    while (letGoAt_ && Clock::now() < *letGoAt_) {
      if (remove) {
        if (DeleteFileW(heldTemporary_.c_str())) {
          Note("deleted the temporary file");
          Broke("another program deleted the checked temporary file while the copy waited for the holder");
          return;
        }
      } else {
        const platform::FileHandle file(CreateFileW(heldTemporary_.c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                          0, nullptr));
        DWORD written = 0;
        const char changed = static_cast<char>(newContent_[schedule_.heldStep()][0] ^ 0xFF);
        if (file && WriteFile(file.get(), &changed, 1, &written, nullptr) && written == 1) {
          Note("changed the temporary file's first byte");
          Broke("another program wrote into the checked temporary file while the copy waited for the holder");
          return;
        }
      }
      error = GetLastError();
      std::this_thread::sleep_for(milliseconds(2));
    }
    Note("could not " + std::string(remove ? "delete" : "change") + " the temporary file (error " +
         std::to_string(error) + ")");
  }

  bool Running() const { return run_ && !run_->WaitForExit(milliseconds(0)); }
  std::string RunState() const {
    const std::optional<DWORD> code = run_ ? run_->WaitForExit(milliseconds(0)) : std::nullopt;
    return code ? "the run had ended with " + ExitCodeText(*code) : "the run went on";
  }

  void Note(const std::string& line) {
    const auto since = std::chrono::duration_cast<milliseconds>(Clock::now() - started_at_).count();
    report_.happened.push_back(std::to_string(since) + " ms: " + line);
  }
  void Broke(const std::string& invariant) { report_.broken.push_back(invariant); }

  Report Finish() {
    if (pendingSessionEndThread_) {
      WaitForSingleObject(pendingSessionEndThread_.get(), INFINITE);
      NoteSessionEnd(Moment::kCopyWaits, pendingSessionEnd_->answer);
    }
    std::optional<DWORD> code = run_ ? run_->WaitForExit(milliseconds(0)) : std::nullopt;
    if (run_ && !code) {
      std::string windows;
      for (HWND window : VisibleTopLevelWindows(run_->id())) windows += " \"" + Text(TitleOf(window)) + "\"";
      Broke("the run did not end; its windows:" + (windows.empty() ? std::string(" none") : windows));
      run_->Kill();
    }
    if (holder_) holder_->LetGo();
    for (const Event& event : schedule_.events) {
      if (std::find(fired_.begin(), fired_.end(), event.moment) == fired_.end()) {
        Note(std::string("not reached: ") + MomentName(event.moment) + ", so no " + KindOf(event.action).name);
      }
    }
    if (code) CheckExitCode(*code);
    CheckSecondStarts();
    if (run_) CheckFinalState();
    if (endedFromOutside_) {
      // Its temporary files died with it, still open; the next run sweeps them.
      Note("temporary files after the run that was ended: " + Names(TemporaryFilesIn(host_.ProgramsFolder())));
    } else {
      CheckNoTemporaryFile("after the run");
    }
    CleanRun();
    CheckNoTemporaryFile("after a clean run that followed");
    return report_;
  }

  void CheckExitCode(DWORD code) {
    Note("the run ended with " + ExitCodeText(code));
    if (endedFromOutside_) return;  // with the code that ended it
    using platform::ExitCode;
    std::optional<ExitCode> meant;
    if (sessionEndedAt_) {
      meant = ExitCodeAtSessionEnd(*sessionEndedAt_);
    } else if (leftByAnswer_) {
      meant = ExitCode::kLeft;
    } else if (failureAnswered_) {
      meant = ExitCode::kFailed;
    } else if (finished_) {
      meant = ExitCode::kInstalled;
    }
    if (code == static_cast<DWORD>(ExitCode::kInstalled)) CheckEveryTargetNew();
    if (code > static_cast<DWORD>(ExitCode::kFailed)) {
      Broke("the run ended with " + ExitCodeText(code) + ", which no answer means (a crash?)");
    } else if (!meant) {
      Broke("the run ended with " + ExitCodeText(code) + " before the user gave an answer that ends it");
    } else if (code != static_cast<DWORD>(*meant)) {
      Broke("the run ended with " + ExitCodeText(code) + ", but the answers given mean " +
            std::to_string(static_cast<int>(*meant)));
    }
  }

  // A run that says it installed has every target of its plan new.
  void CheckEveryTargetNew() {
    for (std::size_t step = 0; step < plan_.size(); ++step) {
      if (ReadWholeFile(Target(step)) != newContent_[step]) {
        Broke("the run ended with 0, but " + Text(Target(step)) + " is not the new file of its set");
      }
    }
  }

  // A second start while this installer runs ends at once with its own code and shows no window.
  void CheckSecondStarts() {
    for (SecondStart& second : seconds_) {
      WaitFor([&] {
        for (HWND window : VisibleTopLevelWindows(second.process.id())) second.window = Text(TitleOf(window));
        return !second.window.empty() || second.process.WaitForExit(milliseconds(0)).has_value();
      });
      const std::optional<DWORD> code = second.process.WaitForExit(milliseconds(0));
      if (!second.window.empty() && !second.shownWhileFirstRan) {
        // It found the first gone (finished, or ended with the session) and runs as the one installer.
        Note("the second start came up once the first had ended: \"" + second.window + "\"");
      } else if (!second.window.empty()) {
        Broke("the second start showed a window of its own: \"" + second.window + "\"");
      } else if (!code) {
        Broke("the second start did not end");
      } else if (*code != kAlreadyRunning) {
        Broke("the second start ended with " + ExitCodeText(*code) + ", not with the code of a start that gave way (" +
              std::to_string(static_cast<int>(platform::ExitCode::kAlreadyRunning)) + ")");
      } else {
        Note("the second start ended with " + ExitCodeText(*code));
      }
      second.process.Kill();
    }
  }

  void CheckFinalState() {
    // Each target is its old file or its new one, and the new ones lead the plan.
    std::size_t replaced = 0;
    bool gap = false;
    bool outOfOrder = false;
    std::string state;
    for (std::size_t step = 0; step < plan_.size(); ++step) {
      const std::string content = ReadWholeFile(Target(step));
      const std::wstring name = fs::path(Target(step)).filename().wstring();
      const bool isNew = content == newContent_[step];
      const bool isOld = content == HostState::EnglishContent(name);
      if (!isNew && !isOld) {
        Broke(Text(name) + " is neither its old file nor the new one of its set (" + std::to_string(content.size()) +
              " bytes)");
      }
      state += (state.empty() ? "" : ", ") + Text(name) + (isNew ? " new" : isOld ? " old" : " neither");
      if (isNew && !gap) ++replaced;
      outOfOrder |= isNew && gap;
      gap |= !isNew;
    }
    if (outOfOrder) Broke("the replaced targets are no leading part of the plan: " + state);
    for (const std::wstring& name : kHostFiles) {
      const bool inPlan = std::any_of(plan_.begin(), plan_.end(), [&](const install::CopyStep& step) {
        return fs::path(step.target).filename().wstring() == name;
      });
      if (!inPlan && ReadWholeFile(host_.HostFile(name)) != HostState::EnglishContent(name)) {
        Broke(Text(name) + ", which the plan leaves alone, changed");
      }
    }
    Note("targets: " + state);
    // Ended from outside, the run showed what it came to: its state is judged by the clean run.
    if (!endedFromOutside_) CheckMessageForState(replaced);
  }

  // The message that the final state calls for: none when all was installed (the completion
  // window instead) or the user left; else the reason why the copy that the schedule stops failed.
  void CheckMessageForState(std::size_t replaced) {
    const ExpectedOutcome expected = Expect(schedule_);
    if (replaced != expected.replaced) {
      Broke(std::to_string(replaced) + " of " + std::to_string(plan_.size()) + " copies made, where the schedule calls for " +
            std::to_string(expected.replaced));
    }
    const std::string shown = failure_ ? "\"" + Text(failure_->caption) + "\": " + Text(failure_->text) : "no message";
    if (expected.leaves || replaced == plan_.size()) {
      if (failure_) Broke("the final state calls for no message, but the run showed " + shown);
      if (!expected.leaves && !completionSeen_ && !sessionEndedAt_) Broke("everything was installed, yet no completion window came up");
      return;
    }
    std::wstring called;
    bool matches = false;
    if (expected.failure == Cause::kChangedSource) {
      called = L"Vyskytla se chyba: Poškozený instalační soubor: " + sources_[expected.failingStep] + L" s číslem 23";
      matches = failure_ && failure_->text == called;
    } else if (expected.failure == Cause::kHeld) {
      called = std::wstring(L"\"") + kHeldCaption + L"\" (70) for " + plan_[expected.failingStep].target;
      matches = failure_ && failure_->caption == kHeldCaption;
    }
    if (!failure_ && sessionEndedAt_ == Moment::kCopyWaits) return;  // the session ended before its message came
    if (called.empty()) {
      Broke(Text(Target(replaced)) + " was not replaced, and nothing in the schedule stops the renames; the run showed " + shown);
    } else if (!matches) {
      Broke("the final state calls for " + Text(called) + ", but the run showed " + shown);
    }
  }

  void CheckNoTemporaryFile(const std::string& when) {
    const std::vector<Temporary> left = TemporaryFilesIn(host_.ProgramsFolder());
    if (!left.empty()) Broke("temporary files left " + when + ": " + Names(left));
  }

  // The same installer once more on the same host, with nobody interfering: a user who starts it
  // again after whatever happened.
  void CleanRun() {
    InstallerProcess again = InstallerProcess::Start(installer_);
    const HWND welcome = WaitFor([&] { return VisibleWelcomeWindow(again.id()); });
    if (welcome == nullptr) {
      Broke("the clean run showed no welcome window");
      return;
    }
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
    if (!ended) {
      Broke("the clean run did not end");
      return;
    }
    // Media that the installer accepts: starting it again gets the installation done, whatever the
    // run before came to (ended from outside mid-copy included).
    if (schedule_.changedSource) return;
    if (*ended != static_cast<DWORD>(platform::ExitCode::kInstalled)) {
      Broke("the clean run that followed ended with " + ExitCodeText(*ended) + ", not as installed");
    }
    for (std::size_t step = 0; step < plan_.size(); ++step) {
      if (ReadWholeFile(Target(step)) != newContent_[step]) {
        Broke("after the clean run that followed, " + Text(Target(step)) + " is not the new file of its set");
      }
    }
  }

  const Schedule& schedule_;
  const Setup& setup_;
  const std::vector<install::CopyStep>& plan_;
  HostState host_;
  std::wstring installer_;
  std::vector<std::wstring> sources_;
  std::vector<std::string> newContent_;
  std::optional<TargetHolder> holder_;
  std::optional<Clock::time_point> letGoAt_;
  std::optional<InstallerProcess> run_;
  WelcomeWindow welcome_;
  POINT exitButton_{};
  std::vector<SecondStart> seconds_;
  std::optional<Clock::time_point> clickedElsewhereAt_;  // the last click beside the windows
  bool endedFromOutside_ = false;
  std::vector<SeenBox> boxes_;
  std::optional<SeenBox> failure_;
  std::vector<Moment> fired_;
  std::wstring heldTemporary_;
  std::optional<Moment> sessionEndedAt_;  // where the session ended, if it did
  // The end of the session asked while the copy held the installer's thread, and the thread that asks.
  std::unique_ptr<PendingSessionEnd> pendingSessionEnd_;
  platform::KernelObject pendingSessionEndThread_;
  bool heldCopySeen_ = false;
  bool closedAtWelcome_ = false;
  bool ownQuestionAsked_ = false;
  bool closeAskedSinceAnswer_ = false;  // a close request or the exit button since the last exit question was answered
  bool leftByAnswer_ = false;
  bool started_ = false;
  bool failureShown_ = false;
  bool failureAnswered_ = false;
  bool completionSeen_ = false;
  bool finished_ = false;
  Clock::time_point started_at_ = Clock::now();
  Report report_;
};

}  // namespace

bool Setup::Runs(const std::string& awaitedMend) const {
  return std::find(pendingToRun.begin(), pendingToRun.end(), awaitedMend) != pendingToRun.end();
}

Report RunSchedule(const Schedule& schedule, const Setup& setup) { return ScheduleRun(schedule, setup).Run(); }

}  // namespace interference
