#pragma once

namespace app {

// Where a test build of the installer waits for its test, so that the test can act between two
// exact steps, or meets an error that nothing handles; the installer itself goes straight on.
void PauseForTestBetweenMarkLooks();
// Raises a run-time error where the version box would come up: the generic error message at the
// welcome window, which no input of a user's brings about.
void RaiseTestErrorAtVersionBox();

}  // namespace app
