#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ui_test {

// The stub functions, as "channel:function", that a thread called, in the order in which Wine's log
// (scripts/ui-tests keeps it, UI_TESTS_WINE_LOG) reported them. Wine implements some functions of
// the window system as stubs that do nothing but report the call: the log is the only trace of it.
std::vector<std::string> StubCallsOf(const std::wstring& log, DWORD threadId);

}  // namespace ui_test
