#pragma once

#include "app/form_window.h"

namespace app {

// Runs the message loop of the one user-interface thread with the keyboard handling of a dialog:
// Tab and Shift+Tab in the forms' tab order, access keys with Alt, the space bar on a focused
// button or check box. Never returns: the program ends through Program::EndProgram, and a queue
// that cannot be read throws RunError, which the error boundary reports.
[[noreturn]] void RunMessageLoop(const FormClass& forms);

// Handles what other programs sent or posted to the windows while the installation held the thread,
// up to the first message that came after this call: called while the run still counts as installing,
// so that none of it reaches the completion window once that window acts. A WM_QUIT among them is
// passed over, as the message loop passes it over.
void DeliverWaitingMessages();

}  // namespace app
