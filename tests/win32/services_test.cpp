#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/services_win.h"
#include "tests/support/narrow.h"

namespace {

using testing_support::Narrow;

// The resources of this test program (release_lists.rc).
constexpr WORD kListResource = 301;
constexpr WORD kNoSuchResource = 399;

TEST(AppFolder, KeepsATrailingBackslashOnlyAtADriveRoot) {
  struct Case {
    std::wstring modulePath;
    std::wstring folder;
  };
  const Case cases[] = {
      {L"C:\\Setup\\merako8-cestina.exe", L"C:\\Setup"},
      {L"D:\\merako8-cestina.exe", L"D:\\"},
      {L"C:\\Users\\Jana\\Stažené soubory\\cz\\merako8-cestina.exe", L"C:\\Users\\Jana\\Stažené soubory\\cz"},
      {L"\\\\server\\media\\merako8-cestina.exe", L"\\\\server\\media"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(Narrow(row.modulePath));
    EXPECT_EQ(platform::FolderOfModulePath(row.modulePath), row.folder);
  }
}

TEST(AppFolder, IsTheFolderOfTheRunningProgram) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::wstring modulePath(path, length);
  const std::wstring folder = platform::Win32Program(L"title", kNoSuchResource).AppFolder();
  EXPECT_EQ(modulePath.rfind(folder + (folder.back() == L'\\' ? L"" : L"\\"), 0), 0u) << Narrow(modulePath);
  EXPECT_EQ(modulePath.find(L'\\', folder.size() + 1), std::wstring::npos) << "the folder holds the program itself";
}

// The program reads its release's list byte for byte as the resource holds it, and a build that
// carries none says so: the installation then copies unchecked.
TEST(ReleaseListText, IsTheResourceAsTheBuildEmbeddedIt) {
  const auto text = platform::Win32Program(L"title", kListResource).ReleaseListText();
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text,
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad 3 dll/810/MainTextEN.dll\n"
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 0 dll/merako.chm\n");
  EXPECT_EQ(platform::Win32Program(L"title", kNoSuchResource).ReleaseListText(), std::nullopt);
}

// What the user did while the installation held the window thread waits in its queue and must not
// act on what comes next: every kind of input goes, and the program's other messages stay. Posted
// to the thread, each lies in the queue as the system's input does; Wine makes no pen, touch or
// gesture input itself.
TEST(DiscardQueuedInput, RemovesEveryKindOfInputAndNothingElse) {
  struct Case {
    const char* name;
    UINT message;
    bool discarded;
  };
  const Case cases[] = {
      {"WM_KEYDOWN", WM_KEYDOWN, true},
      {"WM_SYSKEYDOWN", WM_SYSKEYDOWN, true},
      {"WM_CHAR", WM_CHAR, true},
      {"WM_LBUTTONDOWN", WM_LBUTTONDOWN, true},
      {"WM_LBUTTONUP", WM_LBUTTONUP, true},
      {"WM_MOUSEWHEEL", WM_MOUSEWHEEL, true},
      {"WM_XBUTTONUP", WM_XBUTTONUP, true},
      {"WM_MOUSEHWHEEL", 0x020E, true},
      {"WM_NCLBUTTONDOWN", WM_NCLBUTTONDOWN, true},
      {"WM_NCXBUTTONDBLCLK", WM_NCXBUTTONDBLCLK, true},
      {"WM_GESTURE", 0x0119, true},
      {"WM_TOUCH", 0x0240, true},
      {"WM_NCPOINTERDOWN", 0x0242, true},
      {"WM_POINTERDOWN", 0x0246, true},
      {"WM_POINTERUP", 0x0247, true},
      {"WM_POINTERHWHEEL", 0x024F, true},
      {"WM_POINTERROUTEDRELEASED", 0x0253, true},
      {"WM_NULL", WM_NULL, false},
      {"WM_CLOSE", WM_CLOSE, false},
      {"WM_COMMAND", WM_COMMAND, false},
      {"WM_TIMER", WM_TIMER, false},
      {"WM_GESTURENOTIFY", 0x011A, false},
      {"WM_POINTERDEVICECHANGE", 0x0238, false},
      {"WM_IME_SETCONTEXT", WM_IME_SETCONTEXT, false},
      {"WM_APP", WM_APP, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), row.message, 0, 0));
    platform::DiscardQueuedInput();
    MSG left{};
    const bool stayed = PeekMessageW(&left, nullptr, row.message, row.message, PM_REMOVE) != FALSE;
    EXPECT_EQ(stayed, !row.discarded);
  }
}

}  // namespace
