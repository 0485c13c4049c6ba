#pragma once

#include <windows.h>

namespace app {

// The whole primary screen, task bar included, in twips.
float ScreenWidthTwips(int dpi);
float ScreenHeightTwips(int dpi);

// The DPI at which the window is drawn.
int WindowDpi(HWND window);
// The DPI at which this process's windows are drawn unless the system says otherwise for one of
// them: the system's, as the manifest declares the process aware of the system DPI.
int ProcessDpi();

}  // namespace app
