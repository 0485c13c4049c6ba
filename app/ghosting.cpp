#include "app/ghosting.h"

#include <windows.h>

#include "app/system_function.h"

namespace app {

void DisableWindowGhosting() {
  // Looked up at run time: the oldest systems the installer starts on may lack it.
  using DisableGhostingFunction = void(WINAPI*)();
  const auto disableGhosting =
      SystemFunction<DisableGhostingFunction>(L"user32.dll", "DisableProcessWindowsGhosting");
  if (disableGhosting != nullptr) disableGhosting();
}

}  // namespace app
