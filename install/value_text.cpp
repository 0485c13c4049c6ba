/*
 * Small string helpers that leave their arguments untouched and give a new string or a yes or no.
 */
#include "install/value_text.h"

#include "platform/run_error.h"

namespace install {

std::wstring WithoutTerminator(const std::wstring& value) {
  if (value.empty()) throw platform::MakeRunError(platform::error_number::kInvalidArgument);
  // Only one NUL goes; a text of just the terminator becomes empty without an error.
  if (value.back() == L'\0') return value.substr(0, value.size() - 1);
  return value;
}

bool BeginsWith(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::wstring WithoutTrailingBackslash(const std::wstring& folder) {
  if (!folder.empty() && folder.back() == L'\\') return folder.substr(0, folder.size() - 1);
  return folder;
}

}  // namespace install
