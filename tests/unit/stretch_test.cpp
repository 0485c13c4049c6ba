// The smooth enlargement of the artwork: pixel for pixel at its own size, blends between
// neighbours, edges held, each colour channel on its own.
#include "app/stretch.h"

#include <gtest/gtest.h>

namespace app {
namespace {

std::vector<std::uint32_t> Stretched(const Pixels& source, int width, int height) {
  std::vector<std::uint32_t> target(static_cast<std::size_t>(width) * height, 0xDEADBEEF);
  Stretch(source, target.data(), width, height);
  return target;
}

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

TEST(StretchTest, AtItsOwnSizeEveryPixelStays) {
  const Pixels source{3, 2, {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203}};
  EXPECT_EQ(Stretched(source, 3, 2), source.values);
}

TEST(StretchTest, EnlargingBlendsNeighboursAndHoldsTheEdges) {
  struct Case {
    const char* name;
    Pixels source;
    int width, height;
    std::vector<std::uint32_t> expected;
  };
  const Case cases[] = {
      // Centres at -0.25, 0.25, 0.75 and 1.25 source pixels: the outer two held at the edges.
      {"a row doubled", {2, 1, {kBlack, kWhite}}, 4, 1, {kBlack, 0x404040, 0xBFBFBF, kWhite}},
      {"a column doubled", {1, 2, {kWhite, kBlack}}, 1, 4, {kWhite, 0xBFBFBF, 0x404040, kBlack}},
      // Blue falls while red rises: no channel carries into another.
      {"channels apart", {2, 1, {0x0000FF, 0xFF0000}}, 4, 1, {0x0000FF, 0x4000BF, 0xBF0040, 0xFF0000}},
      {"one pixel fills the whole", {1, 1, {0x336699}}, 2, 3, std::vector<std::uint32_t>(6, 0x336699)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Stretched(c.source, c.width, c.height), c.expected);
  }
}

TEST(StretchTest, AnEvenFieldStaysEvenAtTheWatermarksEnlargement) {
  // The watermark's 260 x 240 pixels onto its control's 271 x 264 at 96 DPI.
  const Pixels field{260, 240, std::vector<std::uint32_t>(260 * 240, 0xE8E4E0)};
  EXPECT_EQ(Stretched(field, 271, 264), std::vector<std::uint32_t>(271 * 264, 0xE8E4E0));
}

}  // namespace
}  // namespace app
