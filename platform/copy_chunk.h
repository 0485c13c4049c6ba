#pragma once

#include <cstdint>

namespace platform {

// The bytes of one overlapped read of a copy's source. Under Wine an overlapped read costs about
// 0.1 ms of its own, which chunks of 64 KB pay 800 times for 50 MB; from 256 KB on it costs little
// beside the copy. The copy's table of cases is laid out around it, and the benchmark's floor of
// the same copy reads as much.
constexpr std::uint32_t kCopyChunkBytes = 256 * 1024;

// The bytes of one synchronous read, a fixed disk's (ReadsOverlapped), into the copy's one chunk
// of memory: as the copy read every source before its reads overlapped. The table's chunk is a
// multiple of it.
constexpr std::uint32_t kSynchronousChunkBytes = 64 * 1024;
static_assert(kCopyChunkBytes % kSynchronousChunkBytes == 0, "the table's chunk ends where a synchronous one does");

}  // namespace platform
