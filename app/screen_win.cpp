#include "app/screen_win.h"

#include "app/twips.h"
#include "platform/handles_win.h"
#include "platform/system_function_win.h"

namespace app {

float ScreenWidthTwips(int dpi) { return PixelsToTwips(GetSystemMetrics(SM_CXSCREEN), dpi); }

float ScreenHeightTwips(int dpi) { return PixelsToTwips(GetSystemMetrics(SM_CYSCREEN), dpi); }

int WindowDpi(HWND window) {
  // Windows 10 knows each window's DPI; before it, every window has the system's.
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  const auto getDpiForWindow = platform::SystemFunction<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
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
