#include "platform/timing_marks.h"

#include <windows.h>

#include <cstdio>

namespace platform {
namespace {

// The process's creation as the performance counter would have read it: the wall clock gives the
// time since creation once, the counter every mark after it.
struct Clock {
  Clock() {
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimeAsFileTime(&now);
    sinceCreation = static_cast<double>(Ticks(now) - Ticks(created)) / 10.0;  // 100 ns units
  }
  static ULONGLONG Ticks(const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  }
  double MicrosecondsSinceCreation() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return sinceCreation +
           static_cast<double>(now.QuadPart - start.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
  }

  LARGE_INTEGER frequency{};
  LARGE_INTEGER start{};
  double sinceCreation = 0;
};

HANDLE OpenMarksFile() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"INSTALLER_TIMING_FILE", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return INVALID_HANDLE_VALUE;
  return CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

void TimingMark(const char* step) {
  static const Clock clock;
  static const HANDLE file = OpenMarksFile();  // open until the process ends
  if (file == INVALID_HANDLE_VALUE) return;
  char line[128];
  const int length = std::snprintf(line, sizeof line, "%s\t%.0f\n", step, clock.MicrosecondsSinceCreation());
  if (length <= 0) return;
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(length < static_cast<int>(sizeof line) ? length : sizeof line - 1), &written,
            nullptr);
}

}  // namespace platform
