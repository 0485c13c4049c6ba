#include "app/twips.h"

#include <cmath>

#include "app/system_function.h"
#include "app/win_handles.h"

namespace app {

int TwipsToPixels(int twips, int dpi) { return MulDiv(twips, dpi, kTwipsPerInch); }

float PixelsToTwips(int pixels, int dpi) {
  return static_cast<float>(pixels) * kTwipsPerInch / static_cast<float>(dpi);
}

int PositionToPixels(float twips, int dpi) {
  return static_cast<int>(std::lround(twips * static_cast<float>(dpi) / kTwipsPerInch));
}

int ArtworkPixels(int designPixels, int dpi) { return MulDiv(designPixels, dpi, kDesignDpi); }

float CentredPosition(float screenTwips, float windowTwips) {
  return std::trunc((screenTwips - windowTwips) / 2.0f);
}

float ScreenWidthTwips(int dpi) { return PixelsToTwips(GetSystemMetrics(SM_CXSCREEN), dpi); }

float ScreenHeightTwips(int dpi) { return PixelsToTwips(GetSystemMetrics(SM_CYSCREEN), dpi); }

int WindowDpi(HWND window) {
  // Windows 10 knows each window's DPI; before it, every window has the system's.
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  const auto getDpiForWindow = SystemFunction<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi != 0) return static_cast<int>(dpi);
  }
  const ScreenDc screen;
  return GetDeviceCaps(screen.get(), LOGPIXELSY);
}

}  // namespace app
