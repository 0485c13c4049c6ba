#pragma once

#include <windows.h>

#include "app/colour_scheme.h"
#include "platform/handles_win.h"

namespace app {

SIZE BitmapSize(HBITMAP bitmap);

// Draws the whole bitmap into the rectangle from the target's origin; pixel for pixel where the
// sizes agree (96 DPI), smoothed where it has to be enlarged.
void DrawBitmap(HDC target, HBITMAP bitmap, int width, int height);

// A copy of the bitmap smoothly stretched to that size, as a 32-bit DIB; none when the bitmap
// cannot be read.
platform::Bitmap StretchedCopy(HBITMAP bitmap, int width, int height);

// The darkest and the lightest of the bitmap's pixels; the whole range when they cannot be read.
LuminanceRange LuminancesOfBitmap(HBITMAP bitmap);

}  // namespace app
