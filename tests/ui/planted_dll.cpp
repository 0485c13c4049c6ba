// A DLL planted beside the installer under the name of a system DLL. When a process loads it, it
// leaves a file named after itself with ".loaded" appended, then refuses to load, so that the
// process goes on with the real DLL where the system offers one.
#include <windows.h>

#include <string>
#include <vector>

namespace {

void LeaveMark(HINSTANCE self) {
  std::vector<wchar_t> path(32768);
  const DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return;
  const std::wstring mark = std::wstring(path.data(), length) + L".loaded";
  const HANDLE file =
      CreateFileW(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  LeaveMark(self);
  return FALSE;
}
