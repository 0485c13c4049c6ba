#pragma once

#include <windows.h>

#include <optional>

namespace ui_test {

// The screen DPI of the session this driver runs in.
int SessionDpi();

// Whether this driver runs under Wine, where each program takes the screen DPI as it starts.
bool RunsUnderWine();

// Sets the screen DPI where the display settings keep it (LogPixels under HKEY_CURRENT_USER\Control
// Panel\Desktop) and puts the earlier setting back when it goes. Wine reads it as each program
// starts, so a program started meanwhile runs at this DPI; Windows reads it only at the next logon.
class ScreenDpiSetting {
 public:
  explicit ScreenDpiSetting(int dpi);
  ~ScreenDpiSetting();
  ScreenDpiSetting(const ScreenDpiSetting&) = delete;
  ScreenDpiSetting& operator=(const ScreenDpiSetting&) = delete;

 private:
  std::optional<DWORD> earlier_;  // nothing when there was no setting
};

}  // namespace ui_test
