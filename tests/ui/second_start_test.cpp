// A second start of the installer while the first runs gives way to the first; the mark of the
// running installer, held by another session or left by an installer that was ended.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/handles_win.h"
#include "platform/services.h"
#include "tests/ui/busy_installer_test.h"
#include "tests/ui/hooks/test_events.h"

namespace ui_test {
namespace {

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
