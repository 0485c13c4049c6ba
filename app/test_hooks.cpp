#include "app/test_hooks.h"

#include "platform/system_functions_win.h"

namespace app {

platform::system_functions::SetDefaultDllDirectories::Pointer TestHooks::LookUpSetDefaultDllDirectories() const {
  return platform::SystemFunction<platform::system_functions::SetDefaultDllDirectories>();
}

}  // namespace app
