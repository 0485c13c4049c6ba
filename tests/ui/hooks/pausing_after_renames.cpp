#include <windows.h>

#include "app/test_hooks.h"
#include "platform/handles_win.h"
#include "tests/ui/hooks/test_events.h"

// The installer that tells its test when its last file has replaced its target, then holds its
// thread a moment without answering anything, so that what the test sends meanwhile is answered
// after the renames and before the completion window (tests/ui/first_phase_test.cpp).
namespace {

class PausingAfterRenames : public app::TestHooks {
 public:
  void AfterFilesReplaced() const override {
    constexpr DWORD kPauseMs = 1000;
    const platform::KernelObject replaced(CreateEventW(nullptr, TRUE, FALSE, test_events::kFilesReplaced));
    SetEvent(replaced.get());
    Sleep(kPauseMs);
  }
};

}  // namespace

const app::TestHooks& app::InstalledTestHooks() {
  static const PausingAfterRenames hooks;
  return hooks;
}
