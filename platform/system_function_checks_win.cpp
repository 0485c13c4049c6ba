// Holds the types in platform/system_functions_win.h to the SDK's declarations of the functions, at
// compile time only: nothing here runs. Most functions are newer than the Windows version that the
// rest of the program is compiled for, so their declarations are taken from the Windows 8 headers.
#undef _WIN32_WINNT
#undef WINVER
#undef NTDDI_VERSION
#define _WIN32_WINNT 0x0602
#define WINVER 0x0602
#define NTDDI_VERSION 0x06020000

#include "platform/system_functions_win.h"

#include <type_traits>

namespace platform::system_functions {

static_assert(std::is_same_v<DisableProcessWindowsGhosting, decltype(&::DisableProcessWindowsGhosting)>);
static_assert(std::is_same_v<ShutdownBlockReasonCreate, decltype(&::ShutdownBlockReasonCreate)>);
static_assert(std::is_same_v<ShutdownBlockReasonDestroy, decltype(&::ShutdownBlockReasonDestroy)>);
static_assert(std::is_same_v<SetDefaultDllDirectories, decltype(&::SetDefaultDllDirectories)>);
static_assert(std::is_same_v<SetDllDirectoryW, decltype(&::SetDllDirectoryW)>);
static_assert(std::is_same_v<InitCommonControlsEx, decltype(&::InitCommonControlsEx)>);
static_assert(std::is_same_v<CoInitializeEx, decltype(&::CoInitializeEx)>);
static_assert(std::is_same_v<CoCreateInstance, decltype(&::CoCreateInstance)>);
static_assert(std::is_same_v<NtSetInformationFile, decltype(&::NtSetInformationFile)>);
static_assert(std::is_same_v<NtQueryInformationFile, decltype(&::NtQueryInformationFile)>);
static_assert(std::is_same_v<RtlNtStatusToDosError, decltype(&::RtlNtStatusToDosError)>);

}  // namespace platform::system_functions
