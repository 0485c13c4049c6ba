#include "app/test_hooks.h"
#include "platform/run_error.h"

// The installer whose version button meets a run-time error that nothing handles: the generic
// error message at the welcome window, which no input of a user's brings about.
namespace {

class FailingAtVersionBox : public app::TestHooks {
 public:
  void AtVersionBox() const override { throw platform::MakeRunError(platform::error_number::kInternalError); }
};

}  // namespace

const app::TestHooks& app::InstalledTestHooks() {
  static const FailingAtVersionBox hooks;
  return hooks;
}
