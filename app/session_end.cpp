#include "app/session_end.h"

#include "platform/system_functions_win.h"

namespace app {
namespace {

// What Windows shows beside the installer when the session is asked to end during the copy.
constexpr wchar_t kBlockReason[] = L"Instaluje se česká lokalizace. Počkejte prosím, než instalace skončí.";

platform::ExitCode ExitCodeOf(RunStage stage) {
  switch (stage) {
    case RunStage::kInstalled:
    case RunStage::kFilesReplaced:
      return platform::ExitCode::kInstalled;
    case RunStage::kBeforeInstalling:
      return platform::ExitCode::kLeft;
    case RunStage::kInstalling:
    case RunStage::kFailed:
      break;
  }
  return platform::ExitCode::kFailed;
}

}  // namespace

void SessionEnd::BeginInstalling(HWND window) {
  Enter(RunStage::kInstalling);
  // Looked up at run time: Windows XP has no reasons to show.
  const auto create = platform::SystemFunction<platform::system_functions::ShutdownBlockReasonCreate>();
  if (create == nullptr) return;
  create(window, kBlockReason);
  blockingWindow_ = window;
}

void SessionEnd::MessageShown() {
  if (!asking_) Enter(RunStage::kFailed);
}

// During the first phase the workers hold their temporary files: they are stopped and waited for,
// so that their files go before the process does.
void SessionEnd::Ending() {
  if (stage_ == RunStage::kInstalling) workers_.StopRunning();
  program_.EndProgram(ExitCodeOf(stage_));
}

void SessionEnd::Enter(RunStage stage) {
  if (stage != RunStage::kInstalling) LiftBlock();
  stage_ = stage;
}

void SessionEnd::LiftBlock() {
  if (blockingWindow_ == nullptr) return;
  const auto destroy = platform::SystemFunction<platform::system_functions::ShutdownBlockReasonDestroy>();
  if (destroy != nullptr) destroy(blockingWindow_);
  blockingWindow_ = nullptr;
}

int StagedMessageBoxes::ShowMessage(const std::wstring& text, unsigned flags,
                                    const std::optional<std::wstring>& caption) {
  sessionEnd_.MessageShown();
  return boxes_.ShowMessage(text, flags, caption);
}

void StagedMessageBoxes::ShowFixedMessage(const wchar_t* text) noexcept {
  sessionEnd_.MessageShown();
  boxes_.ShowFixedMessage(text);
}

}  // namespace app
