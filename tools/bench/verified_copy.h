// The floor of the installer's verified copy, shared by the benchmark's yardsticks: CopyFileW,
// the copy flushed to the disk, and the SHA-256 of the same bytes through the same CryptoAPI
// (PROV_RSA_AES, CALG_SHA_256) read in the installer's 64 KB chunks, its provider loaded once.
#pragma once

#include <windows.h>

namespace bench {

enum class CopyFloor { kCopy, kFlushed, kVerified };

// Copies source onto target as the floor says; false with GetLastError set when a step failed.
bool CopyAsFloor(const wchar_t* source, const wchar_t* target, CopyFloor floor);

}  // namespace bench
