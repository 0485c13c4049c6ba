#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "app/colour_scheme.h"
#include "app/fonts.h"
#include "app/label_lines_win.h"
#include "app/layout.h"
#include "app/session_end.h"
#include "platform/handles_win.h"
#include "platform/services.h"

namespace app {

// What a form does when the user clicks one of its buttons or asks to close it.
class FormEvents {
 public:
  virtual void OnClick(int controlId) = 0;
  // The close box, Close in the system menu, Alt+F4. The window stays unless the handler ends the program.
  virtual void OnCloseRequest() = 0;

 protected:
  ~FormEvents() = default;
};

// The window class that both forms share, the services that report what their steps fail to handle,
// and the run's answer to the end of the session, which every form gives alike.
class FormClass {
 public:
  FormClass(HINSTANCE instance, platform::Services& services, SessionEnd& sessionEnd);
  HINSTANCE instance() const { return class_.instance(); }
  LPCWSTR name() const { return class_.name(); }
  platform::Services& services() const { return services_; }
  SessionEnd& sessionEnd() const { return sessionEnd_; }
  bool IsForm(HWND window) const;

 private:
  static platform::WindowClass Register(HINSTANCE instance);

  platform::WindowClass class_;
  platform::Services& services_;
  SessionEnd& sessionEnd_;
};

// A shown form of another installer process on this desktop; nullptr when there is none.
HWND FindShownFormOfAnotherInstaller();

// A top-level window built from a layout table: a fixed single border, a title bar with the
// system menu and the close box, the button face as background, and every control a child
// window that carries its own text. Created hidden.
class FormWindow {
 public:
  FormWindow(const FormClass& formClass, const FormLayout& layout, FormEvents& events);
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  HWND handle() const { return window_.get(); }
  int dpi() const { return dpi_; }

  // The outer window (border and title bar included), in twips.
  float Left() const;
  float Top() const;
  float Width() const;
  float Height() const;
  // Both at once: one move of the window rather than two.
  void SetPosition(float leftTwips, float topTwips);

  void Show();
  void Hide();

  void Focus(int controlId);
  void SetEnabled(int controlId, bool enabled);
  void SetVisible(int controlId, bool visible);
  void SetText(int controlId, const std::wstring& text);
  bool IsChecked(int controlId) const;
  // Moves a centred label sideways so that `count` characters of its text from `first` on stand
  // centred under another control, in whatever face and size the text is drawn.
  void CentreTextUnder(int labelId, std::size_t first, std::size_t count, int anchorId);

 private:
  friend class FormClass;  // registers the window procedure

  struct Control {
    ControlRow row;
    RECT pixels;  // in the form's client area
    HWND handle;
  };

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // The outer size in pixels that gives a client area of that size in twips at that DPI.
  static SIZE OuterSizeFor(const FormLayout& layout, int dpi);
  // The window's rectangle on the screen, border and title bar included.
  RECT OuterRect() const;
  void CreateControls(const std::vector<ControlRow>& rows);
  RECT PixelsOf(const ControlRow& row, const std::vector<ControlRow>& rows) const;
  // The height of a label's wrapped text at its width, in its font; 0 for any other control.
  int TextHeight(const Control& control) const;
  void FitLabelsToTheirTexts();
  void MoveDownWithContents(std::size_t index, int pixels);
  HWND CreateControl(const Control& control) const;
  DWORD StyleOf(const Control& control) const;
  void LoadArtwork(std::size_t index);
  HFONT FontFor(FontRole role) const;

  const Control* Find(HWND handle) const;
  const Control* Find(int id) const;
  const Control& Get(int id) const;
  bool IsTabStop(HWND handle) const;
  const Control* ImageBeneath(const Control& label) const;

  // Whether the image lies behind the texts over it in that scheme.
  bool ShowsArtwork(const ColourScheme& scheme) const;
  HBRUSH LabelBackground(HDC dc, const Control& label) const;
  static void DrawTextYourself(HWND label);
  static LRESULT CALLBACK LabelProcedure(HWND label, UINT message, WPARAM wParam, LPARAM lParam);
  void PaintLabel(HWND label, HDC dc) const;
  void Draw(const DRAWITEMSTRUCT& item) const;
  void DrawPicture(const Control& control, const DRAWITEMSTRUCT& item) const;
  void DrawImage(const Control& control, const DRAWITEMSTRUCT& item) const;
  void DrawCopyrightSign(const DRAWITEMSTRUCT& item) const;

  void MoveFocus(WPARAM target, LPARAM targetIsWindow);
  void FocusNextTabStop(bool backwards);
  void RememberFocus();
  void RestoreFocus();

  HINSTANCE instance_;
  platform::Services& services_;
  SessionEnd& sessionEnd_;
  FormEvents& events_;
  int dpi_ = 0;
  platform::Font regular_;
  platform::Font bold_;
  CopyrightSign sign_;
  // Per control, in the order of controls_: a picture box's bitmap as loaded, an image's bitmap
  // already stretched to the control's size.
  std::vector<platform::Bitmap> bitmaps_;
  // Each label's lines as last placed, in the controls' order (empty for other controls).
  mutable std::vector<PlacedLines> placedLines_;
  platform::Brush imageBrush_;  // the stretched image as a brush, for the labels that lie over it
  LuminanceRange artwork_;      // of the image's pixels
  std::vector<Control> controls_;
  std::vector<HWND> tabOrder_;
  HWND focusWhileInactive_ = nullptr;
  platform::Window window_;  // last: it goes first, before the fonts and bitmaps that its controls use
};

}  // namespace app
