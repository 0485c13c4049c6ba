// Successful installations: the completion window, the host's files and the way out.
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/handles_win.h"
#include "platform/services.h"
#include "tests/ui/installer_test.h"
#include "tests/ui/wine_log.h"

namespace ui_test {
namespace {

const std::wstring kSuccessText = L"Instalace češtiny proběhla úspěšně";
constexpr SIZE kStandardBanner{120, 261};  // Picture1, pixels at 96 DPI
constexpr SIZE kLeBanner{122, 262};        // Picture2

enum class Finish { kFinishButton, kCloseBox, kCloseMessage };

struct EditionCase {
  const char* name;
  const wchar_t* appName;
  const wchar_t* updateVersion;  // nullptr: not written
  const wchar_t* set;            // the folder under dll whose files the host must end up with
  bool setHasMediaText;          // without one, the host keeps its own MediaText.dll
  bool readOnlyTargets;          // as a trial host ships its libraries
  bool leBanner;                 // else the standard banner
  Finish finish;
};

void PrintTo(const EditionCase& edition, std::ostream* out) { *out << edition.name; }

bool SameSize(const RECT& rect, SIZE size) {
  return rect.right - rect.left == size.cx && rect.bottom - rect.top == size.cy;
}

// The picture box of that size on the completion window; the two banners differ only in size.
HWND FindBanner(HWND completion, SIZE size) {
  for (HWND control : Descendants(completion)) {
    if (ClassOf(control) == L"Static" && TextOf(control).empty() && SameSize(OuterRect(control), size)) {
      return control;
    }
  }
  return nullptr;
}

// What each of the host's files must hold after installing the set.
std::wstring ExpectedSource(const EditionCase& edition, const std::wstring& hostFile) {
  const std::wstring set = std::wstring(L"dll\\") + edition.set + L"\\";
  if (hostFile == L"maintexten.dll") return set + L"MainTextEN.dll";
  if (hostFile == L"MediaText.dll") return edition.setHasMediaText ? set + L"MediaText.dll" : L"";
  if (hostFile == L"CaptionTextEn.dll") return set + L"CaptionTextEn.dll";
  return L"dll\\merako.chm";
}

void End(Finish finish, HWND completion) {
  switch (finish) {
    case Finish::kFinishButton:
      Click(FindControl(completion, L"Button", L"&Dokončit"));
      break;
    case Finish::kCloseBox:
      CloseBySystemMenu(completion);
      break;
    case Finish::kCloseMessage:
      CloseByMessage(completion);
      break;
  }
}

// Where each top-level window of the installer's window thread was as it was about to be shown, as
// show_watch.dll, hooked into that thread, notes it: a window placed only after it was shown would
// appear at another place first and then jump.
class ShowWatch {
 public:
  explicit ShowWatch(HWND windowOfTheThread)
      : notes_(BesideInstaller(L"show_watch.dll") + L".shows"),
        library_(LoadLibraryW(BesideInstaller(L"show_watch.dll").c_str())) {
    DeleteFileW(notes_.c_str());
    if (!library_) return;
    const auto hook =
        reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(library_.get(), "NoteShownWindows")));
    if (hook == nullptr) return;
    hook_ = platform::WindowsHook(
        SetWindowsHookExW(WH_CALLWNDPROC, hook, library_.get(), GetWindowThreadProcessId(windowOfTheThread, nullptr)));
  }
  bool watching() const { return static_cast<bool>(hook_); }

  // The window's outer top left corner as it was about to be shown first; nothing if it never was.
  std::optional<POINT> PlaceAsFirstShown(HWND window) const {
    std::istringstream notes(ReadWholeFile(notes_));
    unsigned long long handle = 0;
    POINT place{};
    while (notes >> handle >> place.x >> place.y) {
      if (handle == reinterpret_cast<UINT_PTR>(window)) return place;
    }
    return std::nullopt;
  }

 private:
  std::wstring notes_;
  platform::Library library_;
  platform::WindowsHook hook_;
};

class InstallationTest : public InstallerTest, public ::testing::WithParamInterface<EditionCase> {};

TEST_P(InstallationTest, InstallsTheEditionsSetAndShowsTheResult) {
  const EditionCase& edition = GetParam();
  if (edition.readOnlyTargets) {
    for (const wchar_t* name : {L"maintexten.dll", L"MediaText.dll", L"CaptionTextEn.dll"}) {
      MakeReadOnly(host_->HostFile(name));
    }
  }
  HostValues values;
  values.appName = edition.appName;
  values.updateVersion = edition.updateVersion ? std::optional<std::wstring>(edition.updateVersion) : std::nullopt;
  ASSERT_NO_FATAL_FAILURE(Launch(values));
  ASSERT_NO_FATAL_FAILURE(Agree());
  const RECT welcomePlace = OuterRect(welcome_.window);
  const ShowWatch shows(welcome_.window);
  ASSERT_TRUE(shows.watching()) << "no hook on the installer's window thread";

  Click(welcome_.install);
  const HWND completion = WaitForCompletionWindow();
  ASSERT_NE(completion, nullptr) << "no completion window; other windows: "
                                 << ::testing::PrintToString(OtherWindows({welcome_.window}));
  const HWND finishButton = FindControl(completion, L"Button", L"&Dokončit");
  ASSERT_NE(finishButton, nullptr);

  EXPECT_TRUE(WaitFor([&] { return FocusIn(completion) == finishButton; })) << "the focus is not on the finish button";
  EXPECT_TRUE(IsWindow(welcome_.window)) << "the welcome window must stay loaded";
  EXPECT_FALSE(IsWindowVisible(welcome_.window));
  EXPECT_EQ(OtherWindows({completion}), std::vector<std::wstring>{});
  const RECT completionPlace = OuterRect(completion);
  EXPECT_EQ(completionPlace.left, welcomePlace.left);
  EXPECT_EQ(completionPlace.top, welcomePlace.top);
  const std::optional<POINT> firstShownAt = shows.PlaceAsFirstShown(completion);
  ASSERT_TRUE(firstShownAt.has_value()) << "the completion window's show was not noted";
  EXPECT_EQ(firstShownAt->x, welcomePlace.left) << "shown elsewhere, then moved";
  EXPECT_EQ(firstShownAt->y, welcomePlace.top) << "shown elsewhere, then moved";

  EXPECT_NE(FindControl(completion, L"Static", kSuccessText), nullptr) << "no success text";
  const HWND standardBanner = FindBanner(completion, kStandardBanner);
  const HWND leBanner = FindBanner(completion, kLeBanner);
  ASSERT_NE(standardBanner, nullptr);
  ASSERT_NE(leBanner, nullptr);
  EXPECT_EQ(OuterRect(standardBanner).left, OuterRect(leBanner).left);
  EXPECT_EQ(OuterRect(standardBanner).top, OuterRect(leBanner).top);
  EXPECT_EQ(IsWindowVisible(leBanner) != FALSE, edition.leBanner);
  EXPECT_EQ(IsWindowVisible(standardBanner) != FALSE, !edition.leBanner);

  for (const std::wstring& name : kHostFiles) {
    SCOPED_TRACE(::testing::PrintToString(name));
    const std::wstring source = ExpectedSource(edition, name);
    EXPECT_EQ(ReadWholeFile(host_->HostFile(name)),
              source.empty() ? HostState::EnglishContent(name) : HostState::MediaContent(source));
    // Files from a CD are read-only; the host must not inherit that, nor keep its own.
    EXPECT_FALSE(IsReadOnly(host_->HostFile(name)));
  }

  End(edition.finish, completion);
  const Ending ending = WatchUntilExit({completion});
  EXPECT_EQ(ending.exitCode, static_cast<DWORD>(platform::ExitCode::kInstalled));
  EXPECT_EQ(ending.strayWindows, std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, InstallationTest,
                         ::testing::Values(EditionCase{"Standard", L"Merako Version 8.3", L"810", L"810", true, false,
                                                       false, Finish::kFinishButton},
                                           EditionCase{"Le", L"Merako LE Version 8.5", L"850", L"8518", false, false,
                                                       true, Finish::kCloseBox},
                                           // A trial host has no update version to consult.
                                           EditionCase{"Trial", L"Merako Version 8.2 Trial", nullptr, L"trial", true,
                                                       true, false, Finish::kCloseMessage}),
                         RowName());

// The taskbar button's progress during an installation of the set 810, as far as Wine shows it:
// Wine takes the calls, shows nothing, and reports each of its two functions once per process. So
// the first progress seen is of the bytes that the plan's sources hold, and the first state set is
// the outcome: cleared with the completion window, the error state when a failure message follows
// (the running host holds a library). How the progress grows is the unit layer's to show.
class TaskbarTest : public InstallerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TaskbarTest, ButtonShowsTheBytesReadThenTheOutcome) {
  const bool held = GetParam();
  const std::optional<std::wstring> log = ScriptSetting(L"UI_TESTS_WINE_LOG");
  if (!log) GTEST_SKIP() << "no log of Wine's stubs: UI_TESTS_WINE_LOG is not set";
  unsigned long long planBytes = 0;
  for (const wchar_t* source :
       {L"dll\\810\\MainTextEN.dll", L"dll\\810\\MediaText.dll", L"dll\\810\\CaptionTextEn.dll", L"dll\\merako.chm"}) {
    planBytes += HostState::MediaContent(source).size();
  }
  platform::FileHandle holder;
  if (held) {
    holder = platform::FileHandle(
        CreateFileW(host_->HostFile(L"MediaText.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder) << "cannot hold the host's file";
  }
  const std::uintmax_t logBefore = LogSize(*log);
  ASSERT_NO_FATAL_FAILURE(Launch());
  const DWORD windowThread = GetWindowThreadProcessId(welcome_.window, nullptr);
  ASSERT_NO_FATAL_FAILURE(Agree());
  Click(welcome_.install);
  ASSERT_NE(held ? WaitForMessageBox() : WaitForCompletionWindow(), nullptr);

  const std::vector<TaskbarCall> calls = TaskbarCallsOf(*log, windowThread, logBefore);
  ASSERT_EQ(calls.size(), 2u) << "a progress, then a state";
  EXPECT_EQ(calls[0].function, "SetProgressValue");
  EXPECT_EQ(calls[0].total, planBytes);
  EXPECT_LE(calls[0].completed, planBytes);
  constexpr unsigned long kNoProgress = 0x0, kError = 0x4;  // TBPF_NOPROGRESS, TBPF_ERROR
  EXPECT_EQ(calls[1].function, "SetProgressState");
  EXPECT_EQ(calls[1].flags, held ? kError : kNoProgress);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, TaskbarTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& row) { return row.param ? "Failed" : "Installed"; });

}  // namespace
}  // namespace ui_test
