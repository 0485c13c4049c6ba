#include "app/label_lines_win.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/handles_win.h"

namespace app {
namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFF;

int MeasuredWidth(HDC dc, const std::wstring& text) {
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  return extent.cx;
}

// The columns that hold ink in a top-down 32-bit picture: the first and one past the last; none
// (first at the width) when no column does.
struct InkColumns {
  int first;
  int end;
};

InkColumns InkColumnsOf(const std::uint32_t* pixels, int width, int height) {
  InkColumns columns{width, 0};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if ((pixels[static_cast<std::size_t>(y) * width + x] & kWhite) == kWhite) continue;
      columns.first = std::min(columns.first, x);
      columns.end = std::max(columns.end, x + 1);
    }
  }
  return columns;
}

}  // namespace

DrawnExtent DrawnExtentOf(HDC dc, const std::wstring& text) {
  const int measured = MeasuredWidth(dc, text);
  const int height = LineHeight(dc);
  // Room on both sides for glyphs that reach past the width measured.
  const int origin = height;
  const int width = measured + 2 * height;
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const platform::Bitmap bitmap(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const platform::MemoryDc memory(CreateCompatibleDC(dc));
  if (!bitmap || !memory) return {0, measured};
  const platform::Selection selectBitmap(memory.get(), bitmap.get());
  const platform::Selection selectFont(memory.get(), GetCurrentObject(dc, OBJ_FONT));
  std::memset(bits, 0xFF, static_cast<std::size_t>(width) * height * sizeof(std::uint32_t));
  SetBkMode(memory.get(), TRANSPARENT);
  SetTextColor(memory.get(), RGB(0, 0, 0));
  TextOutW(memory.get(), origin, 0, text.c_str(), static_cast<int>(text.size()));
  GdiFlush();
  const InkColumns ink = InkColumnsOf(static_cast<const std::uint32_t*>(bits), width, height);
  if (ink.end == 0) return {0, measured};
  return {std::min(0, ink.first - origin), std::max(measured, ink.end - origin)};
}

// A piece of text fits on a line where DrawText breaks it nowhere and it is drawn no wider than the line.
bool FitsOnOneLine(HDC dc, const std::wstring& piece, int width, bool centred) {
  RECT measured = {0, 0, width, 0};
  DrawTextW(dc, piece.c_str(), static_cast<int>(piece.size()), &measured,
            DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_CALCRECT | (centred ? DT_CENTER : DT_LEFT));
  if (measured.bottom > LineHeight(dc)) return false;
  const std::wstring drawn = piece.substr(0, piece.find_last_not_of(L' ') + 1);
  // DrawnExtentOf looks for ink no further than a line's height beyond either end of the measured
  // width: a piece measured at least that much narrower than the line fits, and is not drawn to tell.
  if (MeasuredWidth(dc, drawn) + 2 * LineHeight(dc) <= width) return true;
  return DrawnExtentOf(dc, drawn).Width() <= width;
}

std::vector<WrappedLine> LabelLines(HDC dc, const std::wstring& text, int width, bool centred) {
  return WrapLines(text, [&](const std::wstring& piece) { return FitsOnOneLine(dc, piece, width, centred); });
}

int LineHeight(HDC dc) {
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  return metrics.tmHeight;
}

void PlacedLines::Draw(HDC dc, const std::wstring& text, const RECT& area, bool centred) {
  LOGFONTW font = {};
  GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font);
  const int width = area.right - area.left;
  if (text != text_ || width != width_ || centred != centred_ || std::memcmp(&font, &font_, sizeof font) != 0) {
    Place(dc, text, width, centred);
    font_ = font;
  }
  const int lineHeight = LineHeight(dc);
  int top = area.top;
  for (const Line& line : lines_) {
    TextOutW(dc, area.left + line.x, top, line.text.c_str(), static_cast<int>(line.text.size()));
    top += lineHeight;
  }
}

void PlacedLines::Place(HDC dc, const std::wstring& text, int width, bool centred) {
  lines_.clear();
  for (const WrappedLine& line : LabelLines(dc, text, width, centred)) {
    std::wstring shown = text.substr(line.first, line.length);
    const DrawnExtent extent = DrawnExtentOf(dc, shown);
    // The ink's left edge at the area's (or centred), the first glyph's overhang to the left included.
    const int inkLeft = centred ? (width - extent.Width()) / 2 : 0;
    lines_.push_back({std::move(shown), inkLeft - extent.left});
  }
  text_ = text;
  width_ = width;
  centred_ = centred;
}

}  // namespace app
