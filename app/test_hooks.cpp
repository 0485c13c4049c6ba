#include "app/test_hooks.h"

#include "platform/system_function_win.h"

namespace app {

platform::system_functions::SetDefaultDllDirectories TestHooks::LookUpSetDefaultDllDirectories() const {
  return platform::SystemFunction<platform::system_functions::SetDefaultDllDirectories>(L"kernel32.dll",
                                                                                      "SetDefaultDllDirectories");
}

}  // namespace app
