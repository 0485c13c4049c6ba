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

std::wstring HostState::MediaAround(const std::wstring& folder) const {
  for (const auto& entry : fs::recursive_directory_iterator(media_)) {
    if (!entry.is_regular_file()) continue;
    const std::wstring to = folder + L"\\" + fs::relative(entry.path(), media_).wstring();
    fs::create_directories(fs::path(to).parent_path());
    // Never over a file that is there: a pipe of the script's, which Wine shows as no kind of file.
    CopyFileW(entry.path().c_str(), to.c_str(), TRUE);
  }
  const std::wstring copy = folder + installerCopy_.substr(installerCopy_.find_last_of(L'\\'));
  if (!CopyFileW(installerCopy_.c_str(), copy.c_str(), FALSE)) {
    throw std::runtime_error("cannot copy the installer beside the pipes");
  }
  return copy;
}

bool OrderDelivery(const std::wstring& media, int seconds, const std::string& content) {
  const std::wstring order = media + L"\\delivery";
  const std::wstring written = order + L".part";
  {
    std::ofstream out(fs::path(written), std::ios::binary);
    out << seconds << '\n' << content;
  }
  return MoveFileW(written.c_str(), order.c_str()) != FALSE;
}

namespace {

// A read of a pipe that never answers, on a thread of its own; left to that thread when the read
// cannot be cancelled, for it may never return.
struct StalledRead {
  platform::FileHandle file;
};

DWORD WINAPI ReadStalled(void* read) {
  char byte;
  DWORD got = 0;
  ReadFile(static_cast<StalledRead*>(read)->file.get(), &byte, 1, &got, nullptr);
  return 0;
}

}  // namespace

bool SystemCancelsAStalledReadOf(const std::wstring& pipe) {
  using Cancel = BOOL(WINAPI*)(HANDLE);
  // Through a pointer to a function without parameters, as every lookup of the installer's goes.
  const auto cancel = reinterpret_cast<Cancel>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CancelSynchronousIo")));
  if (cancel == nullptr) return false;
  auto* read = new StalledRead{platform::FileHandle(
      CreateFileW(pipe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr))};
  const platform::KernelObject thread(CreateThread(nullptr, 0, ReadStalled, read, 0, nullptr));
  Sleep(200);
  cancel(thread.get());
  const bool ended = WaitForSingleObject(thread.get(), 1000) == WAIT_OBJECT_0;
  if (ended) delete read;
  return ended;
}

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
