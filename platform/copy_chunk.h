#pragma once

#include <cstdint>

namespace platform {

// The bytes of one read of a copy's source. Under Wine an overlapped read costs about 0.1 ms of its
// own whatever its size, which 64 KB chunks pay 800 times for 50 MB; from 256 KB on the overlapped
// copy costs what a synchronous one costs. The copy's table of cases is laid out around it, and the
// benchmark's floor of the same copy reads as much.
constexpr std::uint32_t kCopyChunkBytes = 256 * 1024;

}  // namespace platform
