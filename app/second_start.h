#pragma once

#include "platform/services.h"

namespace app {

// A start of the installer while another one holds the mark of the running installer: in this
// session it brings the running one's window, or the message box it has open, to the front; in
// another session it says so in a message box. Either way it ends with ExitCode::kAlreadyRunning,
// having opened no window of its own and changed nothing.
[[noreturn]] void GiveWayToRunningInstaller(platform::Services& services);

}  // namespace app
