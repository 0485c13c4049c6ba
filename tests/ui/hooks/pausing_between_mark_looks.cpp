#include <windows.h>

#include "app/test_hooks.h"
#include "platform/handles_win.h"
#include "tests/ui/hooks/test_events.h"

// The installer that tells its test it found the machine's mark held, then waits until the test,
// having ended the holder, lets it look for the session's mark (tests/ui/busy_test.cpp).
namespace {

class PausingBetweenMarkLooks : public app::TestHooks {
 public:
  void BetweenMarkLooks() const override {
    constexpr DWORD kLongestPauseMs = 30000;
    const platform::KernelObject looked(CreateEventW(nullptr, TRUE, FALSE, test_events::kMachineMarkSeen));
    const platform::KernelObject goOn(CreateEventW(nullptr, TRUE, FALSE, test_events::kGoOn));
    SetEvent(looked.get());
    WaitForSingleObject(goOn.get(), kLongestPauseMs);
  }
};

}  // namespace

const app::TestHooks& app::InstalledTestHooks() {
  static const PausingBetweenMarkLooks hooks;
  return hooks;
}
