#include "app/screen_win.h"

#include "app/twips.h"
#include "platform/handles_win.h"
#include "platform/system_functions_win.h"

namespace app {

float ScreenWidthTwips(int dpi) { return PixelsToTwips(GetSystemMetrics(SM_CXSCREEN), dpi); }

float ScreenHeightTwips(int dpi) { return PixelsToTwips(GetSystemMetrics(SM_CYSCREEN), dpi); }

int WindowDpi(HWND window) {
  // Windows 10 knows each window's DPI; before it, every window has the system's.
  const auto getDpiForWindow = platform::SystemFunction<platform::system_functions::GetDpiForWindow>();
  if (getDpiForWindow != nullptr) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi != 0) return static_cast<int>(dpi);
  }
  return ProcessDpi();
}

int ProcessDpi() {
  const platform::ScreenDc screen;
  return GetDeviceCaps(screen.get(), LOGPIXELSY);
}

}  // namespace app
