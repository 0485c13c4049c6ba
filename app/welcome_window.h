#pragma once

#include <memory>

#include "app/completion_window.h"
#include "app/form_window.h"
#include "platform/services.h"
#include "registry/registry_api.h"

namespace app {

// Form1, the welcome window and start-up window: the editions served, the rights notice with the
// agreement box, and the buttons for the version, the installation and the exit.
class WelcomeWindow : private FormEvents {
 public:
  WelcomeWindow(const FormClass& formClass, platform::Services& services, regedit::RegistryApi& registry);

  // Centres the window on the whole primary screen, before it is first shown.
  void Load();
  void Show() { window_.Show(); }
  HWND handle() const { return window_.handle(); }

 private:
  void OnClick(int controlId) override;
  // Every way of closing the window, the exit button included, asks first while the window acts.
  void OnCloseRequest() override;
  bool Acts() const { return formClass_.sessionEnd().FormActs(Form::kWelcome); }

  void PlaceSignInRightsLine();
  void ShowVersion();
  void ApplyAgreement();
  void HandOverToInstallation();

  const FormClass& formClass_;
  platform::Services& services_;
  regedit::RegistryApi& registry_;
  FormWindow window_;
  std::unique_ptr<CompletionWindow> completion_;  // loaded by the install button
};

}  // namespace app
