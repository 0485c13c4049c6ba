#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/line_wrap.h"

namespace app {

// How wide a piece of text is drawn in the DC's font: as wide as it measures, or as far as its ink
// reaches where the face draws it wider than it measures. Wine's Tahoma at 11 pixels draws a line
// that GetTextExtentPoint32 and DrawText measure 224 pixels wide over 238 pixels.
int DrawnWidth(HDC dc, const std::wstring& text);

// A label's lines in the DC's font at that width, each as wide as it is drawn.
std::vector<WrappedLine> LabelLines(HDC dc, const std::wstring& text, int width);
int LineHeight(HDC dc);

// Draws a label's lines into the area, from its left edge or centred by the width each is drawn.
void DrawLabelLines(HDC dc, const std::wstring& text, const RECT& area, bool centred);

}  // namespace app
