#pragma once

#include "app/form_window.h"

namespace app {

// Runs the message loop of the one user-interface thread with the keyboard handling of a dialog:
// Tab and Shift+Tab in the forms' tab order, access keys with Alt, the space bar on a focused
// button or check box. Returns only if the thread is told to quit.
int RunMessageLoop(const FormClass& forms);

}  // namespace app
