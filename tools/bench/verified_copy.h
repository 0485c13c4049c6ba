// The floor of the installer's verified copy, shared by the benchmark's yardsticks: CopyFileW,
// the copy flushed to the disk, and the SHA-256 of the same bytes through the same CryptoAPI
// (PROV_RSA_AES, CALG_SHA_256) read in 64 KB chunks, its provider loaded once; or the same
// digest in the installer's own pass (kOverlapped).
#pragma once

#include <windows.h>

namespace bench {

// kOverlapped: the installer's verified copy in one pass, with no step of its own beyond it:
// overlapped reads of its chunk size into two buffers, the next read in flight while the last
// chunk is written and hashed, then the flush.
enum class CopyFloor { kCopy, kFlushed, kVerified, kOverlapped };

// Copies source onto target as the floor says; false with GetLastError set when a step failed.
bool CopyAsFloor(const wchar_t* source, const wchar_t* target, CopyFloor floor);

// The SHA-256 of the file alone, read as the verified floor reads it; false when a step failed.
bool HashFile(const wchar_t* path);

}  // namespace bench
