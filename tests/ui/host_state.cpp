#include "tests/ui/host_state.h"

#include <windows.h>
#include <shlwapi.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host_registry.h"
#include "media_files.h"
#include "platform/handles_win.h"

namespace ui_test {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kRoot[] = L"C:\\ui-tests";
constexpr wchar_t kSoftwareKey[] = L"Software";

std::string Ascii(const std::wstring& text) { return std::string(text.begin(), text.end()); }

void WriteFile(const std::wstring& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(fs::path(path), std::ios::binary) << content;
}

void WriteText(const wchar_t* key, const wchar_t* name, const std::optional<std::wstring>& value) {
  if (!value) return;
  HKEY opened = nullptr;
  // The 32-bit view, where the 32-bit host writes on 64-bit Windows and every installer build reads.
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &opened,
                      nullptr) != ERROR_SUCCESS) {
    throw std::runtime_error("cannot create the host's registry key");
  }
  const platform::RegistryKey owned(opened);
  // Stored as the host stores it: REG_SZ with its terminating NUL counted.
  const auto bytes = static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t));
  if (RegSetValueExW(owned.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()), bytes) !=
      ERROR_SUCCESS) {
    throw std::runtime_error("cannot write the host's registry value");
  }
}

// Removes the host's values of an earlier scenario from the 32-bit view.
void RemoveVendorKey() {
  HKEY software = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSoftwareKey, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &software) !=
      ERROR_SUCCESS) {
    return;
  }
  const platform::RegistryKey owned(software);
  SHDeleteKeyW(owned.get(), host_registry::kVendorName);
}

// A scenario may leave read-only files behind, which Wine will not delete.
void RemoveTree(const fs::path& root) {
  if (!fs::exists(root)) return;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  fs::remove_all(root);
}

}  // namespace

const wchar_t kMainPath[] = L"C:\\ui-tests\\Merako 8";

const std::vector<std::wstring> kHostFiles{L"maintexten.dll", L"MediaText.dll", L"CaptionTextEn.dll", L"merako.chm"};

HostState::HostState(const std::wstring& installerExe) : media_(std::wstring(kRoot) + L"\\media") {
  RemoveVendorKey();
  RemoveTree(kRoot);
  // Everything the installation media carries besides the installer, relative to its folder.
  for (const wchar_t* underDll : kMediaFilesUnderDll) {
    const std::wstring relative = std::wstring(L"dll\\") + underDll;
    WriteFile(MediaFile(relative), MediaContent(relative));
  }
  for (const auto& name : kHostFiles) WriteFile(HostFile(name), EnglishContent(name));
  installerCopy_ = media_ + L"\\" + fs::path(installerExe).filename().wstring();
  if (!CopyFileW(installerExe.c_str(), installerCopy_.c_str(), FALSE)) {
    throw std::runtime_error("cannot copy the installer into the media folder");
  }
}

void HostState::Register(const HostValues& values) const {
  using namespace host_registry;
  WriteText(kInstallKey, kLanguageValue, values.language);
  WriteText(kInstallKey, kUpdateVersionValue, values.updateVersion);
  WriteText(kInstallKey, kMainPathValue, values.mainPath);
  WriteText(kProductKey, kAppnameValue, values.appName);
}

std::string HostState::MediaContent(const std::wstring& relative) { return "Czech " + Ascii(relative); }

std::string HostState::EnglishContent(const std::wstring& name) { return "English " + Ascii(name); }

std::string ReadWholeFile(const std::wstring& path) {
  std::ifstream in(fs::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsReadOnly(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void MakeReadOnly(const std::wstring& path) { SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY); }

}  // namespace ui_test
