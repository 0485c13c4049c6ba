// What the user or another program does while the installer is busy copying, or while it reports a
// failure. The window thread takes no input while the files are read, so whatever comes meanwhile
// waits in the queue until the installation has ended: it must not answer the failure message or act on the completion
// window, and no close request may bring up the exit question once the installation has started.
// Clicks and close requests that other programs send to any of its windows, the hidden completion
// window included, act on nothing then. A second start of the installer meanwhile gives way to the
// first.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/services.h"
#include "tests/ui/hooks/test_events.h"
#include "tests/ui/installer_test.h"
#include "platform/handles_win.h"

namespace ui_test {
namespace {

// The second file that the set 810 copies. Held open, it keeps the installer busy for about a
// second, as long as it waits for a holder to let go, before it reports the running Merako 8.
constexpr wchar_t kHeldHostFile[] = L"MediaText.dll";
constexpr wchar_t kHeldMediaFile[] = L"dll\\810\\MediaText.dll";
constexpr wchar_t kHeldFileCaption[] = L"Spuštěná aplikace";
// How long a window that must wait for the user is watched: a request or input that was queued
// meanwhile is handled within milliseconds of the installer's thread being free again.
constexpr std::chrono::milliseconds kQuietPeriod{1500};

// Whether the folder holds an installer's temporary file of that size: the copy of a file read
// whole beside its target, before the installer looks at the target.
bool HoldsTemporaryFileOfSize(const std::wstring& folder, ULONGLONG size) {
  WIN32_FIND_DATAW entry;
  const platform::FindHandle search(FindFirstFileW((folder + L"\\~merako8-cestina-*.tmp").c_str(), &entry));
  if (!search) return false;
  bool found = false;
  do {
    found = ((static_cast<ULONGLONG>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow) == size;
  } while (!found && FindNextFileW(search.get(), &entry));
  return found;
}

POINT CentreOf(HWND window) {
  const RECT rect = OuterRect(window);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Something the user or another program does to the welcome window. The point is the centre of its
// exit button, read before the installation began: the completion window's finish button comes up
// in the same place.
struct Request {
  const char* name;
  void (*make)(HWND welcome, POINT exitButton);
};

void SendClose(HWND welcome, POINT) { CloseByMessage(welcome); }
// Sent, not posted: it runs at the first read of the queue after the copy, before any input.
void SendCloseNow(HWND welcome, POINT) { SendCloseMessage(welcome); }
// Another program tells the installer's thread to quit; the code it gives is none of the installer's.
void PostQuit(HWND welcome, POINT) { PostQuitToThreadOf(welcome, 7); }
void UseCloseBox(HWND welcome, POINT) { CloseBySystemMenu(welcome); }
void PressAltF4(HWND, POINT) { PressAltWith(VK_F4); }
void PressEnter(HWND, POINT) { PressKey(VK_RETURN); }
void PressSpace(HWND, POINT) { PressKey(VK_SPACE); }
void ClickExitButton(HWND, POINT exitButton) { ClickAt(exitButton); }

// Without a window manager Wine draws no title bar, so the close box cannot be clicked with the
// mouse here; its system command stands in for it. Wine drops that command when it reaches the
// welcome window while a message box has disabled it, so there only the message shows whether
// the installer would ask (measured: without the mend only CloseMessage brings up the question).
// A WM_QUIT ends any message box whose loop retrieves it, one queued during the copy included.
const Request kCloseRequests[] = {
    {"CloseMessage", SendClose},
    {"SentCloseMessage", SendCloseNow},
    {"CloseBox", UseCloseBox},
    {"QuitMessage", PostQuit},
};
const Request kUserInput[] = {
    {"AltF4", PressAltF4},
    {"Enter", PressEnter},
    {"Space", PressSpace},
    {"ClickOnExitButton", ClickExitButton},
};

enum class Outcome { kInstalled, kHolderReported };

struct BusyCase {
  std::string name;
  Request request;
  Outcome outcome;
};

void PrintTo(const BusyCase& busy, std::ostream* out) { *out << busy.name; }

std::vector<BusyCase> EveryRequestWithEveryOutcome() {
  std::vector<BusyCase> cases;
  for (const Outcome outcome : {Outcome::kInstalled, Outcome::kHolderReported}) {
    const std::string suffix = outcome == Outcome::kInstalled ? "ThenInstalled" : "ThenHolderReported";
    for (const Request& request : kCloseRequests) cases.push_back({std::string(request.name) + suffix, request, outcome});
    for (const Request& request : kUserInput) cases.push_back({std::string(request.name) + suffix, request, outcome});
  }
  return cases;
}

class BusyInstallerTest : public InstallerTest {
 protected:
  // Holds the host's file, starts the installation and returns once the installer is busy waiting
  // for the holder, with the welcome window in front for the keyboard.
  void StartBusyInstallation() {
    held_ = platform::FileHandle(CreateFileW(host_->HostFile(kHeldHostFile).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   0, nullptr));
    ASSERT_TRUE(held_) << "cannot hold the host's file";
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(Agree());
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == welcome_.window; }))
        << "the key presses need the welcome window in front";
    exitButton_ = CentreOf(welcome_.exit);
    Click(welcome_.install);
    const ULONGLONG read = HostState::MediaContent(kHeldMediaFile).size();
    ASSERT_TRUE(WaitFor([&] { return HoldsTemporaryFileOfSize(host_->ProgramsFolder(), read); }, kInstallationPatience))
        << "the held file's copy was never read beside it";
  }

  void ReleaseHeldFile() { held_.Reset(); }

  // Watches the window that waits for the user: it stays, the run goes on, and nothing comes over it.
  void ExpectItWaitsAlone(HWND window, const std::vector<HWND>& known) const {
    const Ending ending = Watch(kQuietPeriod, known);
    EXPECT_EQ(ending.strayWindows, std::vector<std::wstring>{});
    EXPECT_FALSE(ending.exitCode) << "the run ended with " << *ending.exitCode << " before the user answered";
    EXPECT_TRUE(IsWindowVisible(window)) << "it went away before the user answered";
  }

  // The failure message for the held file, shown over the welcome window; nullptr if none came.
  HWND WaitForHolderMessage() const {
    const HWND box = WaitForMessageBox();
    if (box != nullptr) {
      EXPECT_EQ(ReadMessageBox(box).caption, kHeldFileCaption);
    }
    return box;
  }

  void AnswerAndExpectExit(HWND box, const std::vector<HWND>& known) const {
    Answer(box, IDOK);
    const Ending ending = WatchUntilExit(known);
    EXPECT_EQ(ending.exitCode, static_cast<DWORD>(platform::ExitCode::kFailed));
    EXPECT_EQ(ending.strayWindows, std::vector<std::wstring>{});
  }

  // The held file's failure message comes over the welcome window and waits alone; answered, the
  // run ends as failed.
  void ExpectTheHolderReported() const {
    const HWND box = WaitForHolderMessage();
    ASSERT_NE(box, nullptr) << "no message, " << RunState() << "; other windows: "
                            << ::testing::PrintToString(OtherWindows({welcome_.window}));
    ExpectItWaitsAlone(box, {welcome_.window, box});
    AnswerAndExpectExit(box, {welcome_.window, box});
  }

  // The held file let go: the completion window comes and waits alone; nullptr if it never came.
  HWND LetGoAndAwaitCompletion() {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ReleaseHeldFile();
    const HWND completion = WaitForCompletionWindow();
    EXPECT_NE(completion, nullptr) << "no completion window, " << RunState() << "; other windows: "
                                   << ::testing::PrintToString(OtherWindows({welcome_.window}));
    if (completion != nullptr) ExpectItWaitsAlone(completion, {completion});
    return completion;
  }

  platform::FileHandle held_;
  POINT exitButton_{};
};

class WhileCopyingTest : public BusyInstallerTest, public ::testing::WithParamInterface<BusyCase> {};

// The request or input comes while the installer waits for the holder; then the holder lets go in
// time (a scanner) and the installation succeeds, or it does not (the running Merako 8) and the
// failure is reported.
TEST_P(WhileCopyingTest, NeitherAnswersWhatComesNextNorAsksToExit) {
  const BusyCase& busy = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartBusyInstallation());
  busy.request.make(welcome_.window, exitButton_);

  if (busy.outcome == Outcome::kHolderReported) {
    ExpectTheHolderReported();
    return;
  }

  const HWND completion = LetGoAndAwaitCompletion();
  ASSERT_NE(completion, nullptr);
  EXPECT_EQ(ReadWholeFile(host_->HostFile(kHeldHostFile)), HostState::MediaContent(L"dll\\810\\MediaText.dll"));

  Click(FindControl(completion, L"Button", L"&Dokončit"));
  const Ending ending = WatchUntilExit({completion});
  EXPECT_EQ(ending.exitCode, static_cast<DWORD>(platform::ExitCode::kInstalled));
  EXPECT_EQ(ending.strayWindows, std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(EveryRequest, WhileCopyingTest, ::testing::ValuesIn(EveryRequestWithEveryOutcome()),
                         RowName());

class WhileFailureShownTest : public BusyInstallerTest, public ::testing::WithParamInterface<Request> {};

void PrintTo(const Request& request, std::ostream* out) { *out << request.name; }

// Another program, or the taskbar's Close, asks the welcome window to close while the failure is
// on screen. (The keyboard goes to the message box then, which closes on Alt+F4 as every box does.)
TEST_P(WhileFailureShownTest, MessageStaysWithoutTheExitQuestionAndTheRunEndsAsFailed) {
  ASSERT_NO_FATAL_FAILURE(StartBusyInstallation());
  const HWND box = WaitForHolderMessage();
  ASSERT_NE(box, nullptr) << "no message, " << RunState() << "; other windows: "
                          << ::testing::PrintToString(OtherWindows({welcome_.window}));

  GetParam().make(welcome_.window, exitButton_);
  ExpectItWaitsAlone(box, {welcome_.window, box});
  AnswerAndExpectExit(box, {welcome_.window, box});
}

INSTANTIATE_TEST_SUITE_P(EveryCloseRequest, WhileFailureShownTest, ::testing::ValuesIn(kCloseRequests), RowName());

// The installer's windows as another program finds them once the installation has begun: every
// top-level window, the completion window too, which stays hidden until the installation returns.
// A message box is left out: a close request to the box itself is an answer to it.
struct OutsideTargets {
  std::vector<HWND> topLevel;
  WelcomeWindow welcome;
  HWND finish = nullptr;  // the completion window's one button
};

// What another program does to those windows: a tool that closes windows that seem frozen during a
// slow read, hidden ones included; a script that waits for the completion window's title and presses
// its finish button; a screen reader's invoke of the install button. Sent ones run at the installer's
// next read of its queue, posted ones with the next messages it dispatches.
struct OutsideAction {
  const char* name;
  void (*make)(const OutsideTargets& targets);
};

void SendClick(HWND button) { SendNotifyMessageW(button, BM_CLICK, 0, 0); }
void PostCloseToEveryWindow(const OutsideTargets& targets) {
  for (HWND window : targets.topLevel) CloseByMessage(window);
}
void SendCloseToEveryWindow(const OutsideTargets& targets) {
  for (HWND window : targets.topLevel) SendCloseMessage(window);
}
void PostFinishClick(const OutsideTargets& targets) { Click(targets.finish); }
void SendFinishClick(const OutsideTargets& targets) { SendClick(targets.finish); }
void PostInstallClick(const OutsideTargets& targets) { Click(targets.welcome.install); }
void SendInstallClick(const OutsideTargets& targets) { SendClick(targets.welcome.install); }

const OutsideAction kOutsideActions[] = {
    {"CloseToEveryWindow", PostCloseToEveryWindow}, {"SentCloseToEveryWindow", SendCloseToEveryWindow},
    {"FinishClick", PostFinishClick},               {"SentFinishClick", SendFinishClick},
    {"InstallClick", PostInstallClick},             {"SentInstallClick", SendInstallClick},
};

void PrintTo(const OutsideAction& action, std::ostream* out) { *out << action.name; }

struct OutsideCase {
  std::string name;
  OutsideAction action;
  Outcome outcome;
};

void PrintTo(const OutsideCase& row, std::ostream* out) { *out << row.name; }

std::vector<OutsideCase> EveryOutsideActionWithEveryOutcome() {
  std::vector<OutsideCase> cases;
  for (const OutsideAction& action : kOutsideActions) {
    cases.push_back({std::string(action.name) + "ThenInstalled", action, Outcome::kInstalled});
    cases.push_back({std::string(action.name) + "ThenHolderReported", action, Outcome::kHolderReported});
  }
  return cases;
}

class FromOutsideTest : public BusyInstallerTest {
 protected:
  // Finds the windows without asking them anything: the installer's thread is busy.
  OutsideTargets FindTargets() const {
    OutsideTargets targets{{}, welcome_, nullptr};
    for (HWND window : TopLevelWindows(installer_->id())) {
      if (!IsMessageBox(window)) targets.topLevel.push_back(window);
    }
    for (HWND window : targets.topLevel) {
      if (TitleOf(window) != kCompletionTitle) continue;
      for (HWND control : Descendants(window)) {
        if (ClassOf(control) == L"Button") targets.finish = control;
      }
    }
    return targets;
  }
};

class FromOutsideWhileCopyingTest : public FromOutsideTest, public ::testing::WithParamInterface<OutsideCase> {};

// Whatever comes from outside while the files are read neither hides the failure nor ends the run as a
// success: the holder's message is shown and the run ends with 2, or the completion window comes and
// waits for the user.
TEST_P(FromOutsideWhileCopyingTest, NeitherHidesTheFailureNorFinishesEarly) {
  ASSERT_NO_FATAL_FAILURE(StartBusyInstallation());
  const OutsideTargets targets = FindTargets();
  ASSERT_NE(targets.finish, nullptr) << "no finish button among " << targets.topLevel.size() << " windows";
  GetParam().action.make(targets);

  if (GetParam().outcome == Outcome::kHolderReported) {
    ExpectTheHolderReported();
    return;
  }

  const HWND completion = LetGoAndAwaitCompletion();
  ASSERT_NE(completion, nullptr);
  Click(targets.finish);
  const Ending ending = WatchUntilExit({completion});
  EXPECT_EQ(ending.exitCode, static_cast<DWORD>(platform::ExitCode::kInstalled));
  EXPECT_EQ(ending.strayWindows, std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(EveryAction, FromOutsideWhileCopyingTest,
                         ::testing::ValuesIn(EveryOutsideActionWithEveryOutcome()), RowName());

class FromOutsideWhileFailureShownTest : public FromOutsideTest,
                                         public ::testing::WithParamInterface<OutsideAction> {};

// Under the failure message nothing from outside brings up the completion window or ends the run as a
// success: the message stays alone until the user answers it, and the run ends with 2.
TEST_P(FromOutsideWhileFailureShownTest, MessageStaysAloneAndTheRunEndsAsFailed) {
  ASSERT_NO_FATAL_FAILURE(StartBusyInstallation());
  const HWND box = WaitForHolderMessage();
  ASSERT_NE(box, nullptr) << "no message, " << RunState();
  const OutsideTargets targets = FindTargets();
  ASSERT_NE(targets.finish, nullptr) << "no finish button among " << targets.topLevel.size() << " windows";

  GetParam().make(targets);
  ExpectItWaitsAlone(box, {welcome_.window, box});
  AnswerAndExpectExit(box, {welcome_.window, box});
}

INSTANTIATE_TEST_SUITE_P(EveryAction, FromOutsideWhileFailureShownTest, ::testing::ValuesIn(kOutsideActions),
                         RowName());

// The mark of the running installer, as every version names it.
constexpr wchar_t kMachineMark[] = L"Global\\merako8-cestina-installer";

bool HasTemporaryFiles(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  const platform::FindHandle search(FindFirstFileW((folder + L"\\~merako8-cestina-*").c_str(), &found));
  return static_cast<bool>(search);
}

// What the first installer is doing when the user starts it a second time.
enum class FirstRun { kWelcomeShown, kCopying, kFailureShown };

struct SecondStartCase {
  std::string name;
  FirstRun first;
};

void PrintTo(const SecondStartCase& row, std::ostream* out) { *out << row.name; }

class SecondStartTest : public BusyInstallerTest, public ::testing::WithParamInterface<SecondStartCase> {
 protected:
  // Brings the first run into the row's state; gives the window that takes the user's answer then.
  HWND BringFirstInto(FirstRun state) {
    if (state == FirstRun::kWelcomeShown) {
      Launch();
      return welcome_.window;
    }
    StartBusyInstallation();
    return state == FirstRun::kCopying ? welcome_.window : WaitForHolderMessage();
  }

  // The copy waits about a second for the held file, and the first may report it before the second
  // start looks: then its message comes to the front instead of the welcome window.
  bool InFront(FirstRun state, HWND answering) const {
    const HWND front = GetForegroundWindow();
    if (state != FirstRun::kCopying) return front == answering;
    DWORD process = 0;
    GetWindowThreadProcessId(front, &process);
    return process == installer_->id() && (front == answering || IsMessageBox(front));
  }

  // Starts the installer once more from the same media and waits until it ends, noting every
  // window that it shows.
  Ending RunSecondStart() const {
    const InstallerProcess second = InstallerProcess::Start(host_->installerCopy());
    Ending ending;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!ending.exitCode && std::chrono::steady_clock::now() < deadline) {
      for (HWND window : VisibleTopLevelWindows(second.id())) {
        const std::wstring title = TextOf(window);
        if (std::find(ending.strayWindows.begin(), ending.strayWindows.end(), title) == ending.strayWindows.end()) {
          ending.strayWindows.push_back(title);
        }
      }
      ending.exitCode = second.WaitForExit(kPollInterval);
    }
    return ending;
  }

  // The first run after the second start: it goes on as if nothing had happened and ends as it must.
  void FinishFirst(FirstRun state, HWND answering) {
    if (state != FirstRun::kWelcomeShown) {
      const HWND box = state == FirstRun::kCopying ? WaitForHolderMessage() : answering;
      ASSERT_NE(box, nullptr) << "no message, " << RunState();
      ExpectItWaitsAlone(box, {welcome_.window, box});
      AnswerAndExpectExit(box, {welcome_.window, box});
      return;
    }
    ASSERT_NO_FATAL_FAILURE(Agree());
    Click(welcome_.install);
    const HWND completion = WaitForCompletionWindow();
    ASSERT_NE(completion, nullptr) << "no completion window, " << RunState();
    Click(FindControl(completion, L"Button", L"&Dokončit"));
    EXPECT_EQ(WatchUntilExit({completion}).exitCode, static_cast<DWORD>(platform::ExitCode::kInstalled));
    EXPECT_EQ(ReadWholeFile(host_->HostFile(kHeldHostFile)), HostState::MediaContent(L"dll\\810\\MediaText.dll"));
  }
};

// A double click too many: the second start shows nothing of its own, brings the first one's window (or
// its open message) in front of the program that is there, and leaves the first to go on undisturbed.
TEST_P(SecondStartTest, BringsTheFirstToTheFrontAndEndsWithoutAWindow) {
  const FirstRun state = GetParam().first;
  const HWND answering = BringFirstInto(state);
  if (HasFatalFailure()) return;
  ASSERT_NE(answering, nullptr) << "the first run is not where the row needs it, " << RunState();
  const ForeignWindow other;
  ASSERT_TRUE(other.BringToFront()) << "the other program's window did not come to the front";

  const Ending second = RunSecondStart();
  EXPECT_EQ(second.exitCode, static_cast<DWORD>(platform::ExitCode::kAlreadyRunning));
  EXPECT_EQ(second.strayWindows, std::vector<std::wstring>{});
  EXPECT_TRUE(WaitFor([&] { return InFront(state, answering); }))
      << "in front: " << ::testing::PrintToString(TextOf(GetForegroundWindow()));

  FinishFirst(state, answering);
  EXPECT_FALSE(HasTemporaryFiles(host_->ProgramsFolder()));
}

INSTANTIATE_TEST_SUITE_P(WhileTheFirstRuns, SecondStartTest,
                         ::testing::Values(SecondStartCase{"WelcomeShown", FirstRun::kWelcomeShown},
                                           SecondStartCase{"Copying", FirstRun::kCopying},
                                           SecondStartCase{"FailureShown", FirstRun::kFailureShown}),
                         RowName());

// The mark of the running installer seen from a start of its own.
class RunningInstallerMarkTest : public InstallerTest {};

// Another logon session cannot be made under Wine. Its installer holds the machine's mark but has
// not marked this session, as the test program does here.
TEST_F(RunningInstallerMarkTest, StartWhileAnotherSessionInstallsSaysSoAndChangesNothing) {
  const platform::KernelObject mark(CreateMutexW(nullptr, TRUE, kMachineMark));
  ASSERT_TRUE(mark && GetLastError() != ERROR_ALREADY_EXISTS) << "cannot take the mark for the other session";
  host_->Register(HostValues{});
  installer_.emplace(InstallerProcess::Start(host_->installerCopy()));

  const HWND box = WaitForMessageBox();
  ASSERT_NE(box, nullptr) << "no message, " << RunState();
  const MessageBoxView view = ReadMessageBox(box);
  EXPECT_EQ(view.caption, UI_APP_TITLE);
  EXPECT_EQ(view.text,
            L"Instalace češtiny již běží v jiné relaci systému Windows (jiný přihlášený uživatel nebo vzdálená "
            L"plocha). Počkejte, až skončí, a spusťte tento instalátor znovu.");
  EXPECT_EQ(view.buttons, std::vector<int>{IDOK});
  EXPECT_EQ(view.icon, BoxIcon::kInformation);
  const Ending waiting = Watch(kQuietPeriod, {box});
  EXPECT_FALSE(waiting.exitCode) << "the run ended with " << *waiting.exitCode << " before the user answered";
  EXPECT_EQ(waiting.strayWindows, std::vector<std::wstring>{});

  Answer(box, IDOK);
  const Ending ending = WatchUntilExit({box});
  EXPECT_EQ(ending.exitCode, static_cast<DWORD>(platform::ExitCode::kAlreadyRunning));
  EXPECT_EQ(ending.strayWindows, std::vector<std::wstring>{});
  for (const std::wstring& name : kHostFiles) {
    EXPECT_EQ(ReadWholeFile(host_->HostFile(name)), HostState::EnglishContent(name)) << "changed: " << name.c_str();
  }
  EXPECT_FALSE(HasTemporaryFiles(host_->ProgramsFolder()));
}

// The first installer ends just after a second start found the machine's mark held, before the second
// looked for the mark of its session: the test build of the second waits there until the first is
// gone. No installer runs in another session, so the second takes the mark and runs.
TEST_F(RunningInstallerMarkTest, SecondStartBesideAnEndingFirstTakesTheMarkAndRuns) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  const platform::KernelObject machineMarkSeen(CreateEventW(nullptr, TRUE, FALSE, test_events::kMachineMarkSeen));
  const platform::KernelObject goOn(CreateEventW(nullptr, TRUE, FALSE, test_events::kGoOn));
  ASSERT_TRUE(machineMarkSeen && goOn);
  InstallerProcess second = InstallerProcess::Start(BesideInstaller(L"installer_pausing_between_mark_looks.exe"));
  ASSERT_EQ(WaitForSingleObject(machineMarkSeen.get(), static_cast<DWORD>(kPatience.count())), WAIT_OBJECT_0)
      << "the second start did not find the mark held";
  installer_->Kill();
  SetEvent(goOn.get());
  installer_.emplace(std::move(second));

  const HWND shown = WaitForWindowOfRun([](HWND window) { return IsWindowVisible(window) != FALSE; });
  ASSERT_NE(shown, nullptr) << "the second start showed nothing, " << RunState();
  EXPECT_EQ(TitleOf(shown), L"Vítejte") << "the second start did not run";
}

// An installer that was ended from outside leaves the mark abandoned (here another handle keeps it in
// being); the next start takes it and runs.
TEST_F(RunningInstallerMarkTest, MarkOfAKilledInstallerIsFree) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  const platform::KernelObject mark(OpenMutexW(SYNCHRONIZE, FALSE, kMachineMark));
  ASSERT_TRUE(mark) << "the running installer holds no mark";
  installer_->Kill();
  ASSERT_NO_FATAL_FAILURE(Launch());
  EXPECT_TRUE(ReadWelcome().shown);
}

}  // namespace
}  // namespace ui_test
