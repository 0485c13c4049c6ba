// The committed artwork must be what the resource compiler and the windows expect:
// uncompressed bottom-up bitmaps of the exact sizes and depths the layouts are
// built around, a 16-colour icon with a real transparency mask, and a manifest
// that asks for elevation and declares DPI awareness.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef ARTWORK_DIR
#error "ARTWORK_DIR must name the folder with the committed artwork"
#endif

namespace {

std::vector<unsigned char> ReadAll(const std::string& name) {
  std::ifstream in(std::string(ARTWORK_DIR) + "/" + name, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t U16(const std::vector<unsigned char>& d, std::size_t at) { return d.at(at) | (d.at(at + 1) << 8); }

std::uint32_t U32(const std::vector<unsigned char>& d, std::size_t at) { return U16(d, at) | (U16(d, at + 2) << 16); }

std::int32_t S32(const std::vector<unsigned char>& d, std::size_t at) { return static_cast<std::int32_t>(U32(d, at)); }

constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;
constexpr std::uint32_t kBiRgb = 0;

struct BitmapCase {
  const char* file;
  std::int32_t width;
  std::int32_t height;
  std::uint32_t bits;
};

TEST(ArtworkTest, BitmapsAreUncompressedBottomUpAtTheirSizeAndDepth) {
  const BitmapCase cases[] = {
      {"banner_standard_16.bmp", 118, 259, 16},
      {"banner_standard_24.bmp", 118, 259, 24},
      {"banner_le_16.bmp", 120, 260, 16},
      {"watermark_24.bmp", 260, 240, 24},
  };
  for (const BitmapCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<unsigned char> d = ReadAll(c.file);
    ASSERT_GE(d.size(), kFileHeader + kInfoHeader);
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    EXPECT_EQ(U32(d, 2), d.size()) << "bfSize";
    const std::uint32_t offset = U32(d, 10);
    EXPECT_EQ(U32(d, kFileHeader + 0), kInfoHeader) << "biSize: a plain BITMAPINFOHEADER";
    EXPECT_EQ(S32(d, kFileHeader + 4), c.width);
    EXPECT_EQ(S32(d, kFileHeader + 8), c.height) << "positive: bottom-up rows";
    EXPECT_EQ(U16(d, kFileHeader + 12), 1u) << "planes";
    EXPECT_EQ(U16(d, kFileHeader + 14), c.bits);
    EXPECT_EQ(U32(d, kFileHeader + 16), kBiRgb) << "16 bits with BI_RGB means 5-5-5";
    EXPECT_EQ(U32(d, kFileHeader + 32), 0u) << "no colour table";
    EXPECT_EQ(offset, kFileHeader + kInfoHeader);
    const std::size_t stride = (static_cast<std::size_t>(c.width) * c.bits / 8 + 3) / 4 * 4;
    EXPECT_EQ(d.size(), offset + stride * static_cast<std::size_t>(c.height)) << "rows padded to 4 bytes";
  }
}

TEST(ArtworkTest, IconIsOne16ColourImageWithATransparencyMask) {
  const std::vector<unsigned char> d = ReadAll("program.ico");
  constexpr std::size_t kDir = 6, kEntry = 16, kSide = 32;
  ASSERT_GE(d.size(), kDir + kEntry + kInfoHeader);
  EXPECT_EQ(U16(d, 0), 0u) << "reserved";
  EXPECT_EQ(U16(d, 2), 1u) << "type: icon";
  ASSERT_EQ(U16(d, 4), 1u) << "one image";
  EXPECT_EQ(std::size_t{d[kDir + 0]}, kSide);
  EXPECT_EQ(std::size_t{d[kDir + 1]}, kSide);
  EXPECT_EQ(d[kDir + 2], 16) << "colour count";
  EXPECT_EQ(U16(d, kDir + 6), 4u) << "bits per pixel";
  const std::uint32_t bytes = U32(d, kDir + 8);
  const std::uint32_t at = U32(d, kDir + 12);
  ASSERT_EQ(std::size_t{at} + bytes, d.size());

  // The image: header, 16-entry palette, the 4-bit colour rows, then the 1-bit AND mask,
  // its height counting both halves.
  EXPECT_EQ(U32(d, at + 0), kInfoHeader);
  EXPECT_EQ(S32(d, at + 4), 32);
  EXPECT_EQ(S32(d, at + 8), 64) << "colour rows plus mask rows";
  EXPECT_EQ(U16(d, at + 14), 4u);
  EXPECT_EQ(U32(d, at + 16), kBiRgb);
  const std::size_t palette = 16 * 4, xor_bytes = kSide * 16, and_bytes = kSide * 4;
  ASSERT_EQ(bytes, kInfoHeader + palette + xor_bytes + and_bytes);

  const std::size_t mask_at = at + kInfoHeader + palette + xor_bytes;
  std::size_t transparent = 0;
  for (std::size_t i = 0; i < and_bytes; ++i) {
    for (int bit = 0; bit < 8; ++bit) transparent += (d[mask_at + i] >> bit) & 1;
  }
  EXPECT_GT(transparent, 0u) << "the mask lets the background show through somewhere";
  EXPECT_LT(transparent, kSide * kSide / 2) << "most of the icon is drawn";
}

TEST(ArtworkTest, ManifestAsksForElevationAndDeclaresDpiAwareness) {
  const std::vector<unsigned char> d = ReadAll("installer.manifest");
  const std::string text(d.begin(), d.end());
  ASSERT_FALSE(text.empty());
  for (const char* needle : {"level=\"requireAdministrator\"", "<dpiAware", ">true</dpiAware>",
                             "Microsoft.Windows.Common-Controls", "processorArchitecture=\"*\""}) {
    SCOPED_TRACE(needle);
    EXPECT_NE(text.find(needle), std::string::npos);
  }
}

}  // namespace
