// The layout of both windows, against the tables they were designed from (in twips), at the usual
// screen DPI and at 144, where every twip count must scale and nothing may stay at its 96 DPI size.
#include <optional>
#include <string>
#include <vector>

#include "tests/support/narrow.h"
#include "tests/ui/installer_test.h"
#include "tests/ui/screen_dpi.h"
#include "welcome_versions.h"

namespace ui_test {
namespace {

constexpr int kTwipsPerInch = 1440;
constexpr SIZE kClientTwips{5850, 3915};

enum class TextMatch { kExact, kPrefix };
enum class Origin { kWindowClient, kFrame };  // Check1 and Label8 are placed inside Frame1
// Where a text above would meet a control, the control moves down, and a label too short for its text
// grows downward; its sides stay. The drawn-text tests show that every text then fits and stays apart.
enum class Fit { kExact, kGivesWayToText };

struct ControlLayout {
  const char* name;
  const wchar_t* className;
  const wchar_t* text;  // controls without text are told apart by their order among equals
  TextMatch match;
  Origin origin;
  int left, top, width, height;  // twips
  Fit fit = Fit::kExact;
};

// Form1, in the order of its table (Label7, the rights line, is placed to suit its setting).
const ControlLayout kWelcomeLayout[] = {
    {"Command1", L"Button", L"&Verze", TextMatch::kExact, Origin::kWindowClient, 1920, 3480, 1215, 375},
    {"Frame1", L"Button", L"", TextMatch::kExact, Origin::kWindowClient, 2040, 1680, 3495, 1695, Fit::kGivesWayToText},
    {"Check1", L"Button", L"  &Souhlasím", TextMatch::kExact, Origin::kFrame, 1080, 960, 1215, 255},
    {"Label8", L"Static", L"©", TextMatch::kExact, Origin::kFrame, 1320, 1305, 195, 255},
    {"Command3", L"Button", L"&Konec", TextMatch::kExact, Origin::kWindowClient, 4560, 3480, 1215, 375},
    {"Command2", L"Button", L"&Nainstalovat", TextMatch::kExact, Origin::kWindowClient, 3240, 3480, 1215, 375},
    {"Picture1", L"Static", L"", TextMatch::kExact, Origin::kWindowClient, 10, 10, 1800, 3915},
    {"Label3", L"Static", L"Tato verze je určena pro:", TextMatch::kExact, Origin::kWindowClient, 1920, 615, 2535, 255},
    // The host releases that the update versions of the table of sets stand for: a version added
    // there must be added to the window too.
    {"Label5", L"Static", kWelcomeVersionLine, TextMatch::kExact, Origin::kWindowClient, 2040, 1200, 3615, 375,
     Fit::kGivesWayToText},
    {"Label2", L"Static", L"Merako 8, Merako 8 SE, Merako 8 LE a Merako 8 Trial", TextMatch::kExact,
     Origin::kWindowClient, 1920, 900, 3720, 495},
    {"Label1", L"Static", L"Vítejte při instalaci české lokalizace do Tolvarin produktu MERAKO 8.", TextMatch::kExact,
     Origin::kWindowClient, 2040, 120, 3615, 495},
};

// Form3, in the order of its table; the three pictures are told apart by that order.
const ControlLayout kCompletionLayout[] = {
    {"Picture2", L"Static", L"", TextMatch::kExact, Origin::kWindowClient, 8, 10, 1830, 3930},
    {"Picture1", L"Static", L"", TextMatch::kExact, Origin::kWindowClient, 8, 10, 1800, 3915},
    {"Command2", L"Button", L"&Dokončit", TextMatch::kExact, Origin::kWindowClient, 4560, 3480, 1215, 375},
    {"Label6", L"Static", L"service and support team", TextMatch::kExact, Origin::kWindowClient, 1920, 3000, 2655, 255},
    {"Label5", L"Static", L"DUNVEL, s.r.o.,", TextMatch::kExact, Origin::kWindowClient, 1920, 2760, 2175, 255},
    {"Label4", L"Static", L"Hodně úspěchů přeje", TextMatch::kExact, Origin::kWindowClient, 1920, 2520, 2895, 255},
    {"Label3", L"Static", L"Nenajdete-li uspokojivou pomoc ani tam,", TextMatch::kPrefix, Origin::kWindowClient, 1920,
     1680, 3735, 495, Fit::kGivesWayToText},
    {"Label2", L"Static", L"V případě potíží hledejte nejprve pomoc na ", TextMatch::kPrefix, Origin::kWindowClient,
     1920, 840, 3855, 615},
    {"Label1", L"Static", L"Instalace češtiny proběhla úspěšně", TextMatch::kExact, Origin::kWindowClient, 1920, 120,
     3735, 615},
    {"Image1", L"Static", L"", TextMatch::kExact, Origin::kWindowClient, 1800, 0, 4065, 3960},
};

// 15 twips a pixel at 96 DPI, 10 at 144.
int Pixels(int twips, int dpi) { return MulDiv(twips, dpi, kTwipsPerInch); }

bool TextFits(const ControlLayout& control, const std::wstring& text) {
  const std::wstring expected = control.text;
  return control.match == TextMatch::kExact ? text == expected : text.compare(0, expected.size(), expected) == 0;
}

// The control of that row: the n-th of its class and text in z-order, where n counts the rows
// above it with the same class and text.
template <size_t N>
HWND FindRow(HWND window, const ControlLayout (&layout)[N], size_t row) {
  size_t equalsAbove = 0;
  for (size_t i = 0; i < row; ++i) {
    if (std::wstring(layout[i].className) == layout[row].className &&
        std::wstring(layout[i].text) == layout[row].text) {
      ++equalsAbove;
    }
  }
  for (HWND control : Descendants(window)) {
    if (ClassOf(control) != layout[row].className || !TextFits(layout[row], TextOf(control))) continue;
    if (equalsAbove-- == 0) return control;
  }
  return nullptr;
}

// The corner of the row in twips from the window's client corner: a row inside the frame is placed
// by the frame's corner.
POINT TwipsCorner(const ControlLayout& control, const ControlLayout* frame) {
  if (control.origin == Origin::kFrame) return {frame->left + control.left, frame->top + control.top};
  return {control.left, control.top};
}

void ExpectFixedDialogFrame(HWND window, int dpi) {
  const LONG_PTR style = StyleOf(window);
  EXPECT_EQ(style & WS_THICKFRAME, 0) << "the window must not be resizable";
  EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  EXPECT_NE(style & WS_SYSMENU, 0) << "the close box comes with the system menu";
  const SIZE client = ClientSize(window);
  EXPECT_EQ(client.cx, Pixels(kClientTwips.cx, dpi));
  EXPECT_EQ(client.cy, Pixels(kClientTwips.cy, dpi));
}

// Every edge is its twips from the client corner in pixels, rather than each size on its own, so
// that controls which meet in twips meet in pixels at any DPI. Where the DPI does not divide the
// twips evenly, a control's size in pixels may then vary by one with its place.
template <size_t N>
void ExpectLayout(HWND window, const ControlLayout (&layout)[N], int dpi, const ControlLayout* frame = nullptr) {
  ExpectFixedDialogFrame(window, dpi);
  POINT client{0, 0};
  ClientToScreen(window, &client);
  int frameShift = 0;  // how far the frame gave way downward; what lies inside it moves with it
  for (size_t row = 0; row < N; ++row) {
    const ControlLayout& control = layout[row];
    SCOPED_TRACE(control.name);
    const HWND found = FindRow(window, layout, row);
    ASSERT_NE(found, nullptr) << "no control of the class " << testing_support::Narrow(control.className)
                              << " with the text \"" << testing_support::Narrow(control.text) << "\"";
    const POINT corner = TwipsCorner(control, frame);
    RECT table{Pixels(corner.x, dpi), Pixels(corner.y, dpi), Pixels(corner.x + control.width, dpi),
               Pixels(corner.y + control.height, dpi)};
    if (control.origin == Origin::kFrame) OffsetRect(&table, 0, frameShift);
    const RECT rect = OuterRect(found);
    EXPECT_EQ(rect.left - client.x, table.left);
    EXPECT_EQ(rect.right - client.x, table.right);
    if (control.fit == Fit::kExact) {
      EXPECT_EQ(rect.top - client.y, table.top);
      EXPECT_EQ(rect.bottom - client.y, table.bottom);
    } else {
      EXPECT_GE(rect.top - client.y, table.top) << "a control gives way downward only";
      EXPECT_GE(rect.bottom - rect.top, table.bottom - table.top) << "a label grows, it never shrinks";
    }
    if (&control == frame) frameShift = rect.top - client.y - table.top;
  }
}

// Each test runs at the screen DPI of its parameter. Under Wine the installer takes the DPI the
// test sets as it starts; Windows keeps the DPI of the session, so there only its own DPI runs.
class LayoutTest : public InstallerTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    if (RunsUnderWine()) {
      dpi_.emplace(GetParam());
    } else if (GetParam() != SessionDpi()) {
      GTEST_SKIP() << "Windows keeps the session's screen DPI, " << SessionDpi() << ", until the next logon";
    }
    InstallerTest::SetUp();
  }

  std::optional<ScreenDpiSetting> dpi_;
};

// Both windows are found by their titles, so the titles are checked on the way.
TEST_P(LayoutTest, WelcomeWindowMatchesItsTable) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  constexpr size_t kFrame1Row = 1;
  ExpectLayout(welcome_.window, kWelcomeLayout, GetParam(), &kWelcomeLayout[kFrame1Row]);
}

TEST_P(LayoutTest, CompletionWindowMatchesItsTable) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(Agree());
  Click(welcome_.install);
  const HWND completion = WaitForCompletionWindow();
  ASSERT_NE(completion, nullptr);
  ExpectLayout(completion, kCompletionLayout, GetParam());
}

INSTANTIATE_TEST_SUITE_P(AtEachDpi, LayoutTest, ::testing::Values(96, 144),
                         [](const ::testing::TestParamInfo<int>& row) { return "Dpi" + std::to_string(row.param); });

}  // namespace
}  // namespace ui_test
