// Which colours and which artwork the windows choose in each colour scheme, with high contrast on and
// off, from what the system's settings report (under Wine high contrast is always reported off, so
// only these rows show the "on" column).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/colour_scheme.h"

#ifndef ARTWORK_DIR
#error "ARTWORK_DIR must name the folder with the committed artwork"
#endif

namespace {

using app::Colour;
using app::ColourScheme;
using app::MakeColour;

constexpr Colour kBlack = MakeColour(0, 0, 0);
constexpr Colour kWhite = MakeColour(255, 255, 255);
constexpr Colour kGreen = MakeColour(0, 128, 0);  // the completion window's result caption
constexpr Colour kStandardFace = MakeColour(240, 240, 240);
constexpr Colour kDarkFace = MakeColour(64, 64, 64);
constexpr Colour kDarkText = MakeColour(224, 224, 224);

// The watermark's pixels, from its 24-bit bottom-up file, as a 32-bit DIB holds them.
app::Pixels Watermark() {
  std::ifstream in(std::string(ARTWORK_DIR) + "/watermark_24.bmp", std::ios::binary);
  const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto u32 = [&](std::size_t at) {
    return d.at(at) | d.at(at + 1) << 8 | d.at(at + 2) << 16 | d.at(at + 3) << 24;
  };
  const int width = static_cast<int>(u32(18));
  const int height = static_cast<int>(u32(22));
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  app::Pixels pixels{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = u32(10) + stride * y + 3 * x;
      pixels.values.push_back(d.at(at) | d.at(at + 1) << 8 | d.at(at + 2) << 16);
    }
  }
  return pixels;
}

TEST(ColourScheme, LuminanceAndContrastAreWcagOnes) {
  EXPECT_DOUBLE_EQ(app::RelativeLuminance(kBlack), 0.0);
  EXPECT_DOUBLE_EQ(app::RelativeLuminance(kWhite), 1.0);
  EXPECT_NEAR(app::RelativeLuminance(kGreen), 0.1544, 0.0001);
  EXPECT_NEAR(app::RelativeLuminance(MakeColour(255, 0, 0)), 0.2126, 0.0001);
  EXPECT_NEAR(app::RelativeLuminance(MakeColour(0, 0, 255)), 0.0722, 0.0001);
  EXPECT_DOUBLE_EQ(app::ContrastRatio(1.0, 0.0), 21.0);
  EXPECT_DOUBLE_EQ(app::ContrastRatio(0.0, 1.0), 21.0);
  EXPECT_DOUBLE_EQ(app::ContrastRatio(0.3, 0.3), 1.0);
  // Grey 118 on white is the lightest grey that reaches 4.5 : 1.
  EXPECT_GE(app::ContrastRatio(app::RelativeLuminance(MakeColour(118, 118, 118)), 1.0), 4.5);
  EXPECT_LT(app::ContrastRatio(app::RelativeLuminance(MakeColour(119, 119, 119)), 1.0), 4.5);
}

TEST(ColourScheme, LuminancesOfAPictureAreItsDarkestAndLightestPixels) {
  const app::Pixels pixels{3, 1, {0x00FFFFFF, 0x00000080 /* dark blue */, 0x00008000}};
  const app::LuminanceRange range = app::LuminancesOf(pixels);
  EXPECT_NEAR(range.darkest, app::RelativeLuminance(MakeColour(0, 0, 128)), 1e-9);
  EXPECT_DOUBLE_EQ(range.lightest, 1.0);
  const app::LuminanceRange watermark = app::LuminancesOf(Watermark());
  EXPECT_NEAR(watermark.darkest, 0.599, 0.001);
  EXPECT_NEAR(watermark.lightest, 0.913, 0.001);
}

struct SchemeCase {
  const char* name;
  ColourScheme scheme;
  bool artwork;             // the watermark lies behind the texts over it
  Colour schemeText;        // a text in the scheme's colour
  Colour greenOverArtwork;  // the result caption, designed green, where it lies over the watermark
  Colour blackOverArtwork;  // the web text, designed black, there
};

// The colours of Windows' High Contrast Black and White, and of a dark classic scheme.
const SchemeCase kSchemes[] = {
    {"standard", {false, kBlack, kStandardFace}, true, kBlack, kGreen, kBlack},
    {"high contrast black, reported on", {true, kWhite, kBlack}, false, kWhite, kWhite, kWhite},
    {"high contrast black, reported off", {false, kWhite, kBlack}, false, kWhite, kWhite, kWhite},
    {"high contrast white, reported on", {true, kBlack, kWhite}, false, kBlack, kBlack, kBlack},
    {"high contrast white, reported off", {false, kBlack, kWhite}, true, kBlack, kGreen, kBlack},
    {"dark classic", {false, kDarkText, kDarkFace}, false, kDarkText, kDarkText, kDarkText},
    {"standard colours, high contrast on", {true, kBlack, kStandardFace}, false, kBlack, kBlack, kBlack},
};

// Over the watermark a text keeps its designed colour while the watermark stays; without it the text
// lies on the button face, where a designed colour stays only at 4.5 : 1 (green on black reaches 4.1).
TEST(ColourScheme, WindowsChooseArtworkAndTextColoursForTheScheme) {
  const app::LuminanceRange watermark = app::LuminancesOf(Watermark());
  for (const SchemeCase& row : kSchemes) {
    SCOPED_TRACE(row.name);
    const bool artwork = app::ShowsArtworkBehindTexts(row.scheme, watermark);
    EXPECT_EQ(artwork, row.artwork);
    EXPECT_EQ(app::TextColour(row.scheme, std::nullopt, artwork), row.schemeText);
    EXPECT_EQ(app::TextColour(row.scheme, kGreen, artwork), row.greenOverArtwork);
    EXPECT_EQ(app::TextColour(row.scheme, kBlack, artwork), row.blackOverArtwork);
    if (row.scheme.highContrast) continue;
    // What the windows choose reaches the contrast it must.
    const double beneath = artwork ? watermark.darkest : app::RelativeLuminance(row.scheme.buttonFace);
    const double least = artwork ? app::kTextOverArtworkContrast : app::kTextContrast;
    if (!artwork) {
      EXPECT_GE(app::ContrastRatio(app::RelativeLuminance(row.greenOverArtwork), beneath), least);
    }
    EXPECT_GE(app::ContrastRatio(app::RelativeLuminance(row.schemeText), beneath), least);
    EXPECT_GE(app::ContrastRatio(app::RelativeLuminance(row.blackOverArtwork), beneath), least);
  }
}

}  // namespace
