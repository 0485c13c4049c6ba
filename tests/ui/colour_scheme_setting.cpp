/*
 * Swaps nine system colours for those of a scheme and back: the constructor saves the current
 * values and the destructor writes them back, with one table of element indices fixing the order
 * of both lists.
 */
#include "tests/ui/colour_scheme_setting.h"

namespace ui_test {
namespace {

// SetSysColors pairs elements with colours by position, so ColoursOf must keep this order: index 5
// is COLOR_HIGHLIGHT here and scheme.highlight there.
const INT kElements[] = {COLOR_BTNFACE,   COLOR_BTNTEXT,       COLOR_WINDOW,    COLOR_WINDOWTEXT,  COLOR_GRAYTEXT,
                         COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
constexpr int kCount = sizeof kElements / sizeof kElements[0];

std::vector<COLORREF> ColoursOf(const SchemeColours& scheme) {
  return {scheme.buttonFace, scheme.buttonText,    scheme.window, scheme.windowText, scheme.grayText,
          scheme.highlight,  scheme.highlightText, scheme.shadow, scheme.light};
}

// Reads kCount values, so a shorter vector would be read past its end.
void SetColours(const std::vector<COLORREF>& colours) { SetSysColors(kCount, kElements, colours.data()); }

}  // namespace

// Filled during static initialisation, so it holds the colours in force when the program starts,
// whatever a later ColourSchemeSetting sets.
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
#include "colour_schemes.inc"  // the other schemes, from tests/colour_schemes.toml

ColourSchemeSetting::ColourSchemeSetting(const SchemeColours& colours) {
  // Must run before SetColours, which overwrites these values.
  for (const INT element : kElements) earlier_.push_back(GetSysColor(element));
  SetColours(ColoursOf(colours));
}

// Nested settings unwind in reverse order, each putting back what it found.
ColourSchemeSetting::~ColourSchemeSetting() { SetColours(earlier_); }

}  // namespace ui_test
