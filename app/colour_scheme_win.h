#pragma once

#include "app/colour_scheme.h"

namespace app {

// The colour scheme as the system's settings report it now: whether a high-contrast theme is on,
// and the button text and face colours.
ColourScheme ReadColourScheme();

}  // namespace app
