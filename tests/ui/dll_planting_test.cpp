// DLLs planted beside the installer under the names of system DLLs that the process loads after
// its start: a download folder may hold such files, and none of them may be loaded, on the systems
// that have SetDefaultDllDirectories and on those that lack it.
#include <string>
#include <vector>

#include "platform/services.h"
#include "tests/ui/installer_test.h"

namespace ui_test {
namespace {

// The names seen in Wine's load trace of the installer after its start. Wine serves a load by name
// that one of its own DLLs makes from its own copy, wherever the process would search; scripts/ui-tests
// tells it to search for these names as Windows does, the installer's folder first unless the
// installer took that folder out of the search.
const std::vector<std::wstring> kPlantedNames{L"uxtheme.dll", L"msimg32.dll"};

struct Program {
  const char* name;
  const wchar_t* fileName;  // a test program beside the installer; nullptr: the installer itself
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring MarkOf(const std::wstring& dll) { return dll + L".loaded"; }

class DllPlantingTest : public InstallerTest, public ::testing::WithParamInterface<Program> {
 protected:
  std::wstring ProgramUnderTest() const override {
    return GetParam().fileName == nullptr ? InstallerTest::ProgramUnderTest() : BesideInstaller(GetParam().fileName);
  }

  void Plant(const std::wstring& name) const {
    ASSERT_TRUE(CopyFileW(BesideInstaller(L"planted.dll").c_str(), host_->MediaFile(name).c_str(), FALSE))
        << "cannot plant " << ::testing::PrintToString(name);
  }
};

TEST_P(DllPlantingTest, NoDllBesideTheInstallerIsLoadedThroughAWholeInstallation) {
  // The planted DLL does leave its mark when a process loads it.
  ASSERT_NO_FATAL_FAILURE(Plant(L"control.dll"));
  LoadLibraryW(host_->MediaFile(L"control.dll").c_str());
  ASSERT_TRUE(Exists(MarkOf(host_->MediaFile(L"control.dll")))) << "the planted DLL leaves no mark when loaded";

  for (const std::wstring& name : kPlantedNames) ASSERT_NO_FATAL_FAILURE(Plant(name));
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(Agree());
  Click(welcome_.install);
  const HWND completion = WaitForCompletionWindow();
  ASSERT_NE(completion, nullptr) << "no completion window; other windows: "
                                 << ::testing::PrintToString(OtherWindows({welcome_.window}));
  for (const std::wstring& name : kPlantedNames) {
    EXPECT_FALSE(Exists(MarkOf(host_->MediaFile(name)))) << "loaded from beside the installer: "
                                                         << ::testing::PrintToString(name);
  }
  Click(FindControl(completion, L"Button", L"&Dokončit"));
  EXPECT_EQ(WatchUntilExit({welcome_.window, completion}).exitCode,
            static_cast<DWORD>(platform::ExitCode::kInstalled));
}

INSTANTIATE_TEST_SUITE_P(
    EverySystem, DllPlantingTest,
    ::testing::Values(Program{"WithSetDefaultDllDirectories", nullptr},
                      Program{"WithoutSetDefaultDllDirectories", L"installer_without_default_dll_directories.exe"}),
    RowName());

}  // namespace
}  // namespace ui_test
