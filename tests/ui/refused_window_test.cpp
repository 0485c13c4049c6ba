// A window that the system will not make, or the forms' window class that it will not register, as
// when the session's window resources have run out: the installer reports it in one message and ends
// with the failure code, having changed nothing, and the next start finds no installer running.
#include <string>
#include <vector>

#include "platform/handles_win.h"
#include "platform/services.h"
#include "tests/ui/hooks/test_events.h"
#include "tests/ui/installer_test.h"

namespace ui_test {
namespace {

constexpr wchar_t kMachineMark[] = L"Global\\merako8-cestina-installer";
const std::wstring kOutOfMemory = L"Vyskytla se chyba: Nedostatek paměti s číslem 7";

// The system's own text for a Win32 error, as the installer's table of errors quotes it.
std::wstring SystemText(DWORD code) {
  wchar_t text[512] = {};
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 512, nullptr);
  std::wstring trimmed = text;
  while (!trimmed.empty() && (trimmed.back() == L'\n' || trimmed.back() == L'\r' || trimmed.back() == L' ')) {
    trimmed.pop_back();
  }
  return trimmed;
}

struct Refusal {
  const char* name;
  const wchar_t* refused;   // as the test build reads it (test_events.h)
  const wchar_t* reason;    // the last error that the refusal leaves; nullptr: whatever the system leaves
  bool madeByInstallClick;  // a part of the completion window, which the install click makes
  std::wstring text;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

const Refusal kRefusals[] = {
    {"WelcomeForm", L"Vítejte", L"1158", false, kOutOfMemory},  // ERROR_NO_MORE_USER_HANDLES
    // Its last control, Label1: every other one is made and goes with the form.
    {"WelcomeControl", L"Vítejte#112", L"8", false, kOutOfMemory},  // ERROR_NOT_ENOUGH_MEMORY
    // Refused with no reason, as a window hook of another program may refuse it.
    {"CompletionForm", L"Ukončení instalace", L"0", true, kOutOfMemory},
    // Its finish button.
    {"CompletionControl", L"Ukončení instalace#103", L"1450", true, kOutOfMemory},  // ERROR_NO_SYSTEM_RESOURCES
    // A code that the installation does not tell apart: the system's own text.
    {"FormsClass", test_events::kRefusedFormsClass, nullptr, false,
     L"Vyskytla se chyba: " + SystemText(ERROR_CLASS_ALREADY_EXISTS) + L" s číslem 75"},
};

class RefusedWindowTest : public InstallerTest, public ::testing::WithParamInterface<Refusal> {
 protected:
  std::wstring ProgramUnderTest() const override { return BesideInstaller(L"installer_refusing_a_window.exe"); }
  // The installer started now inherits the refusal.
  void SetUp() override {
    InstallerTest::SetUp();
    SetEnvironmentVariableW(test_events::kRefusedWindow, GetParam().refused);
    SetEnvironmentVariableW(test_events::kRefusalReason, GetParam().reason);
  }
  void TearDown() override {
    SetEnvironmentVariableW(test_events::kRefusedWindow, nullptr);
    SetEnvironmentVariableW(test_events::kRefusalReason, nullptr);
  }
};

TEST_P(RefusedWindowTest, ReportsItInOneMessageAndEndsChangingNothing) {
  const Refusal& refusal = GetParam();
  std::vector<HWND> known;
  if (refusal.madeByInstallClick) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(Agree());
    Click(welcome_.install);
    known.push_back(welcome_.window);
  } else {
    host_->Register({});
    installer_.emplace(InstallerProcess::Start(host_->installerCopy()));
  }
  const HWND box = WaitForMessageBox();
  ASSERT_NE(box, nullptr) << "no message, " << RunState()
                          << "; other windows: " << ::testing::PrintToString(OtherWindows(known));
  known.push_back(box);
  const MessageBoxView view = ReadMessageBox(box);
  EXPECT_EQ(view.caption, UI_APP_TITLE);
  EXPECT_EQ(view.text, refusal.text);
  EXPECT_EQ(view.buttons, std::vector<int>{IDOK});
  // No half-made form beside the message.
  EXPECT_EQ(OtherWindows(known), std::vector<std::wstring>{});

  Answer(box, IDOK);
  const Ending ending = WatchUntilExit(known);
  EXPECT_EQ(ending.exitCode, static_cast<DWORD>(platform::ExitCode::kFailed));
  EXPECT_EQ(ending.strayWindows, std::vector<std::wstring>{});
  for (const std::wstring& name : kHostFiles) {
    EXPECT_EQ(ReadWholeFile(host_->HostFile(name)), HostState::EnglishContent(name))
        << "changed: " << ::testing::PrintToString(name);
  }
  const platform::KernelObject mark(OpenMutexW(SYNCHRONIZE, FALSE, kMachineMark));
  EXPECT_FALSE(mark) << "the mark of a running installer is still there";
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfWindow, RefusedWindowTest, ::testing::ValuesIn(kRefusals), RowName());

}  // namespace
}  // namespace ui_test
