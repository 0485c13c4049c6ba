#pragma once

namespace app {

// Where a test build of the installer waits for its test, so that the test can act between two
// exact steps; the installer itself goes straight on.
void PauseForTestBetweenMarkLooks();

}  // namespace app
