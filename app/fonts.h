#pragma once

#include <windows.h>

#include <string>

#include "platform/handles_win.h"

namespace app {

struct FontDescription {
  const wchar_t* face;
  int hundredthsOfPoint;  // 8.25 pt is 825
  int weight;
  BYTE charset;
};

constexpr FontDescription kTahoma{L"Tahoma", 825, FW_NORMAL, EASTEUROPE_CHARSET};
constexpr FontDescription kTahomaBold{L"Tahoma", 825, FW_BOLD, EASTEUROPE_CHARSET};

// The font at that DPI. Where the face is missing the font mapper gives a proportional
// sans-serif face of the same size, weight and character set.
platform::Font CreateFontAt(const FontDescription& wanted, int dpi);

// The sign © as the rights line shows it: code 0xE3 of the Symbol font at 9.75 pt, or where
// the system has no Symbol font with that sign, the Unicode sign in a text face of the same size.
struct CopyrightSign {
  platform::Font font;
  std::wstring glyph;  // what to draw in that font
};
CopyrightSign CreateCopyrightSign(int dpi);

}  // namespace app
