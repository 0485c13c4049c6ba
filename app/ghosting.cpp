#include "app/ghosting.h"

#include <windows.h>

#include "app/system_function.h"
#include "app/system_functions.h"

namespace app {

void DisableWindowGhosting() {
  // Looked up at run time: the oldest systems the installer starts on may lack it.
  const auto disableGhosting = SystemFunction<system_functions::DisableProcessWindowsGhosting>(
      L"user32.dll", "DisableProcessWindowsGhosting");
  if (disableGhosting != nullptr) disableGhosting();
}

}  // namespace app
