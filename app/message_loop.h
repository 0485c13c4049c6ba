#pragma once

#include "app/form_window.h"

namespace app {

// Runs the message loop of the one user-interface thread with the keyboard handling of a dialog:
// Tab and Shift+Tab in the forms' tab order, access keys with Alt, the space bar on a focused
// button or check box. Never returns: the program ends through Program::EndProgram, and a queue
// that cannot be read throws RunError, which the error boundary reports.
[[noreturn]] void RunMessageLoop(const FormClass& forms);

}  // namespace app
