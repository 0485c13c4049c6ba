#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <string>

#include "platform/run_error.h"
#include "platform/services.h"

namespace app {

// Reports an error that no step of the program handled in the generic message and ends the program
// with the failure code. The description is the error number's own when none is given. Should the
// report itself fail (memory that has truly run out), a fixed text that needs no memory is shown.
[[noreturn]] void EndAfterUnhandledError(std::int32_t number, const std::wstring* description,
                                         platform::Services& services);

// The outermost handler of everything the program does in answer to the system: the start-up and
// every message that reaches a window. A run-time error or a standard exception that escaped the
// step (memory running out included) ends in the generic Czech message and the failure code, never
// in the run-time library's own English report; and no exception unwinds into the system's window
// code, which on 32-bit Windows cannot be unwound through at all. The handlers build nothing
// themselves, so that none of them can throw anew. Ending the program is not an error: whatever
// EndProgram does passes through.
template <typename Step>
void RunGuarded(platform::Services& services, Step&& step) {
  namespace error_number = platform::error_number;
  try {
    step();
  } catch (const platform::RunError& error) {
    EndAfterUnhandledError(error.number, &error.description, services);
  } catch (const std::bad_alloc&) {
    EndAfterUnhandledError(error_number::kOutOfMemory, nullptr, services);
  } catch (const std::exception&) {
    EndAfterUnhandledError(error_number::kInternalError, nullptr, services);
  }
}

}  // namespace app
