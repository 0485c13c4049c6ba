#pragma once

// The installer kept busy by a held host file: it waits for the holder to let go while it copies,
// and reports the running Merako 8 if the holder does not. The tests of what comes meanwhile, from
// the user or from other programs, and of a second start start from here.
#include <windows.h>

#include <chrono>
#include <vector>

#include "platform/handles_win.h"
#include "tests/ui/installer_test.h"

namespace ui_test {

// The second file that the set 810 copies. Held open, it keeps the installer busy for about a
// second, as long as it waits for a holder to let go, before it reports the running Merako 8.
constexpr wchar_t kHeldHostFile[] = L"MediaText.dll";
constexpr wchar_t kHeldMediaFile[] = L"dll\\810\\MediaText.dll";
// How long a window that must wait for the user is watched: a request or input that was queued
// meanwhile is handled within milliseconds of the installer's thread being free again.
constexpr std::chrono::milliseconds kQuietPeriod{1500};

// How a row's busy installation ends: the holder lets go in time (a scanner) or never (the running host).
enum class Outcome { kInstalled, kHolderReported };

class BusyInstallerTest : public InstallerTest {
 protected:
  // Holds the host's file, starts the installation and returns once the installer is busy waiting
  // for the holder, with the welcome window in front for the keyboard.
  void StartBusyInstallation();

  void ReleaseHeldFile() { held_.Reset(); }

  // Watches the window that waits for the user: it stays, the run goes on, and nothing comes over it.
  void ExpectItWaitsAlone(HWND window, const std::vector<HWND>& known) const;

  // The failure message for the held file, shown over the welcome window; nullptr if none came.
  HWND WaitForHolderMessage() const;

  void AnswerAndExpectExit(HWND box, const std::vector<HWND>& known) const;

  // The held file's failure message comes over the welcome window and waits alone; answered, the
  // run ends as failed.
  void ExpectTheHolderReported() const;

  // The held file let go: the completion window comes and waits alone; nullptr if it never came.
  HWND LetGoAndAwaitCompletion();

  platform::FileHandle held_;
  POINT exitButton_{};
};

}  // namespace ui_test
