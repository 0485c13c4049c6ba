#include "app/colour_scheme.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

// A channel of 0 to 255 made linear, as WCAG 2.1 defines it.
double LinearChannel(unsigned value) {
  const double channel = value / 255.0;
  return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(unsigned red, unsigned green, unsigned blue) {
  return 0.2126 * LinearChannel(red) + 0.7152 * LinearChannel(green) + 0.0722 * LinearChannel(blue);
}

}  // namespace

double RelativeLuminance(Colour colour) {
  return Luminance(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

double ContrastRatio(double luminance, double otherLuminance) {
  return (std::max(luminance, otherLuminance) + 0.05) / (std::min(luminance, otherLuminance) + 0.05);
}

LuminanceRange LuminancesOf(const Pixels& pixels) {
  if (pixels.values.empty()) return {};
  LuminanceRange range{1, 0};
  for (const std::uint32_t pixel : pixels.values) {
    // A DIB's pixel: blue in the low byte.
    const double luminance = Luminance((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    range.darkest = std::min(range.darkest, luminance);
    range.lightest = std::max(range.lightest, luminance);
  }
  return range;
}

bool ShowsArtworkBehindTexts(const ColourScheme& scheme, const LuminanceRange& artwork) {
  if (scheme.highContrast) return false;
  const double text = RelativeLuminance(scheme.buttonText);
  return ContrastRatio(text, artwork.darkest) >= kTextOverArtworkContrast &&
         ContrastRatio(text, artwork.lightest) >= kTextOverArtworkContrast;
}

Colour TextColour(const ColourScheme& scheme, std::optional<Colour> designed, bool overArtwork) {
  if (!designed || scheme.highContrast) return scheme.buttonText;
  if (overArtwork) return *designed;
  const double contrast = ContrastRatio(RelativeLuminance(*designed), RelativeLuminance(scheme.buttonFace));
  return contrast >= kTextContrast ? *designed : scheme.buttonText;
}

}  // namespace app
