#pragma once

#include <string>

namespace app {

// A control's text with its line breaks as it is shown: a space between two digits holds them
// together (a no-break space), so that no telephone number is split across lines; and where the label
// asks for it, its gap of spaces ends the line, as the text was written for.
std::wstring LaidOutText(const std::wstring& text, bool gapEndsLine);

}  // namespace app
