#pragma once

#include <windows.h>

namespace platform {

// A function of a loaded DLL, looked up at run time; nullptr where the DLL lacks it.
template <typename Function>
Function FunctionOf(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  // Through the generic function type: FARPROC itself does not convert to a typed pointer cleanly.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// A function of a system DLL that older Windows versions lack, looked up at run time; nullptr where
// the system does not have it. The DLL must already be loaded (kernel32, user32, ntdll).
template <typename Function>
Function SystemFunction(const wchar_t* module, const char* name) {
  return FunctionOf<Function>(GetModuleHandleW(module), name);
}

}  // namespace platform
