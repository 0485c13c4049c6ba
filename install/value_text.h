#pragma once

#include <string>

namespace install {

// The bare string of a registry text: its terminating NUL dropped. A value stored without one is
// used whole, so that no real character is ever lost. A value with no characters at all raises
// RunError 5, as the host's values must at least carry their terminator.
std::wstring WithoutTerminator(const std::wstring& value);

// True when `text` begins with all of `prefix`; a shorter text never does. Case-sensitive.
bool BeginsWith(const std::wstring& text, const std::wstring& prefix);

// The folder with one trailing backslash removed (a drive root D:\ becomes D:).
std::wstring WithoutTrailingBackslash(const std::wstring& folder);

}  // namespace install
