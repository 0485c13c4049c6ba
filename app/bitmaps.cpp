#include "app/bitmaps.h"

namespace app {

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info = {};
  GetObjectW(bitmap, sizeof info, &info);
  return {info.bmWidth, info.bmHeight};
}

void DrawBitmap(HDC target, HBITMAP bitmap, int width, int height) {
  const SIZE source = BitmapSize(bitmap);
  const MemoryDc sourceDc(CreateCompatibleDC(target));
  const Selection selection(sourceDc.get(), bitmap);
  if (source.cx == width && source.cy == height) {
    BitBlt(target, 0, 0, width, height, sourceDc.get(), 0, 0, SRCCOPY);
    return;
  }
  SetStretchBltMode(target, HALFTONE);
  SetBrushOrgEx(target, 0, 0, nullptr);  // HALFTONE needs the origin set after the mode
  StretchBlt(target, 0, 0, width, height, sourceDc.get(), 0, 0, source.cx, source.cy, SRCCOPY);
}

Bitmap StretchedCopy(HBITMAP bitmap, int width, int height) {
  const ScreenDc screen;
  Bitmap copy(CreateCompatibleBitmap(screen.get(), width, height));
  if (!copy) return copy;
  const MemoryDc targetDc(CreateCompatibleDC(screen.get()));
  const Selection selection(targetDc.get(), copy.get());
  DrawBitmap(targetDc.get(), bitmap, width, height);
  return copy;
}

}  // namespace app
