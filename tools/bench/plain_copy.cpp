// The fastest the installation's copies can be: CopyFileW of each pair of files, nothing else.
//   plain_copy SOURCE TARGET [SOURCE TARGET]...   prints "copied MS" (the copies alone)
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: plain_copy SOURCE TARGET [SOURCE TARGET]...\n");
    return 2;
  }
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!CopyFileW(argv[i], argv[i + 1], FALSE)) {
      std::fprintf(stderr, "plain_copy: copy %d failed, error %lu\n", (i + 1) / 2, GetLastError());
      return 1;
    }
  }
  QueryPerformanceCounter(&end);
  std::printf("copied %.3f\n", 1000.0 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart));
  return 0;
}
