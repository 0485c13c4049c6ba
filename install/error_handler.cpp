#include "install/installation.h"
#include "install/messages.h"
#include "install/step_guard.h"

namespace install {
namespace {

[[noreturn]] void Report(const Message& message, platform::Services& services) {
  services.messages.ShowMessage(message.text, message.flags, message.caption);
  services.program.EndProgram(platform::ExitCode::kFailed);
}

}  // namespace

void HandleInstallError(const platform::RunError& error, const std::wstring& mainPath,
                        platform::Services& services) {
  Report(RunErrorMessage(error.number, error.description, mainPath), services);
}

void EndAfterUnhandledError(std::int32_t number, const std::wstring* description, platform::Services& services) {
  try {
    const Message message = GenericErrorMessage(number, description != nullptr ? *description
                                                                               : platform::DescribeRunError(number));
    services.messages.ShowMessage(message.text, message.flags, message.caption);
  } catch (const std::exception&) {
    // Building or showing the message ran out of memory; say what did, without needing any.
    services.messages.ShowFixedMessage(kOutOfMemoryText);
  }
  services.program.EndProgram(platform::ExitCode::kFailed);
}

}  // namespace install
