#include "app/bitmaps.h"

#include "app/stretch.h"

namespace app {
namespace {

// The header of a 32-bit DIB of that size, rows from the top.
BITMAPINFO TopDown32(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// The bitmap's pixels in 32 bits each, whatever its own format; none when they cannot be read.
Pixels PixelsOf(HBITMAP bitmap) {
  const SIZE size = BitmapSize(bitmap);
  Pixels pixels{size.cx, size.cy, std::vector<std::uint32_t>(static_cast<std::size_t>(size.cx) * size.cy)};
  BITMAPINFO info = TopDown32(size.cx, size.cy);
  const platform::ScreenDc screen;
  if (GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(size.cy), pixels.values.data(), &info, DIB_RGB_COLORS) !=
      size.cy) {
    return {};
  }
  return pixels;
}

}  // namespace

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info = {};
  GetObjectW(bitmap, sizeof info, &info);
  return {info.bmWidth, info.bmHeight};
}

void DrawBitmap(HDC target, HBITMAP bitmap, int width, int height) {
  const SIZE source = BitmapSize(bitmap);
  const platform::MemoryDc sourceDc(CreateCompatibleDC(target));
  const platform::Selection selection(sourceDc.get(), bitmap);
  if (source.cx == width && source.cy == height) {
    BitBlt(target, 0, 0, width, height, sourceDc.get(), 0, 0, SRCCOPY);
    return;
  }
  SetStretchBltMode(target, HALFTONE);
  SetBrushOrgEx(target, 0, 0, nullptr);  // HALFTONE needs the origin set after the mode
  StretchBlt(target, 0, 0, width, height, sourceDc.get(), 0, 0, source.cx, source.cy, SRCCOPY);
}

platform::Bitmap StretchedCopy(HBITMAP bitmap, int width, int height) {
  const Pixels source = PixelsOf(bitmap);
  if (source.values.empty()) return platform::Bitmap();
  const BITMAPINFO info = TopDown32(width, height);
  void* bits = nullptr;
  platform::Bitmap copy(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (copy) Stretch(source, static_cast<std::uint32_t*>(bits), width, height);
  return copy;
}

LuminanceRange LuminancesOfBitmap(HBITMAP bitmap) { return LuminancesOf(PixelsOf(bitmap)); }

}  // namespace app
