#pragma once

#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/handles_win.h"
#include "tests/drive/installer_process.h"
#include "tests/drive/installer_windows.h"
#include "tests/drive/windows.h"
#include "tests/ui/interference_judge.h"
#include "tests/ui/interference_world.h"

// What the driver of a hunted run and the other programs of its schedule share, and what those
// programs do to the run.
namespace interference {

using Clock = std::chrono::steady_clock;

// A start of the installer from the same media while the first runs.
struct SecondStart {
  ui_test::InstallerProcess process;
  Clock::time_point startedAt;
  SecondStartSeen seen;
  std::optional<Clock::time_point> endedAt;  // when the driver saw it end with the code of a start that gave way
  bool frontJudged = false;
};

// The installer's run as the driver and the other programs see it, with what was observed and
// noted so far.
struct InstallerRun {
  std::optional<ui_test::InstallerProcess> process;
  ui_test::WelcomeWindow welcome;
  POINT exitButton{};  // the centre of the welcome window's exit button, where the finish button comes up
  std::vector<SecondStart> seconds;
  std::optional<Clock::time_point> clickedElsewhereAt;  // the last click beside the windows
  std::wstring heldTemporary;                           // the held copy's temporary file, once seen
  // When the brief holder lets go, or a program that acts on the temporary file gives up.
  std::optional<Clock::time_point> letGoAt;
  bool installing = false;  // the install button was pressed
  bool closedAtWelcome = false;
  bool closeAskedSinceAnswer = false;  // a close request or the exit button since the last exit question was answered
  Observations seen;
  Report report;
  Clock::time_point startedAt = Clock::now();

  bool Running() const;
  // How the run stands, for a report: ended with its code, or going on.
  std::string State() const;
  bool Owns(HWND window) const;
  void Note(const std::string& line);
};

// The other programs of the schedule: each event, at the moment the driver sees, done to the run
// as the program that does it would.
class Interference {
 public:
  Interference(const Schedule& schedule, const Setup& setup, const World& world, InstallerRun& run);
  Interference(const Interference&) = delete;
  Interference& operator=(const Interference&) = delete;

  // Does every event that the schedule binds to the moment, or notes why it did not.
  void Fire(Moment moment);
  // Whether the user's session is gone: nobody answers a window any more.
  bool SessionOver() const;
  // Waits for an end of the session that was asked while the copy held the installer's thread.
  void AwaitSessionEnd();
  // Notes the events whose moment never came.
  void NoteUnreached();

 private:
  struct PendingSessionEnd {
    DWORD processId;
    ui_test::SessionEndAnswer answer;
  };

  bool Reaches(Action action) const;
  void Do(Action action, Moment moment);
  void PressHiddenFinishButton();
  void EndTheSession(Moment moment);
  void NoteSessionEnd(Moment moment, ui_test::SessionEndAnswer answer);
  static DWORD WINAPI AskToEndSession(void* pending);
  void TamperWithTemporary(bool remove);

  const Schedule& schedule_;
  const Setup& setup_;
  const World& world_;
  InstallerRun& run_;
  std::vector<Moment> fired_;
  // The end of the session asked while the copy held the installer's thread, and the thread that asks.
  std::unique_ptr<PendingSessionEnd> pendingSessionEnd_;
  platform::KernelObject pendingSessionEndThread_;
};

}  // namespace interference
