#include "app/twips.h"

#include <cmath>
#include <cstdint>

namespace app {
namespace {

// a * b / c rounded half away from zero, as the Windows MulDiv, without its 32-bit overflow.
int MulDivRounded(int a, int b, int c) {
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const std::int64_t half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

int TwipsToPixels(int twips, int dpi) { return MulDivRounded(twips, dpi, kTwipsPerInch); }

float PixelsToTwips(int pixels, int dpi) {
  return static_cast<float>(pixels) * kTwipsPerInch / static_cast<float>(dpi);
}

int PositionToPixels(float twips, int dpi) {
  return static_cast<int>(std::lround(twips * static_cast<float>(dpi) / kTwipsPerInch));
}

int ArtworkPixels(int designPixels, int dpi) { return MulDivRounded(designPixels, dpi, kDesignDpi); }

int FontPixelHeight(int hundredthsOfPoint, int dpi) {
  constexpr int kHundredthsPerInch = 7200;  // 72 points to the inch
  return MulDivRounded(hundredthsOfPoint, dpi, kHundredthsPerInch);
}

float CentredPosition(float screenTwips, float windowTwips) { return std::trunc((screenTwips - windowTwips) / 2.0f); }

}  // namespace app
