#pragma once

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <winternl.h>

// Every function that the installer looks up at run time, with the type it is called through:
// one list, so that platform/system_function_checks_win.cpp can hold each type to the SDK's own
// declaration. On 32-bit Windows a type that lacked WINAPI would call with the wrong convention and
// corrupt the stack; the 64-bit build has one convention only and could not notice.
namespace platform::system_functions {

using DisableProcessWindowsGhosting = void(WINAPI*)();                    // user32
using ShutdownBlockReasonCreate = BOOL(WINAPI*)(HWND, LPCWSTR);          // user32, Windows Vista
using ShutdownBlockReasonDestroy = BOOL(WINAPI*)(HWND);                   // user32, Windows Vista
using SetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);                    // kernel32, Windows 8 (7 with KB2533623)
using SetDllDirectoryW = BOOL(WINAPI*)(LPCWSTR);                          // kernel32, Windows XP SP1
using InitCommonControlsEx = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);  // comctl32, loaded at run time
// ole32, loaded at run time: only the taskbar's progress needs COM.
using CoInitializeEx = HRESULT(WINAPI*)(LPVOID, DWORD);
using CoCreateInstance = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
// ntdll, on every Windows; never imported, so that the executable imports from its few DLLs only.
using NtSetInformationFile = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
using NtQueryInformationFile = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
using RtlNtStatusToDosError = ULONG(NTAPI*)(NTSTATUS);

}  // namespace platform::system_functions
