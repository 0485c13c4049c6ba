#pragma once

#include <string>

namespace app {

// The text a label draws and measures, which may differ from the text it carries (and reads out)
// only where its lines break: a space between two digits holds them together, so that no telephone
// number is split across lines; and where the label asks for it, its gap of spaces ends the line, as
// the text was written for.
std::wstring LaidOutText(const std::wstring& text, bool gapEndsLine);

}  // namespace app
