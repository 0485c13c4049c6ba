#pragma once

#include <cstdint>
#include <vector>

namespace app {

// Pixels of 32 bits each (blue, green, red, unused: the byte order of a 32-bit DIB), row by row from
// the top.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> values;
};

// The picture stretched to that size, each pixel blended from the four source pixels around its
// centre (bilinear), the edges held: a smooth enlargement, as HALFTONE gives one, without its cost.
Pixels Stretched(const Pixels& source, int width, int height);

}  // namespace app
