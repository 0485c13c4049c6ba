#include "tests/ui/interference_actions.h"

#include <algorithm>
#include <thread>

#include "tests/drive/message_box.h"

namespace interference {
namespace {

using std::chrono::milliseconds;
using namespace ui_test;

// As a script or a screen reader's invoke does it: one click posted, one sent without waiting.
void ClickPostedAndSent(HWND button) {
  Click(button);
  SendNotifyMessageW(button, BM_CLICK, 0, 0);
}

}  // namespace

bool InstallerRun::Running() const { return process && !process->WaitForExit(milliseconds(0)); }

std::string InstallerRun::State() const {
  const std::optional<DWORD> code = process ? process->WaitForExit(milliseconds(0)) : std::nullopt;
  return code ? "the run had ended with " + ExitCodeText(*code) : "the run went on";
}

bool InstallerRun::Owns(HWND window) const { return window != nullptr && ProcessOf(window) == process->id(); }

void InstallerRun::Note(const std::string& line) {
  const auto since = std::chrono::duration_cast<milliseconds>(Clock::now() - startedAt).count();
  report.happened.push_back(std::to_string(since) + " ms: " + line);
}

Interference::Interference(const Schedule& schedule, const Setup& setup, const World& world, InstallerRun& run)
    : schedule_(schedule), setup_(setup), world_(world), run_(run) {}

void Interference::Fire(Moment moment) {
  for (const Event& event : schedule_.events) {
    if (event.moment != moment) continue;
    const ActionKind& kind = KindOf(event.action);
    const AwaitingMend* awaited = AwaitedMendOf(event.action, moment);
    if (awaited != nullptr && !setup_.Runs(awaited->id)) {
      run_.Note(std::string("left out (awaits its mend, INTERFERENCE_PENDING=") + awaited->id + "): " + kind.name);
      continue;
    }
    const std::string what = std::string("at ") + MomentName(moment) + ": " + kind.name;
    if (!Reaches(event.action)) {
      run_.Note(std::string("not run, the installer is not in front: ") + kind.name);
      run_.report.notRun.push_back(what);
      continue;
    }
    run_.Note(what);
    Do(event.action, moment);
  }
  fired_.push_back(moment);
}

// Keys go to the foreground window and a click to the window under the mouse, whoever's it is: the
// installer's must be there for the event to act on it. Messages reach its window wherever it is,
// and the click beside the windows is meant for another.
bool Interference::Reaches(Action action) const {
  switch (action) {
    case Action::kAltF4:
    case Action::kEnter:
    case Action::kSpace:
    case Action::kEscape:
      return run_.Owns(GetForegroundWindow());
    case Action::kClickOnWindow:
      return run_.Owns(GetForegroundWindow()) && run_.Owns(GetAncestor(WindowFromPoint(run_.exitButton), GA_ROOT));
    default:
      return true;
  }
}

void Interference::Do(Action action, Moment moment) {
  run_.closeAskedSinceAnswer |= action == Action::kCloseMessage || action == Action::kCloseBox ||
                                action == Action::kAltF4 || action == Action::kEscape || action == Action::kSentClose ||
                                action == Action::kCloseEveryWindow;
  switch (action) {
    case Action::kCloseMessage:
      CloseByMessage(run_.welcome.window);
      run_.closedAtWelcome |= moment == Moment::kWelcome;
      break;
    case Action::kCloseBox:
      CloseBySystemMenu(run_.welcome.window);
      run_.closedAtWelcome |= moment == Moment::kWelcome;
      break;
    case Action::kAltF4:
      PressAltWith(VK_F4);
      run_.closedAtWelcome |= moment == Moment::kWelcome;
      break;
    case Action::kQuit:
      PostQuitToThreadOf(run_.welcome.window, 0);
      break;
    case Action::kEnter:
      PressKey(VK_RETURN);
      break;
    case Action::kSpace:
      PressKey(VK_SPACE);
      break;
    case Action::kEscape:
      PressKey(VK_ESCAPE);
      break;
    case Action::kClickOnWindow:
      ClickAt(run_.exitButton);
      break;
    case Action::kClickOffWindow:
      ClickAt({GetSystemMetrics(SM_CXSCREEN) - 4, GetSystemMetrics(SM_CYSCREEN) - 4});
      run_.clickedElsewhereAt = Clock::now();
      break;
    case Action::kSecondStart:
      run_.seconds.push_back({InstallerProcess::Start(world_.installer()), Clock::now(), {}, std::nullopt, false});
      break;
    case Action::kChangeTemporary:
    case Action::kChangeTemporaryHeldOpen:
      TamperWithTemporary(false);
      break;
    case Action::kDeleteTemporary:
    case Action::kDeleteTemporaryHeldOpen:
      TamperWithTemporary(true);
      break;
    case Action::kSentClose:
      // Twice in a row, as a program that asks again at once: the second request is dispatched
      // while the first one's question is coming up, where a box not yet shown cannot stop it.
      SendCloseMessage(run_.welcome.window);
      SendCloseMessage(run_.welcome.window);
      run_.closedAtWelcome |= moment == Moment::kWelcome;
      break;
    case Action::kEndSession:
      EndTheSession(moment);
      break;
    case Action::kEndFromOutside:
      run_.process->Kill();
      run_.seen.endedFromOutside = true;
      run_.Note("ended the installer from outside");
      break;
    case Action::kCloseEveryWindow:
      for (HWND window : TopLevelWindows(run_.process->id())) {
        if (!IsMessageBox(window)) CloseByMessage(window);
      }
      run_.closedAtWelcome |= moment == Moment::kWelcome;
      break;
    case Action::kClickWelcomeButtons:
      for (HWND button : {run_.welcome.install, run_.welcome.exit}) ClickPostedAndSent(button);
      break;
    case Action::kFinishEarly:
      PressHiddenFinishButton();
      break;
    case Action::kEndSessionAnyway:
      EndSessionAnyway(run_.process->id(), ENDSESSION_LOGOFF);
      run_.Note("the session ended");
      run_.seen.sessionEndedAt = moment;
      break;
  }
}

// A script that waits for the completion window's title finds it from the install click on, hidden;
// it is found here by its title alone and its one button by class, asking neither anything.
void Interference::PressHiddenFinishButton() {
  for (HWND window : TopLevelWindows(run_.process->id())) {
    if (TitleOf(window) != kCompletionTitle || IsWindowVisible(window)) continue;
    for (HWND control : Descendants(window)) {
      if (ClassOf(control) == L"Button") ClickPostedAndSent(control);
    }
    return;
  }
  run_.Note("no hidden completion window to press the finish button of");
}

// The installer lets the session end wherever it does not install. While it copies its thread
// cannot answer: the system waits (and shows the installer's reason), and the session ends once
// the installation has ended or failed, unless the wait ran out first. While a read stalls its
// thread waits for the workers and answers: no, with its reason, and the run goes on.
void Interference::EndTheSession(Moment moment) {
  if (moment == Moment::kCopyWaits) {
    // Asked from a thread of its own, as the system waits for the answer: the driver goes on serving
    // the run meanwhile, and a brief holder lets go when it means to.
    pendingSessionEnd_ =
        std::make_unique<PendingSessionEnd>(PendingSessionEnd{run_.process->id(), SessionEndAnswer::kNoAnswer});
    pendingSessionEndThread_ =
        platform::KernelObject(CreateThread(nullptr, 0, AskToEndSession, pendingSessionEnd_.get(), 0, nullptr));
    run_.seen.sessionEndedAt = moment;
    return;
  }
  NoteSessionEnd(moment, EndSessionOf(run_.process->id(), ENDSESSION_LOGOFF));
}

void Interference::NoteSessionEnd(Moment moment, SessionEndAnswer answer) {
  if (answer == SessionEndAnswer::kLetEnd) {
    run_.Note("the session ended");
    run_.seen.sessionEndedAt = moment;
    if (moment == Moment::kStalled) run_.seen.sessionLetEndWhileInstalling.push_back(moment);
  } else if (moment == Moment::kCopyWaits) {
    run_.Note("the installer did not answer the end of the session while it copied");
    run_.seen.sessionEndedAt.reset();
  } else if (moment == Moment::kStalled && answer == SessionEndAnswer::kRefused) {
    run_.Note("the installer refused the end of the session while it installed");
  } else {
    run_.seen.sessionKeptFromEnding.push_back(moment);
  }
}

DWORD WINAPI Interference::AskToEndSession(void* pending) {
  auto& asked = *static_cast<PendingSessionEnd*>(pending);
  asked.answer = EndSessionOf(asked.processId, ENDSESSION_LOGOFF);
  return 0;
}

bool Interference::SessionOver() const {
  if (!run_.seen.sessionEndedAt) return false;
  if (!pendingSessionEndThread_) return true;
  return WaitForSingleObject(pendingSessionEndThread_.get(), 0) == WAIT_OBJECT_0 &&
         pendingSessionEnd_->answer == SessionEndAnswer::kLetEnd;
}

// Keeps trying while the copy waits for the held target, as a program that writes in the
// programs folder would. The installer keeps its checked file to itself, open and shared for
// reading only from its first byte to its rename, whether it waits where it looks at the target
// (held open) or where it renames (mapped): the checked bytes are the installed bytes.
void Interference::TamperWithTemporary(bool remove) {
  DWORD error = ERROR_SUCCESS;
  while (run_.letGoAt && Clock::now() < *run_.letGoAt) {
    if (remove) {
      if (DeleteFileW(run_.heldTemporary.c_str())) {
        run_.Note("deleted the temporary file");
        ++run_.seen.temporaryDeleted;
        return;
      }
    } else {
      const platform::FileHandle file(CreateFileW(run_.heldTemporary.c_str(), GENERIC_WRITE,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, 0, nullptr));
      DWORD written = 0;
      const char changed = static_cast<char>(world_.NewContent(schedule_.heldStep())[0] ^ 0xFF);
      if (file && WriteFile(file.get(), &changed, 1, &written, nullptr) && written == 1) {
        run_.Note("changed the temporary file's first byte");
        ++run_.seen.temporaryWritten;
        return;
      }
    }
    error = GetLastError();
    std::this_thread::sleep_for(milliseconds(2));
  }
  run_.Note("could not " + std::string(remove ? "delete" : "change") + " the temporary file (error " +
            std::to_string(error) + ")");
}

void Interference::AwaitSessionEnd() {
  if (!pendingSessionEndThread_) return;
  WaitForSingleObject(pendingSessionEndThread_.get(), INFINITE);
  NoteSessionEnd(Moment::kCopyWaits, pendingSessionEnd_->answer);
}

void Interference::NoteUnreached() {
  for (const Event& event : schedule_.events) {
    if (std::find(fired_.begin(), fired_.end(), event.moment) == fired_.end()) {
      run_.Note(std::string("not reached: ") + MomentName(event.moment) + ", so no " + KindOf(event.action).name);
    }
  }
}

}  // namespace interference
