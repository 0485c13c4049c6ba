#pragma once

#include <cstdint>

#include "platform/run_error.h"

namespace platform {

// The run-time error for a Win32 error code (as GetLastError gives it). Codes that the
// installation tells apart get their own number and Czech description; any other code becomes
// 75 with the system's own message text, so the user still learns what went wrong.
RunError RunErrorFromWin32(std::uint32_t code);

}  // namespace platform
