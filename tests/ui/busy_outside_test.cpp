// Clicks and close requests that other programs post and send to any of the installer's windows
// while it is busy copying or reports a failure, the hidden completion window included: they act on
// nothing then.
#include <string>
#include <vector>

#include "platform/services.h"
#include "tests/ui/busy_installer_test.h"

namespace ui_test {
namespace {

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
    {"CloseToEveryWindow", PostCloseToEveryWindow},
    {"SentCloseToEveryWindow", SendCloseToEveryWindow},
    {"FinishClick", PostFinishClick},
    {"SentFinishClick", SendFinishClick},
    {"InstallClick", PostInstallClick},
    {"SentInstallClick", SendInstallClick},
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

class FromOutsideWhileFailureShownTest : public FromOutsideTest, public ::testing::WithParamInterface<OutsideAction> {};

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

struct OutcomeCase {
  const char* name;
  Outcome outcome;
};

void PrintTo(const OutcomeCase& row, std::ostream* out) { *out << row.name; }

class CompletionWindowWhileBusyTest : public FromOutsideTest, public ::testing::WithParamInterface<OutcomeCase> {};

// A tool that finds the completion window by its title, from the install click on, finds it hidden
// and disabled while the files are read and while the failure is reported: no enabled window to
// work. Only once it is shown may it be used.
TEST_P(CompletionWindowWhileBusyTest, IsDisabledUntilItIsShown) {
  ASSERT_NO_FATAL_FAILURE(StartBusyInstallation());
  const OutsideTargets targets = FindTargets();
  ASSERT_NE(targets.finish, nullptr) << "no finish button among " << targets.topLevel.size() << " windows";
  const HWND completion = GetParent(targets.finish);
  EXPECT_FALSE(IsWindowVisible(completion));
  EXPECT_FALSE(IsWindowEnabled(completion)) << "enabled while the files are read";

  if (GetParam().outcome == Outcome::kHolderReported) {
    const HWND box = WaitForHolderMessage();
    ASSERT_NE(box, nullptr) << "no message, " << RunState();
    EXPECT_FALSE(IsWindowEnabled(completion)) << "enabled under the failure message";
    AnswerAndExpectExit(box, {welcome_.window, box});
    return;
  }
  ASSERT_EQ(LetGoAndAwaitCompletion(), completion);
  EXPECT_TRUE(IsWindowEnabled(completion));
  Click(targets.finish);
  const Ending ending = WatchUntilExit({completion});
  EXPECT_EQ(ending.exitCode, static_cast<DWORD>(platform::ExitCode::kInstalled));
}

INSTANTIATE_TEST_SUITE_P(EveryOutcome, CompletionWindowWhileBusyTest,
                         ::testing::Values(OutcomeCase{"Installed", Outcome::kInstalled},
                                           OutcomeCase{"HolderReported", Outcome::kHolderReported}),
                         RowName());

}  // namespace
}  // namespace ui_test
