#include "app/label_lines_win.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/handles_win.h"

namespace app {
namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFF;

int MeasuredWidth(HDC dc, const std::wstring& text) {
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  return extent.cx;
}

// One past the rightmost column that holds ink in a top-down 32-bit picture; 0 when none does.
int InkRight(const std::uint32_t* pixels, int width, int height) {
  int right = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = width - 1; x >= right; --x) {
      if ((pixels[static_cast<std::size_t>(y) * width + x] & kWhite) != kWhite) {
        right = x + 1;
        break;
      }
    }
  }
  return right;
}

}  // namespace

int DrawnWidth(HDC dc, const std::wstring& text) {
  const int measured = MeasuredWidth(dc, text);
  const int height = LineHeight(dc);
  // Room for glyphs that reach past the width measured.
  const int width = measured + 2 * height;
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const platform::Bitmap bitmap(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const platform::MemoryDc memory(CreateCompatibleDC(dc));
  if (!bitmap || !memory) return measured;
  const platform::Selection selectBitmap(memory.get(), bitmap.get());
  const platform::Selection selectFont(memory.get(), GetCurrentObject(dc, OBJ_FONT));
  std::memset(bits, 0xFF, static_cast<std::size_t>(width) * height * sizeof(std::uint32_t));
  SetBkMode(memory.get(), TRANSPARENT);
  SetTextColor(memory.get(), RGB(0, 0, 0));
  TextOutW(memory.get(), 0, 0, text.c_str(), static_cast<int>(text.size()));
  GdiFlush();
  return std::max(measured, InkRight(static_cast<const std::uint32_t*>(bits), width, height));
}

std::vector<WrappedLine> LabelLines(HDC dc, const std::wstring& text, int width) {
  return WrapLines(text, width, [dc](const std::wstring& piece) { return DrawnWidth(dc, piece); });
}

int LineHeight(HDC dc) {
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  return metrics.tmHeight;
}

void DrawLabelLines(HDC dc, const std::wstring& text, const RECT& area, bool centred) {
  const int areaWidth = area.right - area.left;
  const int lineHeight = LineHeight(dc);
  int top = area.top;
  for (const WrappedLine& line : LabelLines(dc, text, areaWidth)) {
    const std::wstring shown = text.substr(line.first, line.length);
    const int left = centred ? area.left + (areaWidth - DrawnWidth(dc, shown)) / 2 : area.left;
    TextOutW(dc, left, top, shown.c_str(), static_cast<int>(shown.size()));
    top += lineHeight;
  }
}

}  // namespace app
