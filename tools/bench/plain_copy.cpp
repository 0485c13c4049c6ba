// The fastest the installation's copies can be: CopyFileW of each pair of files, nothing else.
// With --flush each copy is also flushed to the disk, the least that the installer's guarantee
// (a target is the old file or the whole new one, even after a power cut) costs on top; with
// --verify it is then also hashed with SHA-256 as the installer's verified copy does; with
// --overlapped each pair is copied in the installer's own pass (bench::CopyFloor::kOverlapped);
// with --digest nothing is copied, and the largest source is only hashed, the least that any
// verified copy of it costs.
//   plain_copy [--flush|--verify|--overlapped|--digest] SOURCE TARGET [SOURCE TARGET]...
//   prints "copied MS"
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

ULONGLONG SizeOf(const wchar_t* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return 0;
  return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The largest of the sources, the first of them if they are alike.
const wchar_t* LargestSource(int first, int argc, wchar_t** argv) {
  const wchar_t* largest = argv[first];
  for (int i = first; i + 1 < argc; i += 2) {
    if (SizeOf(argv[i]) > SizeOf(largest)) largest = argv[i];
  }
  return largest;
}

struct Mode {
  const wchar_t* option;
  bench::CopyFloor floor;
};
constexpr Mode kModes[] = {{L"--flush", bench::CopyFloor::kFlushed},
                           {L"--verify", bench::CopyFloor::kVerified},
                           {L"--overlapped", bench::CopyFloor::kOverlapped}};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  bench::CopyFloor floor = bench::CopyFloor::kCopy;
  int first = 1;
  for (const Mode& mode : kModes) {
    if (argc > 1 && std::wcscmp(argv[1], mode.option) == 0) floor = mode.floor, first = 2;
  }
  const bool digestAlone = argc > 1 && std::wcscmp(argv[1], L"--digest") == 0;
  if (digestAlone) first = 2;
  if (argc - first < 2 || (argc - first) % 2 != 0) {
    std::fprintf(stderr,
                 "usage: plain_copy [--flush|--verify|--overlapped|--digest] SOURCE TARGET [SOURCE TARGET]...\n");
    return 2;
  }
  const wchar_t* largest = LargestSource(first, argc, argv);
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  if (digestAlone && !bench::HashFile(largest)) {
    std::fprintf(stderr, "plain_copy: the digest of %ls failed, error %lu\n", largest, GetLastError());
    return 1;
  }
  for (int i = first; !digestAlone && i + 1 < argc; i += 2) {
    if (!bench::CopyAsFloor(argv[i], argv[i + 1], floor)) {
      std::fprintf(stderr, "plain_copy: copy to %ls failed, error %lu\n", argv[i + 1], GetLastError());
      return 1;
    }
  }
  QueryPerformanceCounter(&end);
  std::printf("copied %.3f\n", Milliseconds(start, end));
  return 0;
}
