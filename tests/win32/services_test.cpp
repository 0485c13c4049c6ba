#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/services_win.h"

namespace {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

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
  const std::wstring folder = platform::Win32Program(L"title").AppFolder();
  EXPECT_EQ(modulePath.rfind(folder + (folder.back() == L'\\' ? L"" : L"\\"), 0), 0u) << Narrow(modulePath);
  EXPECT_EQ(modulePath.find(L'\\', folder.size() + 1), std::wstring::npos) << "the folder holds the program itself";
}

}  // namespace
