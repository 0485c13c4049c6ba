// What both windows draw: every visible text measured with its own font, as the control lays it out
// (DrawText with DT_CALCRECT), must fit its control and stay apart from every other text, at the
// usual DPIs and whatever face the font mapper gives for Tahoma. A font handle means nothing in
// another process, so each text is measured here with a font made exactly as the installer makes
// it; in the same prefix the mapper realises it alike.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/handles_win.h"
#include "tests/support/narrow.h"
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
  DrawnText drawn{text.substr(0, 24), TextKind::kLabel, ClientRectOf(window, control), 0, text == kHeading, text, {}};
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

INSTANTIATE_TEST_SUITE_P(AtEachDpi, DrawnTextTest, ::testing::ValuesIn(kDpiCases),
                         [](const ::testing::TestParamInfo<DpiCase>& row) {
                           return "Dpi" + std::to_string(row.param.dpi);
                         });

}  // namespace
}  // namespace ui_test
