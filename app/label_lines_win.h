#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/line_wrap.h"

namespace app {

// Where a piece of text drawn from x = 0 in the DC's font lies: from 0, or from where its first glyph's
// ink reaches to the left of it, to its measured width, or to where its ink reaches past that. Wine's
// Tahoma at 11 pixels draws a line that GetTextExtentPoint32 and DrawText measure 224 pixels wide over
// 238 pixels; the mapper's stand-in for Tahoma draws an "s" from a pixel left of its origin.
struct DrawnExtent {
  int left;   // 0 or less
  int right;  // the measured width or more
  int Width() const { return right - left; }
};
DrawnExtent DrawnExtentOf(HDC dc, const std::wstring& text);

// A label's lines in the DC's font at that width: where a word-breaking DrawText breaks them, and
// earlier where a line would be drawn wider than that.
std::vector<WrappedLine> LabelLines(HDC dc, const std::wstring& text, int width, bool centred);
int LineHeight(HDC dc);

// A label's lines as placed for its text, width and font, kept from one paint to the next: placing them
// draws each candidate line into a bitmap, which at every paint of every label would slow each window's
// first appearance, and every repaint, by tens of milliseconds.
class PlacedLines {
 public:
  // Draws the lines into the area, from its left edge or centred by the width each is drawn; places
  // them anew only when the text, the width, the alignment or the DC's font has changed.
  void Draw(HDC dc, const std::wstring& text, const RECT& area, bool centred);

 private:
  struct Line {
    std::wstring text;
    int x;  // where it is drawn from, from the area's left edge
  };
  void Place(HDC dc, const std::wstring& text, int width, bool centred);

  std::wstring text_;
  int width_ = -1;
  bool centred_ = false;
  LOGFONTW font_ = {};
  std::vector<Line> lines_;
};

}  // namespace app
