#include "app/colour_scheme_win.h"

#include <windows.h>

namespace app {

ColourScheme ReadColourScheme() {
  HIGHCONTRASTW highContrast = {};
  highContrast.cbSize = sizeof highContrast;
  const bool on = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof highContrast, &highContrast, 0) &&
                  (highContrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
  return {on, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE)};
}

}  // namespace app
