// The welcome window on its own: the agreement gate, the Tab path, the version box and the exit
// question.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"
#include "tests/ui/installer_test.h"

namespace ui_test {
namespace {

const std::wstring kVersionText = L"Verze instalátoru české lokalizace\r\n\r\n" + std::wstring(19, L' ') + L"8.6.26";
const std::wstring kExitQuestion =
    L"Instalace není dokončena a Váš software nebude lokalizován do českého jazyka.\r\n\r\n"
    L"Chcete opravdu ukončit instalaci?";

class WelcomeWindowTest : public InstallerTest {
 protected:
  // The state once it has settled (focus moves after the click that caused it).
  WelcomeState WaitForState(const WelcomeState& expected) const {
    WelcomeState state{};
    WaitFor([&] { return (state = ReadWelcome()) == expected; });
    return state;
  }
  WelcomeState Expected(bool agreed, HWND focus) const { return {true, agreed, agreed, focus}; }
};

struct GateStep {
  const char* action;
  void (*act)(const WelcomeWindow& welcome);
  bool agreed;
  HWND WelcomeWindow::*focus;
};

void ClickAgreement(const WelcomeWindow& welcome) { Click(welcome.agree); }
void PressAccessKey(const WelcomeWindow&) { PressAltWith('S'); }

TEST_F(WelcomeWindowTest, AgreementBoxGatesTheInstallButton) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  EXPECT_EQ(WaitForState(Expected(false, welcome_.agree)), Expected(false, welcome_.agree));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == welcome_.window; }))
      << "the keyboard steps need the welcome window in front";

  const GateStep steps[] = {
      {"tick with the mouse", ClickAgreement, true, &WelcomeWindow::install},
      {"clear with the mouse", ClickAgreement, false, &WelcomeWindow::exit},
      {"tick with Alt+S", PressAccessKey, true, &WelcomeWindow::install},
      {"clear with Alt+S", PressAccessKey, false, &WelcomeWindow::exit},
  };
  for (const GateStep& step : steps) {
    SCOPED_TRACE(step.action);
    step.act(welcome_);
    const WelcomeState expected = Expected(step.agreed, welcome_.*step.focus);
    EXPECT_EQ(WaitForState(expected), expected);
  }
}

// Where the focus goes with each press of Tab (or Shift+Tab), from where the first control names.
struct TabPath {
  const char* name;
  bool agreed;
  bool backwards;
  std::vector<HWND WelcomeWindow::*> focus;
};

// In Tab order: agreement box, install, exit, version. The install button, disabled until the user
// agrees, is passed over. Each path ends where it began, and the next begins there (or, after the
// click that ticks the box, on the install button).
const TabPath kTabPaths[] = {
    {"Tab, not agreed",
     false,
     false,
     {&WelcomeWindow::agree, &WelcomeWindow::exit, &WelcomeWindow::version, &WelcomeWindow::agree}},
    {"Shift+Tab, not agreed",
     false,
     true,
     {&WelcomeWindow::agree, &WelcomeWindow::version, &WelcomeWindow::exit, &WelcomeWindow::agree}},
    {"Tab, agreed",
     true,
     false,
     {&WelcomeWindow::install, &WelcomeWindow::exit, &WelcomeWindow::version, &WelcomeWindow::agree,
      &WelcomeWindow::install}},
    {"Shift+Tab, agreed",
     true,
     true,
     {&WelcomeWindow::install, &WelcomeWindow::agree, &WelcomeWindow::version, &WelcomeWindow::exit,
      &WelcomeWindow::install}},
};

TEST_F(WelcomeWindowTest, TabAndShiftTabGoRoundTheControlsInTheirOrder) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == welcome_.window; }))
      << "the key presses need the welcome window in front";
  for (const TabPath& path : kTabPaths) {
    SCOPED_TRACE(path.name);
    if (IsChecked(welcome_.agree) != path.agreed) Click(welcome_.agree);
    const WelcomeState start = Expected(path.agreed, welcome_.*path.focus.front());
    ASSERT_EQ(WaitForState(start), start) << "the path does not begin where it should";
    for (size_t press = 1; press < path.focus.size(); ++press) {
      SCOPED_TRACE("press " + std::to_string(press));
      PressTab(path.backwards);
      const WelcomeState expected = Expected(path.agreed, welcome_.*path.focus[press]);
      ASSERT_EQ(WaitForState(expected), expected);
    }
  }
}

TEST_F(WelcomeWindowTest, VersionBoxShowsTheVersionAndChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  // Once before and once after agreeing: the box can come any number of times, in any state.
  for (bool agreed : {false, true}) {
    SCOPED_TRACE(agreed ? "agreed" : "not agreed");
    if (agreed) {
      ASSERT_NO_FATAL_FAILURE(Agree());
    }
    Click(welcome_.version);
    const HWND box = WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no version box";
    const MessageBoxView view = ReadMessageBox(box);
    EXPECT_EQ(view.caption, L"Verze");
    EXPECT_EQ(view.text, kVersionText);
    EXPECT_EQ(view.buttons, std::vector<int>{IDOK});
    EXPECT_EQ(view.icon, BoxIcon::kInformation);

    Answer(box, IDOK);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); })) << "OK did not close the version box";
    // The click put the focus on the version button, and there it stays.
    EXPECT_EQ(WaitForState(Expected(agreed, welcome_.version)), Expected(agreed, welcome_.version));
    EXPECT_EQ(OtherWindows({welcome_.window}), std::vector<std::wstring>{});
  }
}

// The ways to ask the welcome window to close; each must ask the same question.
struct ExitRequest {
  const char* name;
  void (*ask)(const WelcomeWindow& welcome);
  HWND WelcomeWindow::*focusAfterNo;  // the exit button takes the focus when clicked
};

void ClickExitButton(const WelcomeWindow& welcome) { Click(welcome.exit); }
void UseCloseBox(const WelcomeWindow& welcome) { CloseBySystemMenu(welcome.window); }
void SendClose(const WelcomeWindow& welcome) { CloseByMessage(welcome.window); }

void PrintTo(const ExitRequest& request, std::ostream* out) { *out << request.name; }

class ExitQuestionTest : public WelcomeWindowTest, public ::testing::WithParamInterface<ExitRequest> {
 protected:
  // Asks to close and checks the question; gives the box, nullptr when none came.
  HWND AskToClose() {
    GetParam().ask(welcome_);
    const HWND box = WaitForMessageBox();
    if (box == nullptr) return nullptr;
    const MessageBoxView view = ReadMessageBox(box);
    EXPECT_EQ(view.caption, L"Ukončení instalace");
    EXPECT_EQ(view.text, kExitQuestion);
    EXPECT_EQ(view.buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(view.defaultButton, IDYES);
    EXPECT_EQ(view.icon, BoxIcon::kNone);
    EXPECT_EQ(OtherWindows({welcome_.window, box}), std::vector<std::wstring>{});
    return box;
  }
};

TEST_P(ExitQuestionTest, NoKeepsTheWindowAndYesLeaves) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(Agree());

  const HWND firstBox = AskToClose();
  ASSERT_NE(firstBox, nullptr) << "no exit question";
  Answer(firstBox, IDNO);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(firstBox); }));
  const WelcomeState unchanged = Expected(true, welcome_.*GetParam().focusAfterNo);
  EXPECT_EQ(WaitForState(unchanged), unchanged);

  const HWND secondBox = AskToClose();
  ASSERT_NE(secondBox, nullptr) << "no exit question the second time";
  Answer(secondBox, IDYES);
  const Ending ending = WatchUntilExit({welcome_.window, secondBox});
  EXPECT_EQ(ending.exitCode, static_cast<DWORD>(platform::ExitCode::kLeft));
  EXPECT_EQ(ending.strayWindows, std::vector<std::wstring>{});
}

// The taskbar's Close while another program is in front: the installer has no active window then,
// yet the question must belong to the welcome window and keep it from taking clicks until answered.
TEST_F(WelcomeWindowTest, ExitQuestionAskedFromBehindAnotherProgramBelongsToTheWelcomeWindow) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(Agree());
  const ForeignWindow other;
  ASSERT_NE(other.handle(), nullptr);
  ASSERT_TRUE(other.BringToFront()) << "the other program's window did not come to the front";

  CloseBySystemMenu(welcome_.window);
  const HWND box = WaitForMessageBox();
  ASSERT_NE(box, nullptr) << "no exit question";
  EXPECT_EQ(ReadMessageBox(box).caption, L"Ukončení instalace");
  EXPECT_EQ(GetWindow(box, GW_OWNER), welcome_.window);
  EXPECT_FALSE(IsWindowEnabled(welcome_.window)) << "the welcome window takes clicks while the question is open";

  Answer(box, IDNO);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }));
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(welcome_.window) != FALSE; }));
  EXPECT_TRUE(ReadWelcome().shown);
}

// Another program posts WM_QUIT to the installer's thread. Its wParam must not become the exit code,
// and the run must not end behind the user's back: the window stays and the user leaves as always.
TEST_F(WelcomeWindowTest, QuitMessageFromAnotherProgramNeitherEndsTheRunNorSetsItsExitCode) {
  constexpr WPARAM kForeignCode = 7;
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_TRUE(PostQuitToThreadOf(welcome_.window, kForeignCode));

  const Ending ending = Watch(std::chrono::milliseconds(1500), {welcome_.window});
  ASSERT_FALSE(ending.exitCode) << "the run ended with " << *ending.exitCode;
  EXPECT_EQ(ending.strayWindows, std::vector<std::wstring>{});
  EXPECT_TRUE(ReadWelcome().shown);

  Click(welcome_.exit);
  const HWND box = WaitForMessageBox();
  ASSERT_NE(box, nullptr) << "no exit question, " << RunState();
  Answer(box, IDYES);
  EXPECT_EQ(WatchUntilExit({welcome_.window, box}).exitCode, static_cast<DWORD>(platform::ExitCode::kLeft));
}

// A box of the welcome window that is up when another program sends the installer a request.
struct OpenBox {
  const char* name;
  void (*open)(const WelcomeWindow& welcome);
  const wchar_t* caption;
  int answer;
  std::optional<DWORD> exitCodeAfterAnswer;  // none: the welcome window stays
};

void ClickVersionButton(const WelcomeWindow& welcome) { Click(welcome.version); }

// What another program sends while the box is up: the box's own loop would end it at a WM_QUIT,
// unanswered, and the welcome window, disabled under the box, would still take a WM_CLOSE and ask
// its exit question over the box, or a click on its install button (a script, a screen reader's
// invoke) and install under the question.
struct ForeignRequest {
  const char* name;
  void (*send)(const WelcomeWindow& welcome);
};

void PostQuit(const WelcomeWindow& welcome) { PostQuitToThreadOf(welcome.window, 7); }
void PostCloseMessage(const WelcomeWindow& welcome) { CloseByMessage(welcome.window); }
void SendCloseNow(const WelcomeWindow& welcome) { SendCloseMessage(welcome.window); }
void PostInstallClick(const WelcomeWindow& welcome) { Click(welcome.install); }
void SendInstallClick(const WelcomeWindow& welcome) { SendNotifyMessageW(welcome.install, BM_CLICK, 0, 0); }

const OpenBox kOpenBoxes[] = {
    {"VersionBox", ClickVersionButton, L"Verze", IDOK, std::nullopt},
    {"ExitQuestion", ClickExitButton, L"Ukončení instalace", IDYES, static_cast<DWORD>(platform::ExitCode::kLeft)},
};
const ForeignRequest kForeignRequests[] = {
    {"Quit", PostQuit},
    {"CloseMessage", PostCloseMessage},
    {"SentCloseMessage", SendCloseNow},
    {"InstallClick", PostInstallClick},
    {"SentInstallClick", SendInstallClick},
};

struct BoxCase {
  std::string name;
  OpenBox box;
  ForeignRequest request;
};

void PrintTo(const BoxCase& row, std::ostream* out) { *out << row.name; }

std::vector<BoxCase> EveryBoxWithEveryRequest() {
  std::vector<BoxCase> cases;
  for (const OpenBox& box : kOpenBoxes) {
    for (const ForeignRequest& request : kForeignRequests) {
      cases.push_back({std::string(box.name) + request.name, box, request});
    }
  }
  return cases;
}

class RequestWhileBoxIsUpTest : public WelcomeWindowTest, public ::testing::WithParamInterface<BoxCase> {};

// The box stays until the user answers it, alone, nothing is installed under it, and the answer
// means what it says.
TEST_P(RequestWhileBoxIsUpTest, BoxStaysAloneUntilTheUserAnswers) {
  const OpenBox& row = GetParam().box;
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(Agree());
  row.open(welcome_);
  const HWND box = WaitForMessageBox();
  ASSERT_NE(box, nullptr) << "no box, " << RunState();
  EXPECT_EQ(ReadMessageBox(box).caption, row.caption);

  GetParam().request.send(welcome_);
  const Ending ending = Watch(std::chrono::milliseconds(1500), {welcome_.window, box});
  ASSERT_FALSE(ending.exitCode) << "the run ended with " << *ending.exitCode;
  EXPECT_EQ(ending.strayWindows, std::vector<std::wstring>{});
  ASSERT_TRUE(IsWindowVisible(box)) << "the box went away unanswered";

  for (const std::wstring& name : kHostFiles) {
    EXPECT_EQ(ReadWholeFile(host_->HostFile(name)), HostState::EnglishContent(name)) << "changed: " << name.c_str();
  }

  Answer(box, row.answer);
  if (row.exitCodeAfterAnswer) {
    EXPECT_EQ(WatchUntilExit({welcome_.window, box}).exitCode, row.exitCodeAfterAnswer);
    return;
  }
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); })) << "the answer did not close the box";
  EXPECT_FALSE(Watch(std::chrono::milliseconds(500), {welcome_.window}).exitCode);
  EXPECT_TRUE(ReadWelcome().shown);
}

INSTANTIATE_TEST_SUITE_P(EveryBox, RequestWhileBoxIsUpTest, ::testing::ValuesIn(EveryBoxWithEveryRequest()), RowName());

INSTANTIATE_TEST_SUITE_P(EveryWayOut, ExitQuestionTest,
                         ::testing::Values(ExitRequest{"ExitButton", ClickExitButton, &WelcomeWindow::exit},
                                           ExitRequest{"CloseBox", UseCloseBox, &WelcomeWindow::install},
                                           ExitRequest{"CloseMessage", SendClose, &WelcomeWindow::install}),
                         RowName());

}  // namespace
}  // namespace ui_test
