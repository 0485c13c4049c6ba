#pragma once

#include "platform/handles_win.h"

namespace ui_test {

using platform::Bitmap;
using platform::FileHandle;
using platform::KernelObject;
using platform::MemoryDc;
using platform::RegistryKey;
using platform::ScreenDc;

}  // namespace ui_test
