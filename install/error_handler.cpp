#include "install/installation.h"
#include "install/messages.h"

namespace install {
namespace {

[[noreturn]] void Report(const Message& message, platform::Services& services) {
  services.messages.ShowMessage(message.text, message.flags, message.caption);
  services.program.EndProgram(platform::ExitCode::kFailed);
}

}  // namespace

void HandleInstallError(const platform::RunError& error, const std::wstring& mainPath, platform::Services& services) {
  Report(RunErrorMessage(error.number, error.description, mainPath), services);
}

}  // namespace install
