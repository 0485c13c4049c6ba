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

// Draws a label's lines into the area, from its left edge or centred by the width each is drawn.
void DrawLabelLines(HDC dc, const std::wstring& text, const RECT& area, bool centred);

}  // namespace app
