#include "tests/drive/message_box.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/handles_win.h"
#include "tests/drive/windows.h"

namespace ui_test {
namespace {

constexpr int kTextControlId = 0xFFFF;
constexpr int kLastStandardButtonId = IDCONTINUE;

// An image of 32-bit pixels, top-down, as both the screen capture and the references are made.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> data;
};

// A memory DC with a top-down 32-bit DIB selected into it; the pixels stay readable through bits.
class Canvas {
 public:
  Canvas(HDC compatibleWith, int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = platform::MemoryDc(CreateCompatibleDC(compatibleWith));
    bitmap_ = platform::Bitmap(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    previous_ = SelectObject(dc_.get(), bitmap_.get());
  }
  ~Canvas() { SelectObject(dc_.get(), previous_); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_.get(); }
  Pixels Read() const {
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits_);
    return {width_, height_, std::vector<std::uint32_t>(first, first + width_ * height_)};
  }

 private:
  int width_, height_;
  platform::MemoryDc dc_;
  platform::Bitmap bitmap_;
  void* bits_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

RECT ScreenRectOfClient(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

Pixels CaptureScreen(const RECT& area) {
  platform::ScreenDc screen;
  Canvas canvas(screen.get(), area.right - area.left, area.bottom - area.top);
  BitBlt(canvas.dc(), 0, 0, area.right - area.left, area.bottom - area.top, screen.get(), area.left, area.top, SRCCOPY);
  return canvas.Read();
}

// A system icon drawn by this process as a static icon control draws it: stretched to the
// control's size over its background.
Pixels DrawReference(LPCWSTR iconId, const Pixels& like) {
  platform::ScreenDc screen;
  Canvas canvas(screen.get(), like.width, like.height);
  const std::uint32_t background = like.data.front();  // a corner: both icons leave it transparent
  const HBRUSH brush = CreateSolidBrush(RGB((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF));
  const RECT all{0, 0, like.width, like.height};
  FillRect(canvas.dc(), &all, brush);
  DeleteObject(brush);
  DrawIconEx(canvas.dc(), 0, 0, LoadIconW(nullptr, iconId), like.width, like.height, 0, nullptr, DI_NORMAL);
  return canvas.Read();
}

double MismatchShare(const Pixels& a, const Pixels& b) {
  constexpr int kTolerance = 40;  // per channel: room for anti-aliasing, not for another icon
  int differing = 0;
  for (size_t i = 0; i < a.data.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      const int delta = static_cast<int>((a.data[i] >> shift) & 0xFF) - static_cast<int>((b.data[i] >> shift) & 0xFF);
      if (std::abs(delta) > kTolerance) {
        ++differing;
        break;
      }
    }
  }
  return a.data.empty() ? 1.0 : static_cast<double>(differing) / static_cast<double>(a.data.size());
}

// Icon handles mean nothing across processes, so the icon is told by what the control shows on
// the screen, compared with the system icons as this process draws them.
BoxIcon RecogniseShownIcon(HWND iconControl) {
  struct Candidate {
    BoxIcon icon;
    LPCWSTR id;
  };
  constexpr double kMostMismatch = 0.05;
  const Pixels shown = CaptureScreen(ScreenRectOfClient(iconControl));
  if (shown.data.empty()) return BoxIcon::kUnknown;
  for (const Candidate& candidate :
       {Candidate{BoxIcon::kInformation, IDI_INFORMATION}, Candidate{BoxIcon::kStop, IDI_HAND}}) {
    if (MismatchShare(shown, DrawReference(candidate.id, shown)) <= kMostMismatch) return candidate.icon;
  }
  return BoxIcon::kUnknown;
}

HWND IconControl(HWND box) {
  for (HWND control : Descendants(box)) {
    if (ClassOf(control) == L"Static" && (StyleOf(control) & SS_TYPEMASK) == SS_ICON) return control;
  }
  return nullptr;
}

BoxIcon IconOf(HWND box) {
  const HWND control = IconControl(box);
  if (control == nullptr || SendBounded(control, STM_GETICON) == 0) return BoxIcon::kNone;
  // The box may not have painted yet when it is first found.
  return WaitFor([&] {
           const BoxIcon icon = RecogniseShownIcon(control);
           return icon == BoxIcon::kUnknown ? std::optional<BoxIcon>() : std::optional<BoxIcon>(icon);
         })
      .value_or(BoxIcon::kUnknown);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, BoxIcon icon) {
  static constexpr std::array<const char*, 4> kNames{"no icon", "information icon", "stop icon", "unknown icon"};
  return out << kNames[static_cast<size_t>(icon)];
}

bool IsMessageBox(HWND window) { return ClassOf(window) == L"#32770"; }

std::wstring MessageTextOf(HWND box) { return TextOf(GetDlgItem(box, kTextControlId)); }

MessageBoxView ReadMessageBox(HWND box) {
  MessageBoxView view;
  view.caption = TextOf(box);
  view.text = MessageTextOf(box);
  for (int id = IDOK; id <= kLastStandardButtonId; ++id) {
    const HWND button = GetDlgItem(box, id);
    if (button == nullptr) continue;
    view.buttons.push_back(id);
    if ((StyleOf(button) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) view.defaultButton = id;
  }
  view.icon = IconOf(box);
  return view;
}

void Answer(HWND box, int buttonId) { Click(GetDlgItem(box, buttonId)); }

}  // namespace ui_test
