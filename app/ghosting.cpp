#include "app/ghosting.h"

#include <windows.h>

#include "platform/system_functions_win.h"

namespace app {

void DisableWindowGhosting() {
  // Looked up at run time: the oldest systems the installer starts on may lack it.
  const auto disableGhosting = platform::SystemFunction<platform::system_functions::DisableProcessWindowsGhosting>();
  if (disableGhosting != nullptr) disableGhosting();
}

}  // namespace app
