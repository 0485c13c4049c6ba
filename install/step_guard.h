#pragma once

#include <exception>
#include <new>

#include "platform/run_error.h"
#include "platform/services.h"

namespace install {

// Reports an error that no step of the program handled in the generic message and ends the program
// with the failure code.
[[noreturn]] void EndAfterUnhandledError(const platform::RunError& error, platform::Services& services);

// The outermost handler of everything the program does in answer to the system: the start-up and
// every message that reaches a window. A run-time error or a standard exception that escaped the
// step (memory running out included) ends in the generic Czech message and the failure code, never
// in the run-time library's own English report; and no exception unwinds into the system's window
// code, which on 32-bit Windows cannot be unwound through at all. Ending the program is not an
// error: whatever EndProgram does passes through.
template <typename Step>
void RunGuarded(platform::Services& services, Step&& step) {
  namespace error_number = platform::error_number;
  try {
    step();
  } catch (const platform::RunError& error) {
    EndAfterUnhandledError(error, services);
  } catch (const std::bad_alloc&) {
    EndAfterUnhandledError(platform::MakeRunError(error_number::kOutOfMemory), services);
  } catch (const std::exception&) {
    EndAfterUnhandledError(platform::MakeRunError(error_number::kInternalError), services);
  }
}

}  // namespace install
