// A test program that crashes ends at once, with a line on its error output and exit code 3.
// Left to the system, Wine starts its debugger, which ends the process with the exception's code, of
// which the Linux exit status keeps the low byte (0xC0000005 gives 5); after a fault that broke the
// heap it was seen to end it with 0, and the layer read the crash as a pass.
#include <windows.h>

#include <cstdint>

namespace {

constexpr UINT kCrashedExitCode = 3;

// The line is made without the heap, which the crash may have broken.
class CrashLine {
 public:
  void Add(const char* text) {
    while (*text != '\0' && length_ < sizeof text_) text_[length_++] = *text++;
  }
  void AddHex(std::uint64_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0 && length_ < sizeof text_; shift -= 4) {
      text_[length_++] = "0123456789ABCDEF"[(value >> shift) & 0xF];
    }
  }
  void Write() const {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text_, length_, &written, nullptr);
  }

 private:
  char text_[96] = {};
  DWORD length_ = 0;
};

LONG WINAPI EndTheCrashedProgram(EXCEPTION_POINTERS* crash) {
  CrashLine line;
  line.Add("test program crashed: exception 0x");
  line.AddHex(crash->ExceptionRecord->ExceptionCode, 8);
  line.Add(" at 0x");
  line.AddHex(reinterpret_cast<std::uintptr_t>(crash->ExceptionRecord->ExceptionAddress), 2 * sizeof(void*));
  line.Add("\n");
  line.Write();
  TerminateProcess(GetCurrentProcess(), kCrashedExitCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

struct CrashFilter {
  CrashFilter() { SetUnhandledExceptionFilter(EndTheCrashedProgram); }
} const kCrashFilter;

}  // namespace
