#include <windows.h>

#include <commctrl.h>

#include "app/dll_search.h"
#include "app/form_window.h"
#include "app/message_loop.h"
#include "app/welcome_window.h"
#include "build_settings.h"
#include "platform/files_win.h"
#include "platform/services_win.h"
#include "registry/registry_api_win.h"

// Program start: the real platform parts, the welcome window centred and shown, and the message
// loop. Every way out ends the process through Program::EndProgram with its exit code.
namespace {

// The manifest asks for version 6 of the common controls (visual styles); on Windows XP their
// button and static classes exist only after this call.
void RegisterControlClasses() {
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  app::RestrictDllSearchToSystemFolder();
  RegisterControlClasses();

  platform::Win32MessageBoxes messages(build_settings::kAppTitle);
  platform::Win32Program program(build_settings::kAppTitle);
  platform::Win32FileSystem files;
  platform::Win32CodePage codePage;
  platform::Services services{messages, program, files, codePage};
  regedit::Win32Registry registry;

  const app::FormClass forms(instance);
  app::WelcomeWindow welcome(forms, services, registry);
  // Every message of the program speaks for the welcome window: the version, the exit question and
  // the installation's messages, which come while it is still on screen.
  messages.SetOwner(welcome.handle());
  welcome.Load();
  welcome.Show();
  return app::RunMessageLoop(forms);
}
