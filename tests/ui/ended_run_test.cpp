// A run that the user ends in the middle of a copy, and the run after it.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/services.h"
#include "tests/ui/installer_test.h"
#include "tests/ui/wine_log.h"

namespace ui_test {
namespace {

// Media whose dll\810\MainTextEN.dll, the first file that the set 810 copies, is a pipe with a
// writer that never writes: reading it waits for ever, as reading a scratched CD can take
// minutes. scripts/ui-tests makes them.
std::optional<std::wstring> StallingMedia() { return ScriptSetting(L"UI_TESTS_STALLING_MEDIA"); }

constexpr wchar_t kStalledHostFile[] = L"maintexten.dll";

// What the programs folder holds besides the host's own files, sorted.
std::vector<std::wstring> OtherFilesIn(const std::wstring& folder) {
  std::vector<std::wstring> others;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::wstring name = entry.path().filename().wstring();
    if (std::find(kHostFiles.begin(), kHostFiles.end(), name) == kHostFiles.end()) others.push_back(name);
  }
  std::sort(others.begin(), others.end());
  return others;
}

class EndedRunTest : public InstallerTest {
 protected:
  // A copy of the installer on the stalling media; its path.
  std::wstring StallingInstaller(const std::wstring& media) const {
    const std::wstring& installer = host_->installerCopy();
    const std::wstring copy = media + installer.substr(installer.find_last_of(L'\\'));
    EXPECT_TRUE(CopyFileW(installer.c_str(), copy.c_str(), FALSE));
    return copy;
  }

  void Install() {
    ASSERT_NO_FATAL_FAILURE(Agree());
    Click(welcome_.install);
  }
};

// The window stops answering during a slow copy and the user lets Windows end the installer. The
// library being copied stays whole, and the next run clears the temporary file that was left.
TEST_F(EndedRunTest, RunEndedMidCopyLeavesTheLibraryWholeAndTheNextRunNoTemporaryFile) {
  const std::optional<std::wstring> stallingMedia = StallingMedia();
  if (!stallingMedia) GTEST_SKIP() << "no stalling media: UI_TESTS_STALLING_MEDIA is not set";
  const std::wstring programs = host_->ProgramsFolder();
  ASSERT_NO_FATAL_FAILURE(LaunchFrom(StallingInstaller(*stallingMedia)));
  ASSERT_NO_FATAL_FAILURE(Install());

  ASSERT_TRUE(WaitFor([&] { return !OtherFilesIn(programs).empty(); })) << "the copy did not start";
  const std::vector<std::wstring> leftovers = OtherFilesIn(programs);
  ASSERT_EQ(leftovers.size(), 1u);
  EXPECT_EQ(leftovers[0].rfind(L"~merako8-cestina-", 0), 0u) << "the temporary file does not say whose it is";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(OtherFilesIn(programs), leftovers) << "the copy did not stall";
  installer_->Kill();

  EXPECT_EQ(ReadWholeFile(host_->HostFile(kStalledHostFile)), HostState::EnglishContent(kStalledHostFile));
  EXPECT_EQ(OtherFilesIn(programs), leftovers) << "the ended run cleared up after all";

  // The user runs the installer again from the undamaged media.
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(Install());
  const HWND completion = WaitForCompletionWindow();
  ASSERT_NE(completion, nullptr) << "no completion window; other windows: "
                                 << ::testing::PrintToString(OtherWindows({welcome_.window}));

  EXPECT_EQ(OtherFilesIn(programs), std::vector<std::wstring>{});
  EXPECT_EQ(ReadWholeFile(host_->HostFile(kStalledHostFile)), HostState::MediaContent(L"dll\\810\\MainTextEN.dll"));
  Click(FindControl(completion, L"Button", L"&Dokončit"));
  EXPECT_EQ(WatchUntilExit({completion}).exitCode, static_cast<DWORD>(platform::ExitCode::kInstalled));
}

// The end of the session comes while the installer reads a file from a slow CD. The window thread
// waits for the workers and answers at once: the session may not end, and Windows shows the reason
// that the installer gave before the first file was read. Wine shows no reasons; its log shows the
// reason set and not yet lifted.
TEST_F(EndedRunTest, SessionEndDuringTheCopyIsRefusedAtOnceWithTheReasonSet) {
  const std::optional<std::wstring> stallingMedia = StallingMedia();
  if (!stallingMedia) GTEST_SKIP() << "no stalling media: UI_TESTS_STALLING_MEDIA is not set";
  ASSERT_NO_FATAL_FAILURE(LaunchFrom(StallingInstaller(*stallingMedia)));
  const DWORD windowThread = GetWindowThreadProcessId(welcome_.window, nullptr);
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_TRUE(WaitFor([&] { return !OtherFilesIn(host_->ProgramsFolder()).empty(); })) << "the copy did not start";

  EXPECT_EQ(EndSessionOf(installer_->id(), ENDSESSION_LOGOFF), SessionEndAnswer::kRefused);
  EXPECT_FALSE(installer_->WaitForExit(std::chrono::milliseconds(0))) << "the installer ended mid-copy";
  if (const std::optional<std::wstring> log = ScriptSetting(L"UI_TESTS_WINE_LOG")) {
    EXPECT_EQ(StubCallsOf(*log, windowThread),
              (std::vector<std::string>{"win:DisableProcessWindowsGhosting", "graphics:ShutdownBlockReasonCreate"}));
  }
  installer_->Kill();
}

// What the screen shows at a few points spread over a rectangle.
std::vector<COLORREF> PixelsOver(const RECT& rect) {
  const HDC screen = GetDC(nullptr);
  std::vector<COLORREF> pixels;
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= 3; ++column) {
      pixels.push_back(GetPixel(screen, rect.left + (rect.right - rect.left) * column / 4,
                                rect.top + (rect.bottom - rect.top) * row / 4));
    }
  }
  ReleaseDC(nullptr, screen);
  return pixels;
}

// A window of another program, all magenta, laid over the rectangle for a moment and taken away, as
// a window dragged across the installer's.
void CoverFor(const RECT& rect, std::chrono::milliseconds period) {
  static const HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = magenta;
  windowClass.lpszClassName = L"UiTestsCover";
  RegisterClassW(&windowClass);
  const HWND cover = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, windowClass.lpszClassName, L"",
                                     WS_POPUP | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                                     rect.bottom - rect.top, nullptr, nullptr, windowClass.hInstance, nullptr);
  const auto end = std::chrono::steady_clock::now() + period;
  MSG message;
  while (std::chrono::steady_clock::now() < end) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  DestroyWindow(cover);
}

// The cursor that the foreground thread shows; a cursor handle means nothing in another process, so
// it is only compared with what the same call gave before.
HCURSOR ForegroundCursor() {
  CURSORINFO cursor{};
  cursor.cbSize = sizeof cursor;
  return GetCursorInfo(&cursor) ? cursor.hCursor : nullptr;
}

// While a file is read from a slow CD the installer shows that it works: another cursor than the
// arrow it showed over its window before (the busy one: Wine cannot tell which from outside), and
// its window painted again where another program's window uncovers it.
TEST_F(EndedRunTest, WhileACopyStallsTheWindowRepaintsUnderTheBusyCursor) {
  const std::optional<std::wstring> stallingMedia = StallingMedia();
  if (!stallingMedia) GTEST_SKIP() << "no stalling media: UI_TESTS_STALLING_MEDIA is not set";
  ASSERT_NO_FATAL_FAILURE(LaunchFrom(StallingInstaller(*stallingMedia)));
  const RECT outer = OuterRect(welcome_.window);
  SetCursorPos((outer.left + outer.right) / 2, outer.top + 10);
  ASSERT_TRUE(WaitFor([] { return ForegroundCursor() != nullptr; })) << "no cursor over the welcome window";
  const HCURSOR arrow = ForegroundCursor();
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_TRUE(WaitFor([&] { return !OtherFilesIn(host_->ProgramsFolder()).empty(); })) << "the copy did not start";
  const RECT welcome = OuterRect(welcome_.window);
  const std::vector<COLORREF> before = PixelsOver(welcome);

  CoverFor(welcome, std::chrono::milliseconds(300));
  EXPECT_TRUE(WaitFor([&] { return PixelsOver(welcome) == before; }, std::chrono::milliseconds(2000)))
      << "the uncovered window was not painted again";
  EXPECT_NE(ForegroundCursor(), arrow) << "the cursor over the copying installer is still its arrow";
  EXPECT_NE(ForegroundCursor(), nullptr);
  EXPECT_FALSE(installer_->WaitForExit(std::chrono::milliseconds(0))) << "the installer ended mid-copy";
  installer_->Kill();
}

}  // namespace
}  // namespace ui_test
