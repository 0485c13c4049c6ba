#include "tests/ui/colour_scheme_setting.h"

namespace ui_test {
namespace {

const INT kElements[] = {COLOR_BTNFACE,   COLOR_BTNTEXT,       COLOR_WINDOW,    COLOR_WINDOWTEXT,  COLOR_GRAYTEXT,
                         COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
constexpr int kCount = sizeof kElements / sizeof kElements[0];

std::vector<COLORREF> ColoursOf(const SchemeColours& scheme) {
  return {scheme.buttonFace, scheme.buttonText,    scheme.window, scheme.windowText, scheme.grayText,
          scheme.highlight,  scheme.highlightText, scheme.shadow, scheme.light};
}

void SetColours(const std::vector<COLORREF>& colours) { SetSysColors(kCount, kElements, colours.data()); }

}  // namespace

const SchemeColours kStandardColours = {"standard",
                                        GetSysColor(COLOR_BTNFACE),
                                        GetSysColor(COLOR_BTNTEXT),
                                        GetSysColor(COLOR_WINDOW),
                                        GetSysColor(COLOR_WINDOWTEXT),
                                        GetSysColor(COLOR_GRAYTEXT),
                                        GetSysColor(COLOR_HIGHLIGHT),
                                        GetSysColor(COLOR_HIGHLIGHTTEXT),
                                        GetSysColor(COLOR_BTNSHADOW),
                                        GetSysColor(COLOR_BTNHIGHLIGHT)};
const SchemeColours kHighContrastBlack = {
    "HighContrastBlack", RGB(0, 0, 0),     RGB(255, 255, 255), RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(0, 255, 0),      RGB(0, 128, 128), RGB(255, 255, 255), RGB(128, 128, 128), RGB(255, 255, 255)};
const SchemeColours kHighContrastWhite = {"HighContrastWhite", RGB(255, 255, 255), RGB(0, 0, 0),    RGB(255, 255, 255),
                                          RGB(0, 0, 0),        RGB(96, 0, 0),      RGB(55, 0, 110), RGB(255, 255, 255),
                                          RGB(128, 128, 128),  RGB(192, 192, 192)};
const SchemeColours kDarkClassic = {"DarkClassic",      RGB(64, 64, 64),    RGB(224, 224, 224), RGB(32, 32, 32),
                                    RGB(224, 224, 224), RGB(160, 160, 160), RGB(0, 84, 166),    RGB(255, 255, 255),
                                    RGB(32, 32, 32),    RGB(112, 112, 112)};

ColourSchemeSetting::ColourSchemeSetting(const SchemeColours& colours) {
  for (const INT element : kElements) earlier_.push_back(GetSysColor(element));
  SetColours(ColoursOf(colours));
}

ColourSchemeSetting::~ColourSchemeSetting() { SetColours(earlier_); }

}  // namespace ui_test
