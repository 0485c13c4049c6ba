// What both windows draw: every visible text measured with its own font, as the control lays it out
// (DrawText with DT_CALCRECT), must fit its control and stay apart from every other text, at the
// usual DPIs and whatever face the font mapper gives for Tahoma. A font handle means nothing in
// another process, so each text is measured here with a font made exactly as the installer makes
// it; in the same prefix the mapper realises it alike.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/handles_win.h"
#include "tests/support/narrow.h"
#include "tests/ui/colour_scheme_setting.h"
#include "tests/ui/installer_test.h"
#include "tests/ui/screen_dpi.h"

namespace ui_test {
namespace {

using testing_support::Narrow;

constexpr int kHundredthsOfPoint = 825;  // Tahoma 8.25 pt
constexpr wchar_t kHeading[] = L"Tato verze je určena pro:";
// The descent of a label's last line may reach one pixel row below the label.
constexpr int kDescentSlack = 1;
// A push button's caption is drawn inside its two-pixel edge and the focus rectangle within it.
constexpr int kButtonMargin = 4;

struct DpiCase {
  int dpi;
  // Wine's Tahoma Bold (package fonts-wine) puts as much ink on a text as its regular face at 13
  // pixels and more, though GetTextMetrics reports weight 700; a minimal program shows it.
  bool wineTahomaDrawsBoldApart;
};
const DpiCase kDpiCases[] = {{96, true}, {120, false}, {144, false}, {192, false}};

int FontPixels(int dpi) { return MulDiv(kHundredthsOfPoint, dpi, 7200); }

// The installer's font, made alike: same height, weight, character set and family.
platform::Font MakeFont(int dpi, int weight) {
  return platform::Font(CreateFontW(-FontPixels(dpi), 0, 0, 0, weight, FALSE, FALSE, FALSE, EASTEUROPE_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS,
                                    L"Tahoma"));
}

int LineHeight(int dpi) {
  const platform::ScreenDc screen;
  const platform::Font font = MakeFont(dpi, FW_NORMAL);
  const platform::Selection selection(screen.get(), font.get());
  TEXTMETRICW metrics = {};
  GetTextMetricsW(screen.get(), &metrics);
  return metrics.tmHeight;
}

enum class TextKind { kLabel, kPushButton, kCheckBox };

// A visible text of a window, where it lies in the window's client area and how it is laid out.
struct DrawnText {
  std::wstring name;  // for the report: the text's first words
  TextKind kind;
  RECT control;
  UINT format;  // DrawText's alignment and wrapping, as the control uses them
  bool bold;
  std::wstring text;
  RECT ink;  // the measured text where the control puts it
  HWND handle;
};

RECT ClientRectOf(HWND window, HWND control) {
  RECT rect = OuterRect(control);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::optional<DrawnText> TextOfControl(HWND window, HWND control) {
  const std::wstring text = TextOf(control);
  if (text.empty() || !IsWindowVisible(control)) return std::nullopt;
  const LONG_PTR style = StyleOf(control);
  DrawnText drawn{
      text.substr(0, 24), TextKind::kLabel, ClientRectOf(window, control), 0, text == kHeading, text, {}, control};
  if (ClassOf(control) == L"Static") {
    const LONG_PTR type = style & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER) return std::nullopt;  // the sign © draws itself
    drawn.format = DT_WORDBREAK | DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0) |
                   (type == SS_CENTER ? DT_CENTER : DT_LEFT);
    return drawn;
  }
  const LONG_PTR type = style & BS_TYPEMASK;
  if (type == BS_GROUPBOX) return std::nullopt;
  drawn.kind = type == BS_AUTOCHECKBOX ? TextKind::kCheckBox : TextKind::kPushButton;
  drawn.format = DT_SINGLELINE;
  return drawn;
}

// The room a control leaves for its text.
RECT TextRoom(const DrawnText& drawn, int dpi) {
  RECT room = drawn.control;
  if (drawn.kind == TextKind::kPushButton) InflateRect(&room, -kButtonMargin, -kButtonMargin);
  // The box and the gap after it, 13 pixels and 3 at 96 DPI.
  if (drawn.kind == TextKind::kCheckBox) room.left += MulDiv(16, dpi, 96);
  return room;
}

// Where the text's lines lie: measured at the control's width, placed as the alignment places them.
RECT Measure(const DrawnText& drawn, int dpi) {
  const platform::ScreenDc screen;
  const platform::Font font = MakeFont(dpi, drawn.bold ? FW_BOLD : FW_NORMAL);
  const platform::Selection selection(screen.get(), font.get());
  const RECT room = TextRoom(drawn, dpi);
  RECT measured = {0, 0, room.right - room.left, 0};
  DrawTextW(screen.get(), drawn.text.c_str(), -1, &measured, drawn.format | DT_CALCRECT);
  // A caption on one line inks up to its last glyph's ink, short of the space that glyph leaves after it.
  ABC last = {};
  if ((drawn.format & DT_SINGLELINE) && GetCharABCWidthsW(screen.get(), drawn.text.back(), drawn.text.back(), &last) &&
      last.abcC > 0) {
    measured.right -= last.abcC;
  }
  const int width = measured.right - measured.left;
  const int height = measured.bottom - measured.top;
  const bool centred = drawn.kind == TextKind::kPushButton || (drawn.format & DT_CENTER) != 0;
  const int left = centred ? room.left + (room.right - room.left - width) / 2 : room.left;
  return {left, room.top, left + width, room.top + height};
}

std::vector<DrawnText> VisibleTexts(HWND window, int dpi) {
  std::vector<DrawnText> texts;
  for (HWND control : Descendants(window)) {
    std::optional<DrawnText> drawn = TextOfControl(window, control);
    if (!drawn) continue;
    drawn->ink = Measure(*drawn, dpi);
    texts.push_back(std::move(*drawn));
  }
  return texts;
}

bool Overlap(const RECT& a, const RECT& b) {
  RECT common;
  return IntersectRect(&common, &a, &b) != FALSE;
}

std::string Describe(const RECT& rect) {
  return "(" + std::to_string(rect.left) + "," + std::to_string(rect.top) + ")-(" + std::to_string(rect.right) + "," +
         std::to_string(rect.bottom) + ")";
}

// Each text within its control and the window, and no two texts on the same pixels. A text drawn
// past its control is cut off there, so only the part inside its control can meet another.
void ExpectWholeAndApart(HWND window, int dpi) {
  const std::vector<DrawnText> texts = VisibleTexts(window, dpi);
  ASSERT_FALSE(texts.empty());
  const SIZE client = ClientSize(window);
  const RECT clientRect{0, 0, client.cx, client.cy};
  for (const DrawnText& drawn : texts) {
    SCOPED_TRACE(Narrow(drawn.name) + " in " + Describe(drawn.control) + ", text " + Describe(drawn.ink));
    RECT room = TextRoom(drawn, dpi);
    if (drawn.kind == TextKind::kLabel) room.bottom += kDescentSlack;
    EXPECT_LE(drawn.ink.right - drawn.ink.left, room.right - room.left) << "a line is wider than its control";
    EXPECT_LE(drawn.ink.bottom - drawn.ink.top, room.bottom - room.top) << "the text is taller than its control";
    RECT inWindow;
    IntersectRect(&inWindow, &drawn.control, &clientRect);
    EXPECT_TRUE(EqualRect(&inWindow, &drawn.control)) << "the control reaches past the window";
  }
  for (std::size_t first = 0; first < texts.size(); ++first) {
    for (std::size_t second = first + 1; second < texts.size(); ++second) {
      RECT a;
      RECT b;
      IntersectRect(&a, &texts[first].ink, &texts[first].control);
      IntersectRect(&b, &texts[second].ink, &texts[second].control);
      EXPECT_FALSE(Overlap(a, b)) << Narrow(texts[first].name) << " " << Describe(a) << " is drawn over "
                                  << Narrow(texts[second].name) << " " << Describe(b);
    }
  }
}

// A control's pixels, row by row, as the screen shows them or as its text is drawn alike.
using Pixels = std::vector<std::uint32_t>;

Pixels Capture(HDC source, int left, int top, int width, int height) {
  const platform::ScreenDc screen;
  const platform::MemoryDc memory(CreateCompatibleDC(screen.get()));
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const platform::Bitmap bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const platform::Selection selection(memory.get(), bitmap.get());
  BitBlt(memory.get(), 0, 0, width, height, source, left, top, SRCCOPY);
  GdiFlush();
  const auto* first = static_cast<const std::uint32_t*>(bits);
  return Pixels(first, first + static_cast<std::size_t>(width) * height);
}

Pixels DrawnAlike(const DrawnText& drawn, int dpi, int weight) {
  const platform::ScreenDc screen;
  const int width = drawn.control.right - drawn.control.left;
  const int height = drawn.control.bottom - drawn.control.top;
  const platform::MemoryDc memory(CreateCompatibleDC(screen.get()));
  const platform::Bitmap bitmap(CreateCompatibleBitmap(screen.get(), width, height));
  const platform::Selection selectBitmap(memory.get(), bitmap.get());
  RECT area{0, 0, width, height};
  FillRect(memory.get(), &area, GetSysColorBrush(COLOR_BTNFACE));
  const platform::Font font = MakeFont(dpi, weight);
  const platform::Selection selectFont(memory.get(), font.get());
  SetBkMode(memory.get(), TRANSPARENT);
  SetTextColor(memory.get(), GetSysColor(COLOR_BTNTEXT));
  DrawTextW(memory.get(), drawn.text.c_str(), -1, &area, drawn.format);
  return Capture(memory.get(), 0, 0, width, height);
}

// How dark the pixels are, summed: bold strokes put more ink on the same text.
long Ink(const Pixels& pixels) {
  long ink = 0;
  for (std::uint32_t pixel : pixels) ink += 3 * 255 - (pixel & 0xFF) - ((pixel >> 8) & 0xFF) - ((pixel >> 16) & 0xFF);
  return ink;
}

std::size_t DifferentPixels(const Pixels& a, const Pixels& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  std::size_t different = 0;
  for (std::size_t i = 0; i < a.size(); ++i) different += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
  return different;
}

int RealisedWeight(int dpi, int weight) {
  const platform::ScreenDc screen;
  const platform::Font font = MakeFont(dpi, weight);
  const platform::Selection selection(screen.get(), font.get());
  TEXTMETRICW metrics = {};
  GetTextMetricsW(screen.get(), &metrics);
  return metrics.tmWeight;
}

int CALLBACK NoteFamilyFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool TahomaPresent() {
  const platform::ScreenDc screen;
  LOGFONTW wanted = {};
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcscpy(wanted.lfFaceName, L"Tahoma");
  bool found = false;
  EnumFontFamiliesExW(screen.get(), &wanted, NoteFamilyFound, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

// A rectangle of the window's client area as the screen shows it, the window on top and painted anew.
Pixels ShownPixels(HWND window, const RECT& client) {
  POINT corner{client.left, client.top};
  ClientToScreen(window, &corner);
  const platform::ScreenDc screen;
  return Capture(screen.get(), corner.x, corner.y, client.right - client.left, client.bottom - client.top);
}

void BringToTopAndPaint(HWND window) {
  SetForegroundWindow(window);
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == window; }));
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // Painted when a second look finds the same pixels.
  const SIZE size = ClientSize(window);
  const RECT all{0, 0, size.cx, size.cy};
  Pixels before = ShownPixels(window, all);
  WaitFor([&] {
    Pixels now = ShownPixels(window, all);
    const bool same = now == before;
    before = std::move(now);
    return same;
  });
}

// WCAG 2.1's relative luminance of a pixel of a 32-bit DIB.
double Luminance(std::uint32_t pixel) {
  const auto linear = [](std::uint32_t value) {
    const double channel = (value & 0xFF) / 255.0;
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(pixel >> 16) + 0.7152 * linear(pixel >> 8) + 0.0722 * linear(pixel);
}

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// A text's pixels told apart from what lies beneath it, from the pixels alone: the background is what
// most of them show, the ink the pixel that stands out from it most, and a pixel is ink where it lies
// at least half way from the background to the ink.
struct InkMap {
  int width = 0;
  int height = 0;
  double ink = 0;
  double background = 0;
  std::vector<bool> isInk;
};

// How far apart two pixels' colours lie, channel by channel.
int ColourDistance(std::uint32_t a, std::uint32_t b) {
  int distance = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    distance += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  }
  return distance;
}

InkMap InkOf(const Pixels& pixels, int width, int height) {
  InkMap map{width, height, 0, 0, std::vector<bool>(pixels.size())};
  if (pixels.empty()) return map;
  // Each luminance computed once and stored: computed afresh in each comparison, a 32-bit build's
  // x87 registers may keep one side at a higher precision than the other, the order is then no
  // order, and nth_element may run past the end of the range.
  std::vector<double> luminances(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) luminances[i] = Luminance(pixels[i]);
  std::vector<std::size_t> byLuminance(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) byLuminance[i] = i;
  const auto middle = byLuminance.begin() + static_cast<std::ptrdiff_t>(pixels.size() / 2);
  std::nth_element(byLuminance.begin(), middle, byLuminance.end(),
                   [&](std::size_t a, std::size_t b) { return luminances[a] < luminances[b]; });
  const std::uint32_t background = pixels[*middle];
  std::uint32_t ink = background;
  map.background = map.ink = Luminance(background);
  for (const std::uint32_t pixel : pixels) {
    const double luminance = Luminance(pixel);
    if (Contrast(luminance, map.background) > Contrast(map.ink, map.background)) {
      map.ink = luminance;
      ink = pixel;
    }
  }
  // By colour rather than luminance: artwork as light as the ink (a red band behind black text) is no ink.
  const int halfWay = ColourDistance(ink, background) / 2;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    map.isInk[i] = halfWay > 0 && ColourDistance(pixels[i], ink) <= halfWay;
  }
  return map;
}

// The least contrast between a text's ink and the pixels around it (those at least two pixels from
// any ink), and whether those vary as artwork does.
struct Standing {
  double contrast;
  bool overArtwork;
};

Standing StandingOf(const Pixels& pixels, int width, int height) {
  const InkMap map = InkOf(pixels, width, height);
  constexpr int kApart = 2;
  double least = 21;
  double darkest = 1;
  double lightest = 0;
  bool anyInk = false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bool nearInk = false;
      for (int dy = -kApart; dy <= kApart && !nearInk; ++dy) {
        for (int dx = -kApart; dx <= kApart && !nearInk; ++dx) {
          const int nx = x + dx;
          const int ny = y + dy;
          nearInk = nx >= 0 && ny >= 0 && nx < width && ny < height && map.isInk[ny * width + nx];
        }
      }
      anyInk = anyInk || map.isInk[y * width + x];
      if (nearInk) continue;
      const double luminance = Luminance(pixels[y * width + x]);
      least = std::min(least, Contrast(map.ink, luminance));
      darkest = std::min(darkest, luminance);
      lightest = std::max(lightest, luminance);
    }
  }
  if (!anyInk) return {1, false};
  // The button face is one colour; artwork is not.
  return {least, lightest - darkest > 0.01};
}

// Every visible text stands out from what lies beneath it: 4.5 : 1 over the scheme's own colours,
// 3 : 1 over artwork (WCAG 2.1), measured from the pixels the screen shows.
void ExpectTextsStandOut(HWND window, int dpi, const char* scheme) {
  ASSERT_NO_FATAL_FAILURE(BringToTopAndPaint(window));
  const std::vector<DrawnText> texts = VisibleTexts(window, dpi);
  ASSERT_FALSE(texts.empty());
  for (const DrawnText& drawn : texts) {
    SCOPED_TRACE(Narrow(drawn.name));
    RECT around = drawn.ink;
    InflateRect(&around, 3, 3);
    IntersectRect(&around, &around, &drawn.control);
    if (drawn.kind == TextKind::kPushButton) {
      RECT room = TextRoom(drawn, dpi);
      IntersectRect(&around, &around, &room);
    }
    const int width = around.right - around.left;
    const int height = around.bottom - around.top;
    const Standing standing = StandingOf(ShownPixels(window, around), width, height);
    const double least = standing.overArtwork ? 3.0 : 4.5;
    std::printf("contrast %s %d DPI \"%s\": %.2f : 1 over %s\n", scheme, dpi, Narrow(drawn.name).c_str(),
                standing.contrast, standing.overArtwork ? "artwork" : "the scheme's colour");
    EXPECT_GE(standing.contrast, least) << "the text does not stand out from what lies beneath it";
  }
}

// The text drawn alike, black on white, at the control's width but with room all round: what the
// control would show without a clip.
Pixels DrawnUnclipped(const DrawnText& drawn, int dpi, const std::wstring& text, int margin, int* width, int* height) {
  const RECT room = TextRoom(drawn, dpi);
  *width = room.right - room.left + 2 * margin;
  *height = room.bottom - room.top + 2 * margin;
  const platform::ScreenDc screen;
  const platform::MemoryDc memory(CreateCompatibleDC(screen.get()));
  const platform::Bitmap bitmap(CreateCompatibleBitmap(screen.get(), *width, *height));
  const platform::Selection selectBitmap(memory.get(), bitmap.get());
  RECT all{0, 0, *width, *height};
  FillRect(memory.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const platform::Font font = MakeFont(dpi, drawn.bold ? FW_BOLD : FW_NORMAL);
  const platform::Selection selectFont(memory.get(), font.get());
  SetBkMode(memory.get(), TRANSPARENT);
  SetTextColor(memory.get(), RGB(0, 0, 0));
  RECT area{margin, margin, margin + room.right - room.left, margin + room.bottom - room.top};
  UINT format = drawn.format | DT_NOCLIP;
  if (drawn.kind != TextKind::kLabel) format |= DT_HIDEPREFIX | DT_VCENTER;
  DrawTextW(memory.get(), text.c_str(), -1, &area, format);
  return Capture(memory.get(), 0, 0, *width, *height);
}

// Where the ink of some pixel rows starts and ends; none (last < 0) where they hold no ink.
struct InkSpan {
  int first;
  int last;
  int Width() const { return last < 0 ? -1 : last - first; }
};

InkSpan InkSpanOf(const InkMap& map, int top, int bottom) {
  InkSpan span{map.width, -1};
  for (int y = std::max(top, 0); y < std::min(bottom, map.height); ++y) {
    for (int x = 0; x < map.width; ++x) {
      if (!map.isInk[y * map.width + x]) continue;
      span.first = std::min(span.first, x);
      span.last = std::max(span.last, x);
    }
  }
  return span;
}

void ClearInk(InkMap& map, RECT area) {
  const RECT all{0, 0, map.width, map.height};
  IntersectRect(&area, &area, &all);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) map.isInk[y * map.width + x] = false;
  }
}

// A line's anti-aliased ends over artwork may count a pixel more or less as ink than over the white of
// the drawing it is compared with; a glyph cut off loses more.
constexpr int kEdgePixels = 2;

// What the screen shows of each label holds the whole text as the same font draws it without a clip:
// row for row its ink spans as wide, and the text drawn whole has no ink beyond the label.
void ExpectDrawnWhole(HWND window, int dpi) {
  ASSERT_NO_FATAL_FAILURE(BringToTopAndPaint(window));
  const std::vector<DrawnText> texts = VisibleTexts(window, dpi);
  ASSERT_FALSE(texts.empty());
  for (const DrawnText& drawn : texts) {
    // The labels draw their texts; a button's and the check box's the system's controls draw, with
    // their edges and focus rectangles among the ink, and the measure above holds them to their room.
    if (drawn.kind != TextKind::kLabel) continue;
    SCOPED_TRACE(Narrow(drawn.name) + " in " + Describe(drawn.control));
    const RECT room = TextRoom(drawn, dpi);
    const int roomWidth = room.right - room.left;
    const int roomHeight = room.bottom - room.top;
    const int margin = 3 * FontPixels(dpi);
    InkMap shown = InkOf(ShownPixels(window, room), roomWidth, roomHeight);
    int width = 0;
    int height = 0;
    const Pixels unclipped = DrawnUnclipped(drawn, dpi, drawn.text, margin, &width, &height);
    InkMap whole = InkOf(unclipped, width, height);
    // What a control above this one draws over it is neither's: the sign over the rights line's gap.
    for (HWND above : Descendants(window)) {
      if (above == drawn.handle) break;
      RECT over = ClientRectOf(window, above);
      if (!IsWindowVisible(above) || !IntersectRect(&over, &over, &room)) continue;
      OffsetRect(&over, -room.left, -room.top);
      ClearInk(shown, over);
      OffsetRect(&over, margin, margin);
      ClearInk(whole, over);
    }
    // Nothing of the text drawn whole lies outside the label, but for its last line's lowest row of
    // descent, as the measure above allows.
    EXPECT_LT(InkSpanOf(whole, 0, margin).last, 0) << "the text reaches above its label";
    EXPECT_LT(InkSpanOf(whole, margin + roomHeight + kDescentSlack, height).last, 0)
        << "the text reaches below its label";
    const InkSpan wholeText = InkSpanOf(whole, 0, height);
    EXPECT_LE(wholeText.Width(), roomWidth) << "the text is wider than its label";
    // Line by line, the screen shows the ink from the text's first column to its last.
    const int lineHeight = LineHeight(dpi);
    for (int top = 0; top < roomHeight; top += lineHeight) {
      const int wholeSpan = InkSpanOf(whole, margin + top, margin + top + lineHeight).Width();
      const int shownSpan = InkSpanOf(shown, top, top + lineHeight).Width();
      EXPECT_NEAR(shownSpan, wholeSpan, kEdgePixels)
          << "line " << top / lineHeight << ": its ink spans " << shownSpan << " pixels on the screen and " << wholeSpan
          << " drawn without a clip";
    }
  }
}

// The lines of a text's rendering that changed between two of its first parts, by their line number.
std::vector<int> ChangedLines(const DrawnText& drawn, int dpi, std::size_t shorter, std::size_t longer) {
  int width = 0;
  int height = 0;
  // Without the spaces it ends in, which a line drops where it breaks.
  while (shorter > 0 && drawn.text[shorter - 1] == L' ') --shorter;
  const Pixels before = DrawnUnclipped(drawn, dpi, drawn.text.substr(0, shorter), 0, &width, &height);
  const Pixels after = DrawnUnclipped(drawn, dpi, drawn.text.substr(0, longer), 0, &width, &height);
  const int lineHeight = LineHeight(dpi);
  std::vector<int> lines;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (before[y * width + x] == after[y * width + x]) continue;
      const int line = y / lineHeight;
      if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
      break;
    }
  }
  return lines;
}

// The support text's gap of spaces ends its line, as it does at 96 DPI: what follows starts a line.
constexpr wchar_t kBeforeTheGap[] = L"Nenajdete-li uspokojivou pomoc ani tam,";

// What belongs together stays on one line: telephone numbers, web addresses and version numbers; and
// the support text's gap never shows inside a line.
void ExpectLinesKeepWhatBelongsTogether(HWND window, int dpi) {
  const std::wregex together(LR"(\+\d+(?:[ \u00A0]\d+)+|[\w-]+(?:\.[\w-]+)+/\w+|\d+(?:\.\d+)+)");
  for (const DrawnText& drawn : VisibleTexts(window, dpi)) {
    if (drawn.kind != TextKind::kLabel) continue;
    for (std::wsregex_iterator item(drawn.text.begin(), drawn.text.end(), together), end; item != end; ++item) {
      const auto start = static_cast<std::size_t>(item->position());
      const auto length = static_cast<std::size_t>(item->length());
      SCOPED_TRACE(Narrow(drawn.name) + ": " + Narrow(item->str()));
      EXPECT_EQ(ChangedLines(drawn, dpi, start, start + length).size(), 1u) << "split across lines";
    }
    if (drawn.text.rfind(kBeforeTheGap, 0) != 0) continue;
    const std::size_t gap = std::wcslen(kBeforeTheGap);
    const std::size_t lastWord = std::wstring(kBeforeTheGap).rfind(L' ') + 1;
    const std::size_t next = drawn.text.find_first_not_of(L" \r\n", gap);
    ASSERT_NE(next, std::wstring::npos);
    SCOPED_TRACE(Narrow(drawn.name) + ": the gap after " + Narrow(drawn.text.substr(lastWord, gap - lastWord)));
    // The word before the gap ends one line and the word after it starts the next.
    EXPECT_EQ(ChangedLines(drawn, dpi, lastWord, next + 1).size(), 2u) << "the gap shows inside a line";
  }
}

// Each test runs at the screen DPI of its row; Windows keeps the session's, so there only its row runs.
class DrawnTextTest : public InstallerTest, public ::testing::WithParamInterface<DpiCase> {
 protected:
  void SetUp() override {
    if (RunsUnderWine()) {
      dpi_.emplace(GetParam().dpi);
    } else if (GetParam().dpi != SessionDpi()) {
      GTEST_SKIP() << "Windows keeps the session's screen DPI, " << SessionDpi() << ", until the next logon";
    }
    InstallerTest::SetUp();
    RecordProperty("tahoma", TahomaPresent() ? "present" : "missing");
  }

  int dpi() const { return GetParam().dpi; }

  std::optional<ScreenDpiSetting> dpi_;
};

TEST_P(DrawnTextTest, WelcomeWindowTextsAreWholeAndApart) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ExpectWholeAndApart(welcome_.window, dpi());
}

TEST_P(DrawnTextTest, CompletionWindowTextsAreWholeAndApart) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(Agree());
  Click(welcome_.install);
  const HWND completion = WaitForCompletionWindow();
  ASSERT_NE(completion, nullptr);
  ExpectWholeAndApart(completion, dpi());
}

// The heading is bold as realised and as drawn: its pixels on the screen are the bold text's, drawn
// here alike, and where the face draws bold strokes heavier, that text has more ink than the regular.
TEST_P(DrawnTextTest, HeadingIsBold) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  EXPECT_EQ(RealisedWeight(dpi(), FW_BOLD), FW_BOLD);
  const HWND heading = FindControl(welcome_.window, L"Static", kHeading);
  ASSERT_NE(heading, nullptr);
  const std::optional<DrawnText> drawn = TextOfControl(welcome_.window, heading);
  ASSERT_TRUE(drawn);
  // Only what lies on top can be read from the screen.
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == welcome_.window; }));
  RedrawWindow(welcome_.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const RECT onScreen = OuterRect(heading);
  const platform::ScreenDc screen;
  const auto capture = [&] {
    return Capture(screen.get(), onScreen.left, onScreen.top, onScreen.right - onScreen.left,
                   onScreen.bottom - onScreen.top);
  };
  const Pixels bold = DrawnAlike(*drawn, dpi(), FW_BOLD);
  const Pixels regular = DrawnAlike(*drawn, dpi(), FW_NORMAL);
  // The window may still be painting: wait for the bold text a while, then judge what is there.
  WaitFor([&] { return DifferentPixels(capture(), bold) == 0; }, kPatience / 4);
  EXPECT_EQ(DifferentPixels(capture(), bold), 0u) << "the heading is not drawn as the bold text is";
  const bool drawsApart = !TahomaPresent() || !RunsUnderWine() || GetParam().wineTahomaDrawsBoldApart;
  if (drawsApart) {
    EXPECT_GT(Ink(bold), Ink(regular)) << "bold strokes are drawn no heavier than regular ones";
  }
}

TEST_P(DrawnTextTest, WelcomeWindowTextsAreDrawnWhole) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ExpectDrawnWhole(welcome_.window, dpi());
}

TEST_P(DrawnTextTest, CompletionWindowTextsAreDrawnWhole) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(Agree());
  Click(welcome_.install);
  const HWND completion = WaitForCompletionWindow();
  ASSERT_NE(completion, nullptr);
  ExpectDrawnWhole(completion, dpi());
}

TEST_P(DrawnTextTest, LinesKeepWhatBelongsTogether) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ExpectLinesKeepWhatBelongsTogether(welcome_.window, dpi());
  ASSERT_NO_FATAL_FAILURE(Agree());
  Click(welcome_.install);
  const HWND completion = WaitForCompletionWindow();
  ASSERT_NE(completion, nullptr);
  ExpectLinesKeepWhatBelongsTogether(completion, dpi());
}

INSTANTIATE_TEST_SUITE_P(AtEachDpi, DrawnTextTest, ::testing::ValuesIn(kDpiCases),
                         [](const ::testing::TestParamInfo<DpiCase>& row) {
                           return "Dpi" + std::to_string(row.param.dpi);
                         });

struct SchemeCase {
  const SchemeColours* colours;
  int dpi;
};
const SchemeCase kSchemeCases[] = {
    {&kStandardColours, 96},
    {&kStandardColours, 144},
    {&kHighContrastBlack, 96},
    {&kHighContrastBlack, 144},
    {&kHighContrastWhite, 96},
    {&kHighContrastWhite, 144},
    {&kDark, 96},
    {&kDark, 144},
};

// Each test in the colours of its row's scheme, at its DPI (under Wine; Windows keeps both for the session).
class ReadableTextTest : public InstallerTest, public ::testing::WithParamInterface<SchemeCase> {
 protected:
  void SetUp() override {
    if (!RunsUnderWine()) GTEST_SKIP() << "Windows keeps the session's colours and DPI";
    dpi_.emplace(GetParam().dpi);
    scheme_.emplace(*GetParam().colours);
    InstallerTest::SetUp();
  }

  std::optional<ScreenDpiSetting> dpi_;
  std::optional<ColourSchemeSetting> scheme_;
};

TEST_P(ReadableTextTest, EveryTextStandsOutFromWhatLiesBeneathIt) {
  const char* scheme = GetParam().colours->name;
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(Agree());
  ExpectTextsStandOut(welcome_.window, GetParam().dpi, scheme);
  Click(welcome_.install);
  const HWND completion = WaitForCompletionWindow();
  ASSERT_NE(completion, nullptr);
  ExpectTextsStandOut(completion, GetParam().dpi, scheme);
}

INSTANTIATE_TEST_SUITE_P(InEachScheme, ReadableTextTest, ::testing::ValuesIn(kSchemeCases),
                         [](const ::testing::TestParamInfo<SchemeCase>& row) {
                           return std::string(row.param.colours->name) + "Dpi" + std::to_string(row.param.dpi);
                         });

}  // namespace
}  // namespace ui_test
