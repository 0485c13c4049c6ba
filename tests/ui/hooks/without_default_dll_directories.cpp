#include "app/test_hooks.h"

// The installer as it starts on the systems without SetDefaultDllDirectories: XP, Vista, 7 without
// its update.
namespace {

class WithoutDefaultDllDirectories : public app::TestHooks {
 public:
  platform::system_functions::SetDefaultDllDirectories::Pointer LookUpSetDefaultDllDirectories() const override {
    return nullptr;
  }
};

}  // namespace

const app::TestHooks& app::InstalledTestHooks() {
  static const WithoutDefaultDllDirectories hooks;
  return hooks;
}
