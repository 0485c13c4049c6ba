#pragma once

#include "platform/run_error.h"
#include "platform/services.h"
#include "registry/registry_api.h"

namespace install {

enum class Banner { kStandard, kLe };

// What the installation changes of the completion window.
class CompletionView {
 public:
  virtual ~CompletionView() = default;
  // Makes this banner visible and hides the other one.
  virtual void ShowBanner(Banner banner) = 0;
  virtual void SetResultCaption(const std::wstring& caption) = 0;
  // The last file has replaced its target: the host is localised, though the window is not shown yet.
  virtual void FilesReplaced() = 0;
};

// Performs the whole installation. Returns only after every file was copied; any failure is
// reported in a message box and ends the program.
void RunInstallation(CompletionView& view, platform::Services& services, regedit::RegistryApi& registry);

// Reports a run-time error that stopped the installation and ends the program.
[[noreturn]] void HandleInstallError(const platform::RunError& error, const std::wstring& mainPath,
                                     platform::Services& services);

}  // namespace install
