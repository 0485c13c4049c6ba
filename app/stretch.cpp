#include "app/stretch.h"

#include <algorithm>

namespace app {
namespace {

constexpr int kFractionBits = 8;
constexpr int kOne = 1 << kFractionBits;

// Where the centre of each target pixel falls in the source, in 1/256 pixels, with the pixel
// before it and the weight of the one after it; clamped to the edge pixels.
struct Sample {
  int before;
  int after;
  int weight;  // of `after`, 0 to kOne - 1
};

std::vector<Sample> SamplesAlong(int sourceExtent, int targetExtent) {
  std::vector<Sample> samples(static_cast<std::size_t>(targetExtent));
  for (int target = 0; target < targetExtent; ++target) {
    // (target + 0.5) * source / targetExtent - 0.5, in fixed point.
    const long long centre = ((2LL * target + 1) * sourceExtent * kOne) / (2LL * targetExtent) - kOne / 2;
    const long long clamped = std::clamp<long long>(centre, 0, static_cast<long long>(sourceExtent - 1) * kOne);
    const int before = static_cast<int>(clamped >> kFractionBits);
    samples[static_cast<std::size_t>(target)] = {before, std::min(before + 1, sourceExtent - 1),
                                                 static_cast<int>(clamped & (kOne - 1))};
  }
  return samples;
}

// Two channels at a time, blue with red and green with the unused byte: a weighted channel stays
// below 1 << 16 (255 * 256 + 128), so it never carries into the next one.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, int weightOfB) {
  constexpr std::uint32_t kAlternate = 0x00FF00FF;
  constexpr std::uint32_t kHalves = 0x00800080;  // rounds each channel to nearest
  const auto weightB = static_cast<std::uint32_t>(weightOfB);
  const std::uint32_t weightA = kOne - weightB;
  const std::uint32_t blueRed =
      (((a & kAlternate) * weightA + (b & kAlternate) * weightB + kHalves) >> kFractionBits) & kAlternate;
  const std::uint32_t greenRest =
      (((a >> 8) & kAlternate) * weightA + ((b >> 8) & kAlternate) * weightB + kHalves) & ~kAlternate;
  return blueRed | greenRest;
}

}  // namespace

void Stretch(const Pixels& source, std::uint32_t* target, int width, int height) {
  if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0) return;
  const std::vector<Sample> columns = SamplesAlong(source.width, width);
  const std::vector<Sample> rows = SamplesAlong(source.height, height);
  const auto at = [&](int x, int y) { return source.values[static_cast<std::size_t>(y) * source.width + x]; };
  std::uint32_t* out = target;
  for (const Sample& row : rows) {
    for (const Sample& column : columns) {
      const std::uint32_t upper = Blend(at(column.before, row.before), at(column.after, row.before), column.weight);
      const std::uint32_t lower = Blend(at(column.before, row.after), at(column.after, row.after), column.weight);
      *out++ = Blend(upper, lower, row.weight);
    }
  }
}

}  // namespace app
