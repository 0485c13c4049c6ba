#include "app/test_hooks.h"

namespace app {

// The installer itself: no test build's hooks.
const TestHooks& InstalledTestHooks() {
  static const TestHooks hooks;
  return hooks;
}

}  // namespace app
