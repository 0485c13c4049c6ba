#include "app/error_boundary.h"

#include "install/messages.h"

namespace app {

void EndAfterUnhandledError(std::int32_t number, const std::wstring* description, platform::Services& services) {
  try {
    const std::wstring& text = description != nullptr ? *description : platform::DescribeRunError(number);
    const install::Message message = install::GenericErrorMessage(number, text);
    services.messages.ShowMessage(message.text, message.flags, message.caption);
  } catch (const std::exception&) {
    // Building or showing the message ran out of memory; say what did, without needing any.
    services.messages.ShowFixedMessage(install::kOutOfMemoryText);
  }
  services.program.EndProgram(platform::ExitCode::kFailed);
}

}  // namespace app
