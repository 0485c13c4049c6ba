#include "app/dll_search.h"

#include <windows.h>

#include "app/system_function.h"

namespace app {
namespace {

// From the Windows 8 SDK (and KB2533623 for Vista and 7); absent from the XP headers.
constexpr DWORD kSearchSystem32Only = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
using SetDllDirectoryFunction = BOOL(WINAPI*)(LPCWSTR);

}  // namespace

void RestrictDllSearchToSystemFolder() {
  const auto setDefaultDllDirectories =
      SystemFunction<SetDefaultDllDirectoriesFunction>(L"kernel32.dll", "SetDefaultDllDirectories");
  if (setDefaultDllDirectories != nullptr) setDefaultDllDirectories(kSearchSystem32Only);
  // Where the call above is missing (XP), an empty DLL directory at least takes the current
  // folder out of the search.
  const auto setDllDirectory = SystemFunction<SetDllDirectoryFunction>(L"kernel32.dll", "SetDllDirectoryW");
  if (setDllDirectory != nullptr) setDllDirectory(L"");
}

}  // namespace app
