// A window hook that a UI test sets on the installer's window thread: each top-level window about to
// be shown (WM_SHOWWINDOW, sent before the window appears) is noted with its place at that moment,
// one line "HWND LEFT TOP" in a file beside this DLL named after it with ".shows" appended. What a
// window looks like after it appeared says nothing of where it first appeared.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

HINSTANCE self = nullptr;

void NoteShown(HWND window) {
  RECT place;
  if (!GetWindowRect(window, &place)) return;
  std::vector<wchar_t> path(32768);
  const DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return;
  const std::wstring notes = std::wstring(path.data(), length) + L".shows";
  const HANDLE file = CreateFileW(notes.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  char line[64];
  const int size =
      std::snprintf(line, sizeof line, "%llu %ld %ld\n",
                    static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)), place.left, place.top);
  DWORD written = 0;
  if (size > 0) WriteFile(file, line, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK NoteShownWindows(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (sent->message == WM_SHOWWINDOW && sent->wParam != FALSE && GetParent(sent->hwnd) == nullptr) {
      NoteShown(sent->hwnd);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) self = instance;
  return TRUE;
}
