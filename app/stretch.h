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

// Writes the picture stretched to width x height pixels into `target`, which holds that many,
// each pixel blended from the four source pixels around its centre (bilinear), the edges held: a
// smooth enlargement, as HALFTONE gives one, without its cost. Written in place, as the bitmap's
// own memory is new and every page of it costs a fault the first time it is touched.
void Stretch(const Pixels& source, std::uint32_t* target, int width, int height);

}  // namespace app
