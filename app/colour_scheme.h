#pragma once

#include <cstdint>
#include <optional>

#include "app/stretch.h"

namespace app {

// A colour as a COLORREF holds it: red in the low byte, then green, then blue.
using Colour = std::uint32_t;
constexpr Colour MakeColour(unsigned red, unsigned green, unsigned blue) { return red | (green << 8) | (blue << 16); }

// WCAG 2.1: a text stands out from the colour the scheme puts beneath it by 4.5 : 1, and from
// artwork, which the scheme does not set, by 3 : 1.
constexpr double kTextContrast = 4.5;
constexpr double kTextOverArtworkContrast = 3.0;

// WCAG 2.1's relative luminance: 0 for black, 1 for white.
double RelativeLuminance(Colour colour);
// WCAG 2.1's contrast ratio of two relative luminances, from 1 to 21.
double ContrastRatio(double luminance, double otherLuminance);

// The darkest and the lightest of a picture's pixels.
struct LuminanceRange {
  double darkest = 0;
  double lightest = 1;
};
LuminanceRange LuminancesOf(const Pixels& pixels);

// What the system's settings say about the colours a window draws its texts in.
struct ColourScheme {
  bool highContrast = false;  // the user chose a high-contrast theme
  Colour buttonText = 0;
  Colour buttonFace = 0;
};

// Whether decorative artwork lies behind the texts drawn over it: never in a high-contrast theme, and
// elsewhere only where the scheme's text colour stands out from every one of its pixels.
bool ShowsArtworkBehindTexts(const ColourScheme& scheme, const LuminanceRange& artwork);

// The colour a text is drawn in: the scheme's button text, or the colour it was designed in (none
// for the scheme's), where that one stands out from what lies beneath it. Over the artwork it was
// designed for, a designed colour stays; high contrast takes the theme's colour.
Colour TextColour(const ColourScheme& scheme, std::optional<Colour> designed, bool overArtwork);

}  // namespace app
