#pragma once

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <winternl.h>

// Every function that the installer looks up at run time: its name, its DLL and the type it is
// called through, in one list. From it come each function's entry below, its lookup, and the
// compile-time check of its type against the SDK's own declaration
// (platform/system_function_checks_win.cpp). On 32-bit Windows a type that lacked WINAPI would call
// with the wrong convention and corrupt the stack; the 64-bit build has one convention only and
// could not notice.
#define PLATFORM_SYSTEM_FUNCTIONS(X)                                                                          \
  X(DisableProcessWindowsGhosting, L"user32.dll", void(WINAPI*)())                                            \
  X(ShutdownBlockReasonCreate, L"user32.dll", BOOL(WINAPI*)(HWND, LPCWSTR)) /* Windows Vista */               \
  X(ShutdownBlockReasonDestroy, L"user32.dll", BOOL(WINAPI*)(HWND))         /* Windows Vista */               \
  X(GetDpiForWindow, L"user32.dll", UINT(WINAPI*)(HWND))                    /* Windows 10 1607 */             \
  X(SetDefaultDllDirectories, L"kernel32.dll", BOOL(WINAPI*)(DWORD))        /* Windows 8, 7 with KB2533623 */ \
  X(SetDllDirectoryW, L"kernel32.dll", BOOL(WINAPI*)(LPCWSTR))              /* Windows XP SP1 */              \
  X(CancelSynchronousIo, L"kernel32.dll", BOOL(WINAPI*)(HANDLE))            /* Windows Vista */               \
  /* comctl32 and ole32 are loaded at run time by their callers; only the taskbar's progress needs COM. */    \
  X(InitCommonControlsEx, L"comctl32.dll", BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*))                        \
  X(CoInitializeEx, L"ole32.dll", HRESULT(WINAPI*)(LPVOID, DWORD))                                            \
  X(CoCreateInstance, L"ole32.dll", HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*))            \
  /* ntdll is on every Windows; never imported, so that the executable imports from its few DLLs only. */     \
  X(NtSetInformationFile, L"ntdll.dll",                                                                       \
    NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS))                         \
  X(NtQueryInformationFile, L"ntdll.dll",                                                                     \
    NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS))                         \
  X(RtlNtStatusToDosError, L"ntdll.dll", ULONG(NTAPI*)(NTSTATUS))

namespace platform {
namespace system_functions {

// One entry per function of the list: system_functions::ShutdownBlockReasonCreate::Pointer is the
// type it is called through.
#define PLATFORM_SYSTEM_FUNCTION_ENTRY(name, library, pointer) \
  struct name {                                                \
    using Pointer = pointer;                                   \
    static constexpr const wchar_t* kLibrary = library;        \
    static constexpr const char* kName = #name;                \
  };
PLATFORM_SYSTEM_FUNCTIONS(PLATFORM_SYSTEM_FUNCTION_ENTRY)
#undef PLATFORM_SYSTEM_FUNCTION_ENTRY

}  // namespace system_functions

// A function of the list from a DLL that its caller loaded; nullptr where the DLL lacks it.
template <typename Function>
typename Function::Pointer SystemFunctionIn(HMODULE module) {
  if (module == nullptr) return nullptr;
  // Through the generic function type: FARPROC itself does not convert to a typed pointer cleanly.
  return reinterpret_cast<typename Function::Pointer>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, Function::kName)));
}

// A function of the list from its DLL, which must already be loaded (kernel32, user32, ntdll);
// nullptr where the system does not have it, as older Windows versions lack most of them.
template <typename Function>
typename Function::Pointer SystemFunction() {
  return SystemFunctionIn<Function>(GetModuleHandleW(Function::kLibrary));
}

}  // namespace platform
