#include "tests/ui/screen_dpi.h"

#include <stdexcept>

#include "platform/handles_win.h"

namespace ui_test {
namespace {

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kDpiValue[] = L"LogPixels";

// An invalid key when it cannot be opened.
platform::RegistryKey OpenDesktopKey() {
  HKEY opened = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &opened,
                  nullptr);
  return platform::RegistryKey(opened);
}

std::optional<DWORD> ReadDpi(HKEY desktop) {
  DWORD type = REG_NONE;
  DWORD dpi = 0;
  DWORD size = sizeof dpi;
  if (RegQueryValueExW(desktop, kDpiValue, nullptr, &type, reinterpret_cast<BYTE*>(&dpi), &size) != ERROR_SUCCESS ||
      type != REG_DWORD) {
    return std::nullopt;
  }
  return dpi;
}

bool WriteDpi(HKEY desktop, DWORD dpi) {
  return RegSetValueExW(desktop, kDpiValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) ==
         ERROR_SUCCESS;
}

}  // namespace

int SessionDpi() {
  const platform::ScreenDc screen;
  return GetDeviceCaps(screen.get(), LOGPIXELSX);
}

bool RunsUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

ScreenDpiSetting::ScreenDpiSetting(int dpi) {
  const platform::RegistryKey desktop = OpenDesktopKey();
  if (!desktop) throw std::runtime_error("cannot open the desktop settings");
  earlier_ = ReadDpi(desktop.get());
  if (!WriteDpi(desktop.get(), static_cast<DWORD>(dpi))) throw std::runtime_error("cannot set the screen DPI");
}

// Quietly does what it can: a destructor that threw would end the whole run.
ScreenDpiSetting::~ScreenDpiSetting() {
  const platform::RegistryKey desktop = OpenDesktopKey();
  if (!desktop) return;
  if (earlier_) {
    WriteDpi(desktop.get(), *earlier_);
  } else {
    RegDeleteValueW(desktop.get(), kDpiValue);
  }
}

}  // namespace ui_test
