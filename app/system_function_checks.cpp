// Holds the types in app/system_functions.h to the SDK's declarations of the functions, at
// compile time only: nothing here runs. The functions are newer than the Windows version that the
// rest of the program is compiled for, so their declarations are taken from the Windows 8 headers.
#undef _WIN32_WINNT
#undef WINVER
#undef NTDDI_VERSION
#define _WIN32_WINNT 0x0602
#define WINVER 0x0602
#define NTDDI_VERSION 0x06020000

#include "app/system_functions.h"

#include <type_traits>

namespace app::system_functions {

static_assert(std::is_same_v<DisableProcessWindowsGhosting, decltype(&::DisableProcessWindowsGhosting)>);
static_assert(std::is_same_v<SetDefaultDllDirectories, decltype(&::SetDefaultDllDirectories)>);
static_assert(std::is_same_v<SetDllDirectoryW, decltype(&::SetDllDirectoryW)>);
static_assert(std::is_same_v<InitCommonControlsEx, decltype(&::InitCommonControlsEx)>);

}  // namespace app::system_functions
