// The standard library reports a misuse (an index beyond the end, a string longer than it can be)
// through these functions, which throw std::logic_error and its kin. Those carry a message in the
// library's reference-counted string, and linking them brings that whole string along: about 30 KB
// of the installer's code. The installer reports every such error alike, as the error boundary's
// internal error, so these replacements throw one small exception instead; running out of memory
// stays std::bad_alloc. Linked into the executables as an object, they stand in for the library's.
#include <bits/functexcept.h>

#include <exception>
#include <new>
#include <typeinfo>

namespace {

struct StandardLibraryMisuse : std::exception {
  const char* what() const noexcept override { return "standard library misuse"; }
};

[[noreturn]] void ThrowMisuse() { throw StandardLibraryMisuse(); }

}  // namespace

namespace std {

void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_logic_error(const char*) { ThrowMisuse(); }
void __throw_domain_error(const char*) { ThrowMisuse(); }
void __throw_invalid_argument(const char*) { ThrowMisuse(); }
void __throw_length_error(const char*) { ThrowMisuse(); }
void __throw_out_of_range(const char*) { ThrowMisuse(); }
void __throw_out_of_range_fmt(const char*, ...) { ThrowMisuse(); }
void __throw_runtime_error(const char*) { ThrowMisuse(); }
void __throw_range_error(const char*) { ThrowMisuse(); }
void __throw_overflow_error(const char*) { ThrowMisuse(); }
void __throw_underflow_error(const char*) { ThrowMisuse(); }

}  // namespace std
