#pragma once

#include <windows.h>

namespace app {

// The whole primary screen, task bar included, in twips.
float ScreenWidthTwips(int dpi);
float ScreenHeightTwips(int dpi);

// The DPI at which the window is drawn.
int WindowDpi(HWND window);

}  // namespace app
