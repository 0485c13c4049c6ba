#include <windows.h>

#include <commctrl.h>

#include "app/dll_search.h"
#include "app/error_boundary.h"
#include "app/form_window.h"
#include "app/ghosting.h"
#include "app/message_loop.h"
#include "app/one_box_at_a_time.h"
#include "app/resources/resource_ids.h"
#include "app/second_start.h"
#include "app/session_end.h"
#include "app/welcome_window.h"
#include "build_settings.h"
#include "platform/files_win.h"
#include "platform/running_installer_win.h"
#include "platform/services_win.h"
#include "platform/system_functions_win.h"
#include "platform/taskbar_progress_win.h"
#include "platform/timing_marks.h"
#include "platform/workers_win.h"
#include "registry/registry_api_win.h"

// Program start: the real platform parts, the welcome window centred and shown, and the message
// loop. Every way out ends the process through Program::EndProgram with its exit code.
namespace {

// The manifest asks for version 6 of the common controls (visual styles); on Windows XP their
// button and static classes exist only after InitCommonControlsEx. The library is loaded here by
// name rather than imported: an imported DLL is loaded before any of the program's code runs, and
// so is everything its start-up loads by name (the theme library), from beside the installer if a
// DLL of that name lies there. Loaded now, after the DLL search was restricted, the manifest's
// dependency finds version 6 in the side-by-side store and its own loads find the system's DLLs.
void RegisterControlClasses() {
  // Never freed: its window classes serve the program's windows until the process ends.
  const HMODULE commonControls = LoadLibraryW(L"comctl32.dll");
  const auto initCommonControlsEx =
      platform::SystemFunctionIn<platform::system_functions::InitCommonControlsEx>(commonControls);
  if (initCommonControlsEx == nullptr) return;
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_STANDARD_CLASSES};
  initCommonControlsEx(&classes);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  platform::TimingMark("program entered");
  // A missing or pulled disc is the installer's own message 71, once, not a box of the system's for
  // each file that a worker reads; so Windows' documentation asks of every program.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  app::RestrictDllSearchToSystemFolder();
  platform::TimingMark("DLL search restricted, system DLLs preloaded");
  // Before any window or change: one installer at a time on the machine. The mark stays this
  // process's until it ends.
  platform::RunningInstallerMark mark = platform::RunningInstallerMark::Take();
  app::DisableWindowGhosting();
  RegisterControlClasses();
  platform::TimingMark("common controls loaded");

  platform::Win32MessageBoxes messages(build_settings::kAppTitle);
  platform::Win32Program program(build_settings::kAppTitle, IDR_RELEASE_LIST);
  platform::WindowThreadWorkers workers(
      platform::WorkersForMedia(platform::DriveTypeOf(program.AppFolder()), platform::ProcessorCount()));
  app::SessionEnd sessionEnd(program, workers);
  app::StagedMessageBoxes stagedMessages(messages, sessionEnd);
  app::OneBoxAtATime oneBox(stagedMessages);
  platform::Win32FileSystem files;
  platform::Win32CodePage codePage;
  platform::TaskbarProgress taskbar;
  platform::Services services{oneBox, program, files, codePage, workers, taskbar};
  regedit::Win32Registry registry;

  app::RunGuarded(services, [&] {
    if (mark.heldByAnother()) app::GiveWayToRunningInstaller(services, mark);
    const app::FormClass forms(instance, services, sessionEnd);
    app::WelcomeWindow welcome(forms, services, registry);
    // Every message of the program speaks for the welcome window: the version, the exit question and
    // the installation's messages, which come while it is still on screen.
    messages.SetOwner(welcome.handle());
    // The installation runs while the welcome window is on screen: its button shows the progress.
    taskbar.SetWindow(welcome.handle());
    welcome.Load();
    platform::TimingMark("welcome window placed");
    welcome.Show();
    app::RunMessageLoop(forms);
  });
  // Not reached: the loop never returns, and the boundary ends the program after its report.
  return static_cast<int>(platform::ExitCode::kFailed);
}
