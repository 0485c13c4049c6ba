#pragma once

#include <string>

#include "app/form_window.h"
#include "install/installation.h"
#include "platform/services.h"

namespace app {

// Form3, the completion window: the result of the installation, where to find help, the
// maker's sign-off and the finish button. Created hidden and disabled; the installation fills it in,
// and only once it has returned is the window shown and enabled.
class CompletionWindow : public install::CompletionView, private FormEvents {
 public:
  CompletionWindow(const FormClass& formClass, platform::Program& program);

  void ShowBanner(install::Banner banner) override;
  void SetResultCaption(const std::wstring& caption) override;
  void FilesReplaced() override;

  FormWindow& window() { return window_; }
  // Enables and shows the window modeless with the focus on the finish button.
  void Show();

 private:
  void OnClick(int controlId) override;
  void OnCloseRequest() override;
  void Finish();

  platform::Program& program_;
  SessionEnd& sessionEnd_;
  FormWindow window_;
};

}  // namespace app
