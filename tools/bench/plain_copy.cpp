// The fastest the installation's copies can be: CopyFileW of each pair of files, nothing else.
// With --flush each copy is also flushed to the disk, the least that the installer's guarantee
// (a target is the old file or the whole new one, even after a power cut) costs on top; with
// --verify it is then also hashed with SHA-256 as the installer's verified copy does.
//   plain_copy [--flush|--verify] SOURCE TARGET [SOURCE TARGET]...   prints "copied MS"
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "bench/verified_copy.h"

namespace {

double Milliseconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  bench::CopyFloor floor = bench::CopyFloor::kCopy;
  if (argc > 1 && std::wcscmp(argv[1], L"--flush") == 0) floor = bench::CopyFloor::kFlushed;
  if (argc > 1 && std::wcscmp(argv[1], L"--verify") == 0) floor = bench::CopyFloor::kVerified;
  const int first = floor == bench::CopyFloor::kCopy ? 1 : 2;
  if (argc - first < 2 || (argc - first) % 2 != 0) {
    std::fprintf(stderr, "usage: plain_copy [--flush|--verify] SOURCE TARGET [SOURCE TARGET]...\n");
    return 2;
  }
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  for (int i = first; i + 1 < argc; i += 2) {
    if (!bench::CopyAsFloor(argv[i], argv[i + 1], floor)) {
      std::fprintf(stderr, "plain_copy: copy to %ls failed, error %lu\n", argv[i + 1], GetLastError());
      return 1;
    }
  }
  QueryPerformanceCounter(&end);
  std::printf("copied %.3f\n", Milliseconds(start, end));
  return 0;
}
