#include "platform/system_library_win.h"

#include <string>
#include <vector>

namespace platform {
namespace {

std::wstring SystemFolder() {
  std::vector<wchar_t> folder(MAX_PATH);
  const UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  if (length == 0 || length >= folder.size()) return std::wstring();
  return std::wstring(folder.data(), length);
}

}  // namespace

HMODULE LoadFromSystemFolder(const wchar_t* name) {
  const std::wstring folder = SystemFolder();
  if (folder.empty()) return nullptr;
  return LoadLibraryExW((folder + L"\\" + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace platform
