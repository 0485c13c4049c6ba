#include <cstdlib>

// The installer reports every failure it can foresee in a message box; an exception that still
// escaped would be a defect, and ending the process is all that is left to do. The run-time's
// default handler would first print the exception's demangled type name on a console that a GUI
// program does not have, and its demangler alone is a sixth of the program's code.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
