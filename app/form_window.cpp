#include "app/form_window.h"

#include <algorithm>
#include <optional>

#include "app/bitmaps.h"
#include "app/colour_scheme_win.h"
#include "app/error_boundary.h"
#include "app/label_text.h"
#include "app/resources/resource_ids.h"
#include "app/screen_win.h"
#include "app/twips.h"
#include "platform/run_error_win.h"
#include "platform/timing_marks.h"

namespace app {
namespace {

// Never change it: a later start of any version finds the running installer's window by it.
constexpr wchar_t kFormClassName[] = L"CestinaInstallerForm";
// Fixed single border, title bar, system menu and close box; no minimise or maximise button.
// No WS_CLIPCHILDREN: the transparent labels draw their text over the background the form paints.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kFormExStyle = WS_EX_WINDOWEDGE;

HICON ProgramIcon(HINSTANCE instance, int sizeMetric) {
  const int size = GetSystemMetrics(sizeMetric);
  // Shared: the system frees it with the module, so no one has to destroy it.
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON, size, size, LR_SHARED));
}

bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// What registers the class or makes a window, or the system's refusal as the run-time error that the
// error handler reports. The call starts from no error, so that a refusal without a reason (a window
// hook's) is not taken for an older failure's: it counts as the usual cause, the session's window
// resources running out.
template <typename Make>
auto MadeOrThrown(Make make) {
  SetLastError(ERROR_SUCCESS);
  const auto made = make();
  if (!made) {
    const DWORD reason = GetLastError();
    throw platform::RunErrorFromWin32(reason != ERROR_SUCCESS ? reason : ERROR_NOT_ENOUGH_MEMORY);
  }
  return made;
}

int WidthOf(const RECT& rect) { return rect.right - rect.left; }
int HeightOf(const RECT& rect) { return rect.bottom - rect.top; }

bool TakesFocus(ControlKind kind) { return kind == ControlKind::kPushButton || kind == ControlKind::kCheckBox; }

bool Nested(const RECT& a, const RECT& b) { return Contains(a, b) || Contains(b, a); }

bool ShareColumn(const RECT& a, const RECT& b) { return a.left < b.right && b.left < a.right; }

// The descent of a label's last line may reach one pixel row below the label without losing ink.
constexpr int kDescentSlack = 1;

bool IsCentred(const ControlRow& row) { return (row.traits & traits::kCentred) != 0; }

// What a label carries and shows of that text.
std::wstring LaidOut(const ControlRow& row, const std::wstring& text) {
  return LaidOutText(text, (row.traits & traits::kGapEndsLine) != 0);
}

bool DrawsItsText(const ControlRow& row) {
  return row.kind == ControlKind::kLabel && row.font != FontRole::kCopyrightSign;
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, &text[0], static_cast<int>(text.size()))));
  return text;
}

std::optional<Colour> DesignedColour(const ControlRow& row) {
  if (row.textColour == kButtonTextColour) return std::nullopt;
  return row.textColour;
}

}  // namespace

HWND FindShownFormOfAnotherInstaller() {
  for (HWND form = nullptr; (form = FindWindowExW(nullptr, form, kFormClassName, nullptr)) != nullptr;) {
    DWORD process = 0;
    GetWindowThreadProcessId(form, &process);
    if (process != GetCurrentProcessId() && IsWindowVisible(form)) return form;
  }
  return nullptr;
}

FormClass::FormClass(HINSTANCE instance, platform::Services& services, SessionEnd& sessionEnd)
    : class_(Register(instance)), services_(services), sessionEnd_(sessionEnd) {}

platform::WindowClass FormClass::Register(HINSTANCE instance) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = FormWindow::WindowProcedure;
  windowClass.hInstance = instance;
  // Every form shows these in its title bar, the task bar and Alt+Tab: no window sets its own.
  windowClass.hIcon = ProgramIcon(instance, SM_CXICON);
  windowClass.hIconSm = ProgramIcon(instance, SM_CXSMICON);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kFormClassName;
  return platform::WindowClass(instance, MadeOrThrown([&] { return RegisterClassExW(&windowClass); }));
}

bool FormClass::IsForm(HWND window) const {
  return window != nullptr && GetClassLongPtrW(window, GCW_ATOM) == class_.atom();
}

FormWindow::FormWindow(const FormClass& formClass, const FormLayout& layout, FormEvents& events)
    : instance_(formClass.instance()),
      services_(formClass.services()),
      sessionEnd_(formClass.sessionEnd()),
      events_(events) {
  // Created at its size for the DPI that a window of this process gets; sized again only where the
  // window turns out to have another.
  const int expectedDpi = ProcessDpi();
  const SIZE outer = OuterSizeFor(layout, expectedDpi);
  // The window procedure takes the handle as the window is made.
  MadeOrThrown([&] {
    return CreateWindowExW(kFormExStyle, formClass.name(), layout.title.c_str(), kFormStyle, CW_USEDEFAULT,
                           CW_USEDEFAULT, outer.cx, outer.cy, nullptr, nullptr, instance_, this);
  });
  dpi_ = WindowDpi(handle());
  if (dpi_ != expectedDpi) {
    const SIZE resized = OuterSizeFor(layout, dpi_);
    SetWindowPos(handle(), nullptr, 0, 0, resized.cx, resized.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  platform::TimingMark("form created");
  regular_ = CreateFontAt(kTahoma, dpi_);
  bold_ = CreateFontAt(kTahomaBold, dpi_);
  sign_ = CreateCopyrightSign(dpi_);
  platform::TimingMark("fonts made");
  CreateControls(layout.controls);
}

SIZE FormWindow::OuterSizeFor(const FormLayout& layout, int dpi) {
  RECT outer = {0, 0, TwipsToPixels(layout.clientWidth, dpi), TwipsToPixels(layout.clientHeight, dpi)};
  AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
  return {WidthOf(outer), HeightOf(outer)};
}

void FormWindow::CreateControls(const std::vector<ControlRow>& rows) {
  for (const ControlRow& row : rows) {
    // A label carries the text it shows, with its lines' breaks as they are laid out.
    ControlRow laidOut = row;
    laidOut.text = LaidOut(row, row.text);
    controls_.push_back({laidOut, PixelsOf(row, rows), nullptr});
  }
  FitLabelsToTheirTexts();
  bitmaps_.resize(controls_.size());
  placedLines_.resize(controls_.size());
  for (std::size_t index = 0; index < controls_.size(); ++index) LoadArtwork(index);
  platform::TimingMark("artwork loaded");
  // In table order: each new child goes below those already there, so earlier rows lie above.
  for (std::size_t index = 0; index < controls_.size(); ++index) {
    Control& control = controls_[index];
    control.handle = CreateControl(control);
    if (DrawsItsText(control.row)) DrawTextYourself(control.handle);
    const HFONT font = FontFor(control.row.font);
    if (font != nullptr) SendMessageW(control.handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  std::vector<const Control*> focusable;
  for (const Control& control : controls_) {
    if (TakesFocus(control.row.kind)) focusable.push_back(&control);
  }
  std::stable_sort(focusable.begin(), focusable.end(),
                   [](const Control* a, const Control* b) { return a->row.tabIndex < b->row.tabIndex; });
  for (const Control* control : focusable) tabOrder_.push_back(control->handle);
  platform::TimingMark("controls made");
}

RECT FormWindow::PixelsOf(const ControlRow& row, const std::vector<ControlRow>& rows) const {
  int left = row.place.left;
  int top = row.place.top;
  if (row.parent != kOnForm) {
    // A control inside a frame is a sibling of the frame on the form, placed by the frame's corner.
    const auto frame =
        std::find_if(rows.begin(), rows.end(), [&](const ControlRow& candidate) { return candidate.id == row.parent; });
    left += frame->place.left;
    top += frame->place.top;
  }
  // Both edges from twips, so that controls which meet in twips meet in pixels too.
  return {TwipsToPixels(left, dpi_), TwipsToPixels(top, dpi_), TwipsToPixels(left + row.place.width, dpi_),
          TwipsToPixels(top + row.place.height, dpi_)};
}

int FormWindow::TextHeight(const Control& control) const {
  const ControlRow& row = control.row;
  if (row.kind != ControlKind::kLabel || row.font == FontRole::kCopyrightSign || row.text.empty()) return 0;
  const platform::ScreenDc screen;
  const platform::Selection font(screen.get(), FontFor(row.font));
  const auto lines =
      static_cast<int>(LabelLines(screen.get(), row.text, WidthOf(control.pixels), IsCentred(row)).size());
  return lines * LineHeight(screen.get());
}

// The table's places hold wherever their texts fit. Where a label is too short for its text in the
// face and size it is drawn in, it grows downward; whatever lies below a text in the same column and
// would meet it moves down by as much as it must, with what lies inside it. Nothing else moves, and
// the order of the controls stays.
void FormWindow::FitLabelsToTheirTexts() {
  std::vector<RECT> designed;
  std::vector<int> textHeights;
  for (Control& control : controls_) {
    designed.push_back(control.pixels);
    const int textHeight = TextHeight(control);
    textHeights.push_back(textHeight);
    if (textHeight > HeightOf(control.pixels) + kDescentSlack) control.pixels.bottom = control.pixels.top + textHeight;
  }
  // What a control now covers that may push another down: a label's text (it draws nothing below
  // it), or a control that was moved itself; the table's own overlaps of other controls stay.
  const auto lowestRow = [&](std::size_t above, std::size_t below) {
    const RECT& pixels = controls_[above].pixels;
    if (controls_[above].row.kind == ControlKind::kLabel) return pixels.top + textHeights[above];
    const bool moved = pixels.top != designed[above].top;
    return moved && designed[above].bottom <= designed[below].top ? pixels.bottom : 0;
  };
  std::vector<std::size_t> topDown(controls_.size());
  for (std::size_t index = 0; index < topDown.size(); ++index) topDown[index] = index;
  std::stable_sort(topDown.begin(), topDown.end(),
                   [&](std::size_t a, std::size_t b) { return designed[a].top < designed[b].top; });
  for (const std::size_t above : topDown) {
    for (const std::size_t below : topDown) {
      // Controls laid inside one another (frame contents, labels over an image, the sign over the rights
      // line) are meant to share their pixels.
      if (designed[below].top <= designed[above].top || Nested(designed[above], designed[below])) continue;
      if (!ShareColumn(controls_[above].pixels, controls_[below].pixels)) continue;
      const int overlap = lowestRow(above, below) - controls_[below].pixels.top;
      if (overlap > 0) MoveDownWithContents(below, overlap);
    }
  }
}

void FormWindow::MoveDownWithContents(std::size_t index, int pixels) {
  const int id = controls_[index].row.id;
  for (Control& control : controls_) {
    if (&control == &controls_[index] || control.row.parent == id) OffsetRect(&control.pixels, 0, pixels);
  }
}

DWORD FormWindow::StyleOf(const Control& control) const {
  const ControlRow& row = control.row;
  DWORD style = WS_CHILD;
  if (!(row.traits & traits::kStartsHidden)) style |= WS_VISIBLE;
  if (row.traits & traits::kStartsDisabled) style |= WS_DISABLED;
  // A transparent label on the form's own background draws its text over whatever lies beneath,
  // other labels included; every other control keeps off the controls above it.
  const bool drawsOverSiblings =
      row.kind == ControlKind::kLabel && !(row.traits & traits::kOpaque) && ImageBeneath(control) == nullptr;
  if (!drawsOverSiblings) style |= WS_CLIPSIBLINGS;
  switch (row.kind) {
    case ControlKind::kPushButton:
      return style | WS_TABSTOP | BS_PUSHBUTTON;
    case ControlKind::kCheckBox:
      return style | WS_TABSTOP | BS_AUTOCHECKBOX;
    case ControlKind::kFrame:
      return style | BS_GROUPBOX;
    case ControlKind::kLabel:
      if (row.font == FontRole::kCopyrightSign) return style | SS_OWNERDRAW;
      return style | SS_NOPREFIX | ((row.traits & traits::kCentred) ? SS_CENTER : SS_LEFT);
    case ControlKind::kPictureBox:
      return style | SS_OWNERDRAW | WS_BORDER;
    case ControlKind::kImage:
      return style | SS_OWNERDRAW;
  }
  return style;
}

HWND FormWindow::CreateControl(const Control& control) const {
  const bool isButton = control.row.kind == ControlKind::kPushButton || control.row.kind == ControlKind::kCheckBox ||
                        control.row.kind == ControlKind::kFrame;
  return MadeOrThrown([&] {
    return CreateWindowExW(0, isButton ? L"BUTTON" : L"STATIC", control.row.text.c_str(), StyleOf(control),
                           control.pixels.left, control.pixels.top, WidthOf(control.pixels), HeightOf(control.pixels),
                           handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.row.id)), instance_, nullptr);
  });
}

void FormWindow::LoadArtwork(std::size_t index) {
  const Control& control = controls_[index];
  if (control.row.bitmapId == kNoBitmap) return;
  platform::Bitmap loaded(static_cast<HBITMAP>(
      LoadImageW(instance_, MAKEINTRESOURCEW(control.row.bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  if (!loaded || control.row.kind != ControlKind::kImage) {
    bitmaps_[index] = std::move(loaded);
    return;
  }
  // Stretched once: the image draws it, and the labels over it fill themselves from the same pixels.
  bitmaps_[index] = StretchedCopy(loaded.get(), WidthOf(control.pixels), HeightOf(control.pixels));
  artwork_ = LuminancesOfBitmap(loaded.get());
  imageBrush_ = platform::Brush(CreatePatternBrush(bitmaps_[index].get()));
}

HFONT FormWindow::FontFor(FontRole role) const {
  switch (role) {
    case FontRole::kNone:
      return nullptr;
    case FontRole::kRegular:
      return regular_.get();
    case FontRole::kBold:
      return bold_.get();
    case FontRole::kCopyrightSign:
      return sign_.font.get();
  }
  return nullptr;
}

const FormWindow::Control* FormWindow::Find(HWND control) const {
  for (const Control& candidate : controls_) {
    if (candidate.handle == control) return &candidate;
  }
  return nullptr;
}

const FormWindow::Control* FormWindow::Find(int id) const {
  for (const Control& candidate : controls_) {
    if (candidate.row.id == id) return &candidate;
  }
  return nullptr;
}

const FormWindow::Control& FormWindow::Get(int id) const { return *Find(id); }

bool FormWindow::IsTabStop(HWND control) const {
  return control != nullptr && std::find(tabOrder_.begin(), tabOrder_.end(), control) != tabOrder_.end();
}

const FormWindow::Control* FormWindow::ImageBeneath(const Control& label) const {
  const auto below = controls_.begin() + (&label - controls_.data()) + 1;
  const auto image = std::find_if(below, controls_.end(), [&](const Control& candidate) {
    return candidate.row.kind == ControlKind::kImage && Contains(candidate.pixels, label.pixels);
  });
  return image == controls_.end() ? nullptr : &*image;
}

RECT FormWindow::OuterRect() const {
  RECT outer;
  GetWindowRect(handle(), &outer);
  return outer;
}

float FormWindow::Left() const { return PixelsToTwips(OuterRect().left, dpi_); }

float FormWindow::Top() const { return PixelsToTwips(OuterRect().top, dpi_); }

float FormWindow::Width() const { return PixelsToTwips(WidthOf(OuterRect()), dpi_); }

float FormWindow::Height() const { return PixelsToTwips(HeightOf(OuterRect()), dpi_); }

void FormWindow::SetPosition(float leftTwips, float topTwips) {
  SetWindowPos(handle(), nullptr, PositionToPixels(leftTwips, dpi_), PositionToPixels(topTwips, dpi_), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::Show() {
  ShowWindow(handle(), SW_SHOW);
  platform::TimingMark("form shown");
  UpdateWindow(handle());
  platform::TimingMark("form painted");
}

void FormWindow::Hide() { ShowWindow(handle(), SW_HIDE); }

void FormWindow::Focus(int controlId) { SetFocus(Get(controlId).handle); }

void FormWindow::SetEnabled(int controlId, bool enabled) { EnableWindow(Get(controlId).handle, enabled); }

void FormWindow::SetVisible(int controlId, bool visible) {
  ShowWindow(Get(controlId).handle, visible ? SW_SHOWNA : SW_HIDE);
}

void FormWindow::SetText(int controlId, const std::wstring& text) {
  const Control& control = Get(controlId);
  SetWindowTextW(control.handle, LaidOut(control.row, text).c_str());
  // A transparent label does not wipe its old text: the form repaints what lies beneath it first.
  RedrawWindow(handle(), &control.pixels, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void FormWindow::CentreTextUnder(int labelId, std::size_t first, std::size_t count, int anchorId) {
  const auto label = std::find_if(controls_.begin(), controls_.end(),
                                  [&](const Control& candidate) { return candidate.row.id == labelId; });
  const RECT anchor = Get(anchorId).pixels;
  const std::wstring& text = label->row.text;
  const platform::ScreenDc screen;
  const platform::Selection font(screen.get(), FontFor(label->row.font));
  // As the label draws it: where the range starts and where the text after it starts, from the right.
  const int width = DrawnExtentOf(screen.get(), text).Width();
  const int rangeLeft = DrawnExtentOf(screen.get(), text.substr(0, first)).Width();
  const int rangeRight = width - DrawnExtentOf(screen.get(), text.substr(first + count)).Width();
  const int textLeft = label->pixels.left + (WidthOf(label->pixels) - width) / 2;
  const int rangeCentre = textLeft + (rangeLeft + rangeRight) / 2;
  OffsetRect(&label->pixels, (anchor.left + anchor.right) / 2 - rangeCentre, 0);
  SetWindowPos(label->handle, nullptr, label->pixels.left, label->pixels.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool FormWindow::IsChecked(int controlId) const {
  return SendMessageW(Get(controlId).handle, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

LRESULT CALLBACK FormWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<FormWindow*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = platform::Window(window);
  }
  auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    // The system is destroying the window now; the owner only lets go of it.
    static_cast<void>(self->window_.Release());
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // Nothing that a step throws may unwind into the system's code that called this procedure.
  LRESULT result = 0;
  app::RunGuarded(self->services_, [&] { result = self->HandleMessage(message, wParam, lParam); });
  return result;
}

LRESULT FormWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const Control* control = Find(reinterpret_cast<HWND>(lParam));
      // Enter and Escape reach here as IDOK and IDCANCEL from no control: the form has no default button.
      if (control != nullptr && HIWORD(wParam) == BN_CLICKED && TakesFocus(control->row.kind)) {
        events_.OnClick(control->row.id);
      }
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      const Control* control = Find(reinterpret_cast<HWND>(lParam));
      if (control == nullptr || control->row.kind != ControlKind::kLabel) break;
      return reinterpret_cast<LRESULT>(LabelBackground(reinterpret_cast<HDC>(wParam), *control));
    }
    case WM_DRAWITEM:
      Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    // The user chose other colours or turned high contrast on or off while the window is open: every
    // paint reads the scheme, so the window paints itself anew.
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
      RedrawWindow(handle(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | RDW_UPDATENOW);
      break;
    case WM_CLOSE:
      events_.OnCloseRequest();
      return 0;
    // Every top-level window of the program hears of the end of the session, shown or hidden, and a
    // form disabled by a message box too: whichever hears first answers for the run.
    case WM_QUERYENDSESSION:
      return sessionEnd_.MayEnd() ? TRUE : FALSE;
    case WM_ENDSESSION:
      if (wParam) sessionEnd_.Ending();
      return 0;
    case WM_ACTIVATE:
      // As a dialog does: the focus leaves with the form (a message box, another program) and comes back to the
      // same control, instead of to the form itself.
      if (LOWORD(wParam) == WA_INACTIVE) {
        RememberFocus();
      } else {
        RestoreFocus();
      }
      return 0;
    case WM_NEXTDLGCTL:
      MoveFocus(wParam, lParam);
      return 0;
    case WM_UPDATEUISTATE: {
      // Access-key underlines coming or going make the labels repaint themselves. A transparent label would draw
      // its text over the old text, so the form repaints what lies beneath them first.
      const LRESULT result = DefWindowProcW(handle(), message, wParam, lParam);
      RedrawWindow(handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      return result;
    }
    default:
      break;
  }
  return DefWindowProcW(handle(), message, wParam, lParam);
}

bool FormWindow::ShowsArtwork(const ColourScheme& scheme) const { return ShowsArtworkBehindTexts(scheme, artwork_); }

HBRUSH FormWindow::LabelBackground(HDC dc, const Control& label) const {
  const ColourScheme scheme = ReadColourScheme();
  const Control* image = ImageBeneath(label);
  const bool overArtwork = image != nullptr && ShowsArtwork(scheme);
  SetTextColor(dc, TextColour(scheme, DesignedColour(label.row), overArtwork));
  if (label.row.traits & traits::kOpaque) {
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return GetSysColorBrush(COLOR_BTNFACE);
  }
  SetBkMode(dc, TRANSPARENT);
  if (overArtwork) {
    // The label fills itself with the part of the image beneath it, aligned to the image's corner: it shows no
    // grey box, does not depend on the order in which siblings paint, and a new text replaces the old one.
    SetBrushOrgEx(dc, image->pixels.left - label.pixels.left, image->pixels.top - label.pixels.top, nullptr);
    return imageBrush_.get();
  }
  // Where the scheme leaves the image out, the image draws the button face, and so does the label.
  if (image != nullptr) return GetSysColorBrush(COLOR_BTNFACE);
  return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

// Where a face draws a line wider than it measures (Wine's Tahoma at 11 pixels), a static control
// would clip its end; a label draws its lines itself, laid out by the width they are drawn.
void FormWindow::DrawTextYourself(HWND label) {
  const LONG_PTR staticProcedure =
      SetWindowLongPtrW(label, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FormWindow::LabelProcedure));
  SetWindowLongPtrW(label, GWLP_USERDATA, staticProcedure);
}

LRESULT CALLBACK FormWindow::LabelProcedure(HWND label, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto staticProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(label, GWLP_USERDATA));
  auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(GetParent(label), GWLP_USERDATA));
  if (message != WM_PAINT || self == nullptr) return CallWindowProcW(staticProcedure, label, message, wParam, lParam);
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(label, &paint);
  app::RunGuarded(self->services_, [&] { self->PaintLabel(label, dc); });
  EndPaint(label, &paint);
  return 0;
}

void FormWindow::PaintLabel(HWND label, HDC dc) const {
  const Control* control = Find(label);
  if (control == nullptr) return;
  RECT area;
  GetClientRect(label, &area);
  // As the static control does: the form chooses the colours and the background.
  const auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label)));
  if (brush != nullptr) FillRect(dc, &area, brush);
  const platform::Selection font(dc, FontFor(control->row.font));
  placedLines_[static_cast<std::size_t>(control - controls_.data())].Draw(dc, WindowText(label), area,
                                                                          IsCentred(control->row));
}

void FormWindow::Draw(const DRAWITEMSTRUCT& item) const {
  const Control* control = Find(item.hwndItem);
  if (control == nullptr) return;
  switch (control->row.kind) {
    case ControlKind::kPictureBox:
      DrawPicture(*control, item);
      break;
    case ControlKind::kImage:
      DrawImage(*control, item);
      break;
    case ControlKind::kLabel:
      DrawCopyrightSign(item);
      break;
    default:
      break;
  }
}

void FormWindow::DrawPicture(const Control& control, const DRAWITEMSTRUCT& item) const {
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_WINDOW));
  const HBITMAP bitmap = bitmaps_[static_cast<std::size_t>(&control - controls_.data())].get();
  if (bitmap == nullptr) return;
  const SIZE size = BitmapSize(bitmap);
  DrawBitmap(item.hDC, bitmap, ArtworkPixels(size.cx, dpi_), ArtworkPixels(size.cy, dpi_));
}

void FormWindow::DrawImage(const Control& control, const DRAWITEMSTRUCT& item) const {
  if (!ShowsArtwork(ReadColourScheme())) {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  const HBITMAP bitmap = bitmaps_[static_cast<std::size_t>(&control - controls_.data())].get();
  if (bitmap == nullptr) return;
  DrawBitmap(item.hDC, bitmap, WidthOf(item.rcItem), HeightOf(item.rcItem));
}

void FormWindow::DrawCopyrightSign(const DRAWITEMSTRUCT& item) const {
  // An opaque label: the button face first, then the sign, centred, as the rights line is moved to
  // centre its gap under this label.
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(COLOR_BTNTEXT));
  const platform::Selection selection(item.hDC, sign_.font.get());
  RECT area = item.rcItem;
  DrawTextW(item.hDC, sign_.glyph.c_str(), static_cast<int>(sign_.glyph.size()), &area,
            DT_CENTER | DT_TOP | DT_NOPREFIX);
}

void FormWindow::MoveFocus(WPARAM target, LPARAM targetIsWindow) {
  if (LOWORD(targetIsWindow) == 0) {
    FocusNextTabStop(target != 0);
    return;
  }
  // The dialog manager names a control for an access key or an arrow key; only buttons and check boxes take it.
  const HWND control = reinterpret_cast<HWND>(target);
  if (IsTabStop(control)) SetFocus(control);
}

void FormWindow::FocusNextTabStop(bool backwards) {
  const auto count = static_cast<std::ptrdiff_t>(tabOrder_.size());
  if (count == 0) return;
  const auto current = std::find(tabOrder_.begin(), tabOrder_.end(), GetFocus());
  std::ptrdiff_t position = current == tabOrder_.end() ? (backwards ? 0 : -1) : current - tabOrder_.begin();
  for (std::ptrdiff_t step = 0; step < count; ++step) {
    position = (position + (backwards ? count - 1 : 1)) % count;
    const HWND candidate = tabOrder_[static_cast<std::size_t>(position)];
    if (IsWindowVisible(candidate) && IsWindowEnabled(candidate)) {
      SetFocus(candidate);
      return;
    }
  }
}

void FormWindow::RememberFocus() {
  const HWND focus = GetFocus();
  if (IsTabStop(focus)) focusWhileInactive_ = focus;
}

void FormWindow::RestoreFocus() {
  const HWND saved = focusWhileInactive_;
  if (IsTabStop(saved) && IsWindowVisible(saved) && IsWindowEnabled(saved)) {
    SetFocus(saved);
    return;
  }
  FocusNextTabStop(false);
}

}  // namespace app
