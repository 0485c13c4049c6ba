// What the user or another program asks of the welcome window while the installer is busy copying,
// or while it reports a failure. The window thread takes no input while the files are read, so
// whatever comes meanwhile waits in the queue until the installation has ended: it must not answer
// the failure message or act on the completion window, and no close request may bring up the exit
// question once the installation has started.
#include <string>
#include <vector>

#include "platform/services.h"
#include "tests/ui/busy_installer_test.h"

namespace ui_test {
namespace {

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
    for (const Request& request : kCloseRequests)
      cases.push_back({std::string(request.name) + suffix, request, outcome});
    for (const Request& request : kUserInput) cases.push_back({std::string(request.name) + suffix, request, outcome});
  }
  return cases;
}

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
  ASSERT_NE(box, nullptr) << "no message, " << RunState()
                          << "; other windows: " << ::testing::PrintToString(OtherWindows({welcome_.window}));

  GetParam().make(welcome_.window, exitButton_);
  ExpectItWaitsAlone(box, {welcome_.window, box});
  AnswerAndExpectExit(box, {welcome_.window, box});
}

INSTANTIATE_TEST_SUITE_P(EveryCloseRequest, WhileFailureShownTest, ::testing::ValuesIn(kCloseRequests), RowName());

}  // namespace
}  // namespace ui_test
