#include <windows.h>

#include "build_settings.h"
#include "install/messages.h"
#include "platform/services.h"
#include "platform/services_win.h"

// The installer reports every failure it can foresee in a message box, and the error boundary
// reports the rest; an exception that still escaped, or one that could not unwind, would be a
// defect. It ends like every other failure: the generic Czech message, as a fixed text that needs
// no memory, and the failure code; keys still queued must not answer it, nor a WM_QUIT close it. No
// window of the program can be named here, so the box disables them all while it is up. The
// run-time's default handler would instead print the exception's demangled type name on a console
// that a GUI program does not have, and abort with code 3; its demangler alone is a sixth of the
// program's code.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  platform::ShowMessageBox(nullptr, install::kInternalErrorText, build_settings::kAppTitle, MB_OK | MB_TASKMODAL);
  ExitProcess(static_cast<UINT>(platform::ExitCode::kFailed));
}
}  // namespace __gnu_cxx
