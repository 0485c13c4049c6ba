#include "install/installation.h"
#include "install/messages.h"

namespace install {

void HandleInstallError(const platform::RunError& error, const std::wstring& mainPath,
                        platform::Services& services) {
  const Message message = RunErrorMessage(error.number, error.description, mainPath);
  services.messages.ShowMessage(message.text, message.flags, message.caption);
  services.program.EndProgram(platform::ExitCode::kFailed);
}

}  // namespace install
