#pragma once

// The named events through which a test and the test build it started meet.
namespace test_events {

// Set by the installer that found the machine's mark held and now waits before its look for the
// session's; the test, having ended the holder, sets kGoOn.
constexpr wchar_t kMachineMarkSeen[] = L"merako8-cestina-test-machine-mark-seen";
constexpr wchar_t kGoOn[] = L"merako8-cestina-test-go-on";

// Set by the installer whose last file has just replaced its target; it then pauses a moment, with
// what other programs send waiting, before it goes on to the completion window.
constexpr wchar_t kFilesReplaced[] = L"merako8-cestina-test-files-replaced";

}  // namespace test_events
