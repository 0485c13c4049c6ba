#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ui_test {

// The stub functions, as "channel:function", that a thread called, in the order in which Wine's log
// (scripts/ui-tests keeps it, UI_TESTS_WINE_LOG) reported them. Wine implements some functions of
// the window system as stubs that do nothing but report the call: the log is the only trace of it.
// The taskbar's progress calls are left out (TaskbarCallsOf reads them): a copy makes them ten
// times a second.
std::vector<std::string> StubCallsOf(const std::wstring& log, DWORD threadId);

// A call of the taskbar button's progress (ITaskbarList3), which Wine takes and does not show.
struct TaskbarCall {
  std::string function;              // "SetProgressValue" or "SetProgressState"
  unsigned long long completed = 0;  // SetProgressValue's
  unsigned long long total = 0;
  unsigned long flags = 0;  // SetProgressState's TBPF_* flags
};
// How far the log has come: where the reports of a program started now begin. Wine gives a later
// program's thread the number of an ended one's, so a thread's reports are read from there on.
std::uintmax_t LogSize(const std::wstring& log);
// The thread's taskbar progress calls in their order, from Wine's log of its stubs, from that offset on.
std::vector<TaskbarCall> TaskbarCallsOf(const std::wstring& log, DWORD threadId, std::uintmax_t from);

}  // namespace ui_test
