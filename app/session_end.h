#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "app/run_stage.h"
#include "platform/services.h"

namespace app {

// The answer to the end of the session at every stage. While the installation runs, the session
// may not end and Windows is told why (on Vista and later): the window thread refuses at once while
// the workers read the files and while a rename waits for a holder, and the reason tells the user
// why, where a bare refusal would be taken for a program that does not respond. Once the last file
// has replaced its target, the run counts as installed.
class SessionEnd {
 public:
  SessionEnd(platform::Program& program, platform::Workers& workers) : program_(program), workers_(workers) {}
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;
  ~SessionEnd() { LiftBlock(); }

  // The installation starts; the window that the user sees carries the reason.
  void BeginInstalling(HWND window);
  // The last file has replaced its target; neither form acts until the completion window is shown.
  void FilesReplaced() { Enter(RunStage::kFilesReplaced); }
  void Installed() { Enter(RunStage::kInstalled); }
  // Every box reports a failure, the program ends with it, except a question of the welcome window.
  void MessageShown();

  // The welcome window asks the user something (the exit question, the version box): a session
  // that ends under it leaves before installing, as the box itself would let the user leave.
  class Question {
   public:
    explicit Question(SessionEnd& sessionEnd) : sessionEnd_(sessionEnd), wasAsking_(sessionEnd.asking_) {
      sessionEnd_.asking_ = true;
    }
    Question(const Question&) = delete;
    Question& operator=(const Question&) = delete;
    ~Question() { sessionEnd_.asking_ = wasAsking_; }

   private:
    SessionEnd& sessionEnd_;
    bool wasAsking_;
  };

  // WM_QUERYENDSESSION: whether the session may end now.
  bool MayEnd() const { return stage_ != RunStage::kInstalling; }
  // Whether a click, close request or command that reached the form may act now.
  bool FormActs(Form form) const { return app::FormActs(form, stage_, asking_); }
  // WM_ENDSESSION of a session that ends: the program ends with the code of where it stands.
  void Ending();

 private:
  void Enter(RunStage stage);
  void LiftBlock();

  platform::Program& program_;
  platform::Workers& workers_;
  RunStage stage_ = RunStage::kBeforeInstalling;
  bool asking_ = false;            // a box of a Question is coming up or up
  HWND blockingWindow_ = nullptr;  // the window that carries the reason, while it does
};

// The program's message boxes, which tell the session's answer when a box reports a failure.
class StagedMessageBoxes : public platform::MessageBoxes {
 public:
  StagedMessageBoxes(platform::MessageBoxes& boxes, SessionEnd& sessionEnd) : boxes_(boxes), sessionEnd_(sessionEnd) {}
  int ShowMessage(const std::wstring& text, unsigned flags, const std::optional<std::wstring>& caption) override;
  void ShowFixedMessage(const wchar_t* text) noexcept override;

 private:
  platform::MessageBoxes& boxes_;
  SessionEnd& sessionEnd_;
};

}  // namespace app
