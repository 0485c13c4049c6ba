#pragma once

#include <windows.h>

namespace platform {

// Loads a system DLL by its full path in the system folder, its own imports searched from there
// too, and keeps it loaded until the process ends: a later load by its bare name (from a system
// DLL, on a Windows whose DLL search still starts beside the installer) finds it loaded and never
// looks for a planted copy. Null when the DLL or the system folder cannot be had.
HMODULE LoadFromSystemFolder(const wchar_t* name);

}  // namespace platform
