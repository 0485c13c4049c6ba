#pragma once

#include "platform/handles_win.h"

namespace app {

using platform::Selection;

}  // namespace app
