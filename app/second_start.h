#pragma once

#include "platform/running_installer_win.h"
#include "platform/services.h"

namespace app {

// A start of the installer while another one holds the mark of the running installer: in this
// session it brings the running one's window, or the message box it has open, to the front; in
// another session it says so in a message box. Either way it ends with ExitCode::kAlreadyRunning,
// having opened no window of its own and changed nothing. The one exception: when the other has
// ended meanwhile, between this start's look at the machine's mark and its look for the session's,
// this start takes the mark and returns to run as the one installer.
void GiveWayToRunningInstaller(platform::Services& services, platform::RunningInstallerMark& mark);

}  // namespace app
