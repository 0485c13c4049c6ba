#pragma once

namespace app {

// Window units: 1440 twips to the inch, so 15 twips to the pixel at 96 dots per inch.
constexpr int kTwipsPerInch = 1440;
constexpr int kDesignDpi = 96;  // the DPI at which the artwork is drawn pixel for pixel

// A size or position of a layout table (whole twips) in pixels at that DPI, rounded as MulDiv does.
int TwipsToPixels(int twips, int dpi);
// A window position in twips and back; the pair gives the same pixel again at any DPI.
float PixelsToTwips(int pixels, int dpi);
int PositionToPixels(float twips, int dpi);
// An artwork extent, drawn pixel for pixel at 96 DPI, at that DPI.
int ArtworkPixels(int designPixels, int dpi);
// The pixel height of a font of that size (in hundredths of a point) at that DPI, rounded as MulDiv
// does, as the system makes its own fonts: 8.25 pt is 14 pixels at 120 DPI and 17 at 144.
int FontPixelHeight(int hundredthsOfPoint, int dpi);

// Where a window of that outer extent starts when it is centred on a screen of that extent,
// both in twips: the half-difference truncated toward zero (-7.5 gives -7).
float CentredPosition(float screenTwips, float windowTwips);

}  // namespace app
