#include "app/dll_search.h"

#include <windows.h>

#include "app/test_hooks.h"
#include "platform/system_functions_win.h"
#include "platform/system_library_win.h"

namespace app {
namespace {

// From the Windows 8 SDK (and KB2533623 for Vista and 7); absent from the XP headers.
constexpr DWORD kSearchSystem32Only = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

// The DLLs that the process loads by name after it has started, when the installer's own folder
// still comes first in the search: seen in the load trace under Wine (the common controls' theme
// library, the image blending library, COM and its run-time, which Wine's theme library pulls in),
// and, on Vista and 7, the window manager's library that the theme library loads and the crypto
// base that advapi32 loads. A name that a system lacks is skipped. The crypto provider, which
// advapi32 loads by a name of the registry's, is loaded the same way by the first verified copy
// (platform/sha256_win.cpp): a start that installs nothing does not pay for it.
constexpr const wchar_t* kLoadedLater[] = {
    L"uxtheme.dll", L"dwmapi.dll", L"msimg32.dll", L"rpcrt4.dll", L"combase.dll", L"ole32.dll", L"cryptbase.dll",
};

// The modules stay loaded until the process ends, as they would have anyway.
void PreloadFromSystemFolder() {
  for (const wchar_t* name : kLoadedLater) platform::LoadFromSystemFolder(name);
}

}  // namespace

void RestrictDllSearchToSystemFolder() {
  const auto setDefaultDllDirectories = InstalledTestHooks().LookUpSetDefaultDllDirectories();
  if (setDefaultDllDirectories != nullptr) setDefaultDllDirectories(kSearchSystem32Only);
  // Where the call above is missing (XP), an empty DLL directory at least takes the current
  // folder out of the search.
  const auto setDllDirectory = platform::SystemFunction<platform::system_functions::SetDllDirectoryW>();
  if (setDllDirectory != nullptr) setDllDirectory(L"");
  // Without SetDefaultDllDirectories the installer's own folder still comes first in every search
  // by name, so the DLLs that would be looked for there later are loaded from the system folder
  // now. Done where the call exists too: it costs a few loads of DLLs that the program loads
  // anyway (about 8 ms of the start under Wine), and it covers a loader that applies the
  // restriction to the program's own loads only, not to those of the system's DLLs: Wine's, with
  // the restriction in effect, still takes a planted msimg32.dll from beside the installer.
  PreloadFromSystemFolder();
}

}  // namespace app
