// Holds the types in platform/system_functions_win.h to the SDK's declarations of the functions, at
// compile time only: nothing here runs. Most functions are newer than the Windows version that the
// rest of the program is compiled for, so their declarations are taken from the Windows 10 headers.
#undef _WIN32_WINNT
#undef WINVER
#undef NTDDI_VERSION
#define _WIN32_WINNT 0x0A00
#define WINVER 0x0A00
#define NTDDI_VERSION 0x0A000000

#include "platform/system_functions_win.h"

#include <type_traits>

namespace platform::system_functions {

#define PLATFORM_CHECK_SYSTEM_FUNCTION(name, library, pointer)    \
  static_assert(std::is_same_v<name::Pointer, decltype(&::name)>, \
                #name " is called through a type other than the one the SDK declares");
PLATFORM_SYSTEM_FUNCTIONS(PLATFORM_CHECK_SYSTEM_FUNCTION)
#undef PLATFORM_CHECK_SYSTEM_FUNCTION

}  // namespace platform::system_functions
