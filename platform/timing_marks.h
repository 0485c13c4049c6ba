#pragma once

// Timing marks of the benchmark's breakdown build (INSTALLER_TIMING_MARKS, `scripts/bench
// --breakdown`): each notes the step the program has just finished and when, counted from the
// process's creation, in the file that the environment variable INSTALLER_TIMING_FILE names. In
// every other build a mark is nothing.
namespace platform {

#ifdef INSTALLER_TIMING_MARKS
void TimingMark(const char* step);
#else
inline void TimingMark(const char*) {}
#endif

}  // namespace platform
