// DLLs planted beside the installer under the names of system DLLs that the process loads after
// its start: a download folder may hold such files, and none of them may be loaded, on the systems
// that have SetDefaultDllDirectories and on those that lack it, by a development build and by one
// that carries the list of its files and so verifies its copies through the crypto provider.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/handles_win.h"
#include "platform/services.h"
#include "tests/ui/installer_test.h"

namespace ui_test {
namespace {

// The names seen in Wine's load trace of the installer after its start. Wine serves a load by name
// that one of its own DLLs makes from its own copy, wherever the process would search; scripts/ui-tests
// tells it to search for these names as Windows does, the installer's folder first unless the
// installer took that folder out of the search.
// rsaenh.dll is the AES crypto provider, which advapi32 loads for the first verified copy by the
// image path that the registry gives it (BareProviderImagePath).
const std::vector<std::wstring> kPlantedNames{L"uxtheme.dll", L"msimg32.dll", L"rsaenh.dll"};

struct Program {
  const char* name;
  // A test program beside the installer; nullptr: the installer itself, or with `listed` the one
  // on the release media.
  const wchar_t* fileName;
  // Built with the list of files of the release media (scripts/ui-tests), and run from a copy of
  // those media: its copies are verified.
  bool listed;
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring MarkOf(const std::wstring& dll) { return dll + L".loaded"; }

// The registry's name of the provider that advapi32 takes for PROV_RSA_AES (24) without a name:
// "Microsoft Enhanced RSA and AES Cryptographic Provider" in Wine and Vista on, with "(Prototype)"
// on XP.
constexpr wchar_t kAesProviderType[] = L"Software\\Microsoft\\Cryptography\\Defaults\\Provider Types\\Type 024";
constexpr wchar_t kProviders[] = L"Software\\Microsoft\\Cryptography\\Defaults\\Provider\\";

// A string value up to its first NUL; empty when it cannot be read.
std::wstring ReadText(HKEY key, const wchar_t* name, DWORD& type) {
  std::vector<wchar_t> text(1024, L'\0');
  auto bytes = static_cast<DWORD>((text.size() - 1) * sizeof(wchar_t));
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) != ERROR_SUCCESS) {
    return std::wstring();
  }
  return std::wstring(text.data());
}

// Sets the AES provider's image path to the bare "rsaenh.dll" that older Windows registered, which
// advapi32 hands to LoadLibrary as it is, for as long as it lives; Wine registers the full path.
class BareProviderImagePath {
 public:
  BareProviderImagePath() {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAesProviderType, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return;
    const platform::RegistryKey providerType(opened);
    DWORD type = 0;
    const std::wstring provider = ReadText(providerType.get(), L"Name", type);
    if (provider.empty() || RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kProviders + provider).c_str(), 0,
                                          KEY_QUERY_VALUE | KEY_SET_VALUE, &opened) != ERROR_SUCCESS) {
      return;
    }
    key_ = platform::RegistryKey(opened);
    original_ = ReadText(key_.get(), kImagePath, originalType_);
    set_ = !original_.empty() && Write(REG_SZ, L"rsaenh.dll");
  }
  ~BareProviderImagePath() {
    if (set_) Write(originalType_, original_);
  }
  BareProviderImagePath(const BareProviderImagePath&) = delete;
  BareProviderImagePath& operator=(const BareProviderImagePath&) = delete;

  bool set() const { return set_; }

 private:
  static constexpr wchar_t kImagePath[] = L"Image Path";

  bool Write(DWORD type, const std::wstring& path) const {
    const auto bytes = static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key_.get(), kImagePath, 0, type, reinterpret_cast<const BYTE*>(path.c_str()), bytes) ==
           ERROR_SUCCESS;
  }

  platform::RegistryKey key_;
  std::wstring original_;
  DWORD originalType_ = REG_SZ;
  bool set_ = false;
};

class DllPlantingTest : public InstallerTest, public ::testing::WithParamInterface<Program> {
 protected:
  void SetUp() override {
    if (GetParam().listed) {
      const auto media = ScriptSetting(L"UI_TESTS_RELEASE_MEDIA");
      if (!media) GTEST_SKIP() << "UI_TESTS_RELEASE_MEDIA names no release media (scripts/ui-tests makes them)";
      releaseMedia_ = *media;
      if (!Exists(ProgramUnderTest())) GTEST_SKIP() << "no such build here (scripts/ui-tests makes it)";
    }
    InstallerTest::SetUp();
    if (GetParam().listed) {
      std::filesystem::copy(
          releaseMedia_ + L"\\dll", host_->MediaFile(L"dll"),
          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
  }

  std::wstring ProgramUnderTest() const override {
    if (GetParam().fileName != nullptr) return BesideInstaller(GetParam().fileName);
    const std::wstring installer = InstallerTest::ProgramUnderTest();
    if (!GetParam().listed) return installer;
    return releaseMedia_ + L"\\" + std::filesystem::path(installer).filename().wstring();
  }

  void Plant(const std::wstring& name) const {
    ASSERT_TRUE(CopyFileW(BesideInstaller(L"planted.dll").c_str(), host_->MediaFile(name).c_str(), FALSE))
        << "cannot plant " << ::testing::PrintToString(name);
  }

  std::wstring releaseMedia_;
};

TEST_P(DllPlantingTest, NoDllBesideTheInstallerIsLoadedThroughAWholeInstallation) {
  // The planted DLL does leave its mark when a process loads it.
  ASSERT_NO_FATAL_FAILURE(Plant(L"control.dll"));
  LoadLibraryW(host_->MediaFile(L"control.dll").c_str());
  ASSERT_TRUE(Exists(MarkOf(host_->MediaFile(L"control.dll")))) << "the planted DLL leaves no mark when loaded";

  for (const std::wstring& name : kPlantedNames) ASSERT_NO_FATAL_FAILURE(Plant(name));
  const BareProviderImagePath bareProvider;
  ASSERT_TRUE(bareProvider.set()) << "cannot set the AES provider's image path in the registry";
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(Agree());
  Click(welcome_.install);
  const HWND completion = WaitForCompletionWindow();
  for (const std::wstring& name : kPlantedNames) {
    EXPECT_FALSE(Exists(MarkOf(host_->MediaFile(name))))
        << "loaded from beside the installer: " << ::testing::PrintToString(name);
  }
  ASSERT_NE(completion, nullptr) << "no completion window; other windows: "
                                 << ::testing::PrintToString(OtherWindows({welcome_.window}));
  // The first copy arrived; a listed build verified it through the real provider.
  EXPECT_EQ(ReadWholeFile(host_->HostFile(L"maintexten.dll")),
            ReadWholeFile(host_->MediaFile(L"dll\\810\\MainTextEN.dll")));
  Click(FindControl(completion, L"Button", L"&Dokončit"));
  EXPECT_EQ(WatchUntilExit({welcome_.window, completion}).exitCode, static_cast<DWORD>(platform::ExitCode::kInstalled));
}

INSTANTIATE_TEST_SUITE_P(EverySystem, DllPlantingTest,
                         ::testing::Values(Program{"WithSetDefaultDllDirectories", nullptr, false},
                                           Program{"WithoutSetDefaultDllDirectories",
                                                   L"installer_without_default_dll_directories.exe", false},
                                           Program{"ListedWithSetDefaultDllDirectories", nullptr, true},
                                           Program{"ListedWithoutSetDefaultDllDirectories",
                                                   L"listed_installer_without_default_dll_directories.exe", true}),
                         RowName());

}  // namespace
}  // namespace ui_test
