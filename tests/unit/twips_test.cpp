#include <gtest/gtest.h>

#include "app/twips.h"

namespace {

TEST(Twips, LayoutValuesBecomePixelsAsMulDivRoundsThem) {
  struct Case {
    int twips;
    int dpi;
    int pixels;
  };
  const Case cases[] = {
      {15, 96, 1}, {1920, 96, 128},  {5850, 96, 390}, {3915, 96, 261},  {8, 96, 1},   {7, 96, 0},
      {10, 96, 1}, {1215, 144, 122}, {375, 144, 38},  {5850, 144, 585}, {-8, 96, -1}, {-7, 96, 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message() << row.twips << " twips at " << row.dpi << " DPI");
    EXPECT_EQ(app::TwipsToPixels(row.twips, row.dpi), row.pixels);
  }
}

// Fonts come out the size the system makes them at that DPI: truncating made 8.25 pt a pixel short
// at 120 and 144 DPI, smaller than every other program's text at 125 and 150 per cent.
TEST(Twips, FontHeightsRoundAsMulDivDoes) {
  struct Case {
    int hundredthsOfPoint;
    int dpi;
    int pixels;
  };
  const Case cases[] = {
      {825, 96, 11},  {825, 120, 14}, {825, 144, 17},  // 13.75 and 16.5 round up
      {825, 192, 22}, {975, 96, 13},  {975, 120, 16},  // 16.25 rounds down
      {975, 144, 20}, {800, 96, 11},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message() << row.hundredthsOfPoint << " hundredths of a point at " << row.dpi << " DPI");
    EXPECT_EQ(app::FontPixelHeight(row.hundredthsOfPoint, row.dpi), row.pixels);
  }
}

TEST(Twips, CentringTruncatesTheHalfDifferenceTowardZero) {
  struct Case {
    float screen;
    float window;
    float position;
  };
  const Case cases[] = {
      {15360, 5940, 4710},  // 1024 pixels wide at 96 DPI
      {11520, 4455, 3532},  // 3532.5 truncated
      {5000, 5015, -7},     // a window wider than the screen: -7.5 gives -7, not -8
      {5000, 5000, 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message() << row.screen << " - " << row.window);
    EXPECT_EQ(app::CentredPosition(row.screen, row.window), row.position);
  }
}

TEST(Twips, WindowPositionsSurviveTheRoundTripThroughTwips) {
  for (int dpi : {96, 120, 144, 192}) {
    for (int pixels : {-13, 0, 1, 317, 1023}) {
      SCOPED_TRACE(testing::Message() << pixels << " px at " << dpi << " DPI");
      EXPECT_EQ(app::PositionToPixels(app::PixelsToTwips(pixels, dpi), dpi), pixels);
    }
  }
}

}  // namespace
