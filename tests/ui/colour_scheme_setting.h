#pragma once

#include <windows.h>

#include <vector>

namespace ui_test {

// The colours of a scheme that the windows draw with: button face and text, window and window text,
// the 3-D edges, grey text and the window frame's.
struct SchemeColours {
  const char* name;
  COLORREF buttonFace;
  COLORREF buttonText;
  COLORREF window;
  COLORREF windowText;
  COLORREF grayText;
  COLORREF highlight;
  COLORREF highlightText;
  COLORREF shadow;
  COLORREF light;
};

// Windows' standard colours as Wine gives them, and the schemes of tests/colour_schemes.toml: Windows'
// High Contrast Black and White, and a dark classic scheme (button face dark grey, button text light).
extern const SchemeColours kStandardColours;
extern const SchemeColours kHighContrastBlack;
extern const SchemeColours kHighContrastWhite;
extern const SchemeColours kDark;

// Sets the system's colours for the session (a program started meanwhile draws in them) and puts the
// earlier ones back when it goes. Wine reports high contrast off whatever the colours are.
class ColourSchemeSetting {
 public:
  explicit ColourSchemeSetting(const SchemeColours& colours);
  ~ColourSchemeSetting();
  ColourSchemeSetting(const ColourSchemeSetting&) = delete;
  ColourSchemeSetting& operator=(const ColourSchemeSetting&) = delete;

 private:
  std::vector<COLORREF> earlier_;
};

}  // namespace ui_test
