// The fastest the installation's copies can be: CopyFileW of each pair of files, nothing else.
// With --flush each copy is also flushed to the disk, the least that the installer's guarantee
// (a target is the old file or the whole new one, even after a power cut) costs on top.
//   plain_copy [--flush] SOURCE TARGET [SOURCE TARGET]...   prints "copied MS" (the copies alone)
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

bool FlushToDisk(const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(file) != 0;
  CloseHandle(file);
  return flushed;
}

double Milliseconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool flush = argc > 1 && std::wcscmp(argv[1], L"--flush") == 0;
  const int first = flush ? 2 : 1;
  if (argc - first < 2 || (argc - first) % 2 != 0) {
    std::fprintf(stderr, "usage: plain_copy [--flush] SOURCE TARGET [SOURCE TARGET]...\n");
    return 2;
  }
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  for (int i = first; i + 1 < argc; i += 2) {
    if (!CopyFileW(argv[i], argv[i + 1], FALSE) || (flush && !FlushToDisk(argv[i + 1]))) {
      std::fprintf(stderr, "plain_copy: copy to %ls failed, error %lu\n", argv[i + 1], GetLastError());
      return 1;
    }
  }
  QueryPerformanceCounter(&end);
  std::printf("copied %.3f\n", Milliseconds(start, end));
  return 0;
}
