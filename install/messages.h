#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace install {

// One message box of the installation: its text, flags and caption (none: the application title).
struct Message {
  std::wstring text;
  unsigned flags;
  std::optional<std::wstring> caption;
};

Message NotInstalledMessage();
Message OtherLanguageMessage();
Message UnsupportedVersionMessage();

// The message for an error that nothing more specific describes: its description and number.
Message GenericErrorMessage(std::int32_t number, const std::wstring& description);

// The message for a run-time error that stopped the installation.
Message RunErrorMessage(std::int32_t number, const std::wstring& description, const std::wstring& mainPath);

// Another installer runs in another logon session (another user's, a remote desktop).
Message RunningElsewhereMessage();

// The generic message's texts for when the report itself cannot be built, as plain constants: when
// memory has run out while an error was reported, and when the program met a fault it cannot report.
extern const wchar_t kOutOfMemoryText[];
extern const wchar_t kInternalErrorText[];

// The caption that the completion window shows after a successful installation.
extern const wchar_t kSuccessText[];

}  // namespace install
