#include "app/test_pause.h"

#ifdef INSTALLER_TEST_PAUSE_BETWEEN_MARK_LOOKS
#include <windows.h>

#include "platform/handles_win.h"
#endif
#ifdef INSTALLER_TEST_ERROR_AT_VERSION_BOX
#include "platform/run_error.h"
#endif

namespace app {

void PauseForTestBetweenMarkLooks() {
#ifdef INSTALLER_TEST_PAUSE_BETWEEN_MARK_LOOKS
  // A test build that tells its test it found the machine's mark held, then waits until the test,
  // having ended the holder, lets it look for the session's mark (tests/ui/busy_test.cpp).
  constexpr DWORD kLongestPauseMs = 30000;
  const platform::KernelObject looked(CreateEventW(nullptr, TRUE, FALSE, L"merako8-cestina-test-machine-mark-seen"));
  const platform::KernelObject goOn(CreateEventW(nullptr, TRUE, FALSE, L"merako8-cestina-test-go-on"));
  SetEvent(looked.get());
  WaitForSingleObject(goOn.get(), kLongestPauseMs);
#endif
}

void RaiseTestErrorAtVersionBox() {
#ifdef INSTALLER_TEST_ERROR_AT_VERSION_BOX
  throw platform::MakeRunError(platform::error_number::kInternalError);
#endif
}

}  // namespace app
