#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace app {

enum class ControlKind {
  kPushButton,
  kCheckBox,  // two states, the box ticks itself when clicked
  kFrame,     // a border around other controls, without a caption
  kLabel,
  kPictureBox,  // its bitmap at the top-left, a flat one-pixel border, the window colour around it
  kImage,       // its bitmap stretched to the control's size
};

enum class FontRole {
  kNone,           // the control shows no text
  kRegular,        // Tahoma 8.25 pt
  kBold,           // Tahoma 8.25 pt bold
  kCopyrightSign,  // the sign © of the Symbol font, 9.75 pt
};

// What sets a control apart from the usual, combined with |.
namespace traits {
constexpr unsigned kNone = 0;
constexpr unsigned kStartsDisabled = 1u << 0;
constexpr unsigned kStartsHidden = 1u << 1;
constexpr unsigned kCentred = 1u << 2;      // labels: centred text instead of left-aligned
constexpr unsigned kOpaque = 1u << 3;       // labels: fill with the button face; else only the text is drawn
constexpr unsigned kGapEndsLine = 1u << 4;  // labels: a gap of spaces in the text ends its line
}  // namespace traits

constexpr COLORREF kButtonTextColour = CLR_INVALID;  // the system colour for button text
constexpr int kOnForm = 0;                           // parent: the form itself
constexpr int kNoBitmap = 0;
constexpr int kNoTabIndex = -1;

struct TwipsRect {
  int left;
  int top;
  int width;
  int height;
};

struct ControlRow {
  int id;  // also the control's window ID; never IDOK or IDCANCEL, which Enter and Escape send
  ControlKind kind;
  int parent;       // kOnForm, or the id of the frame the control sits in
  TwipsRect place;  // relative to the parent
  std::wstring text;
  FontRole font;
  unsigned traits;
  COLORREF textColour;
  int bitmapId;  // resource of a picture box or image
  int tabIndex;  // order of the Tab key; only buttons and check boxes take the focus
};

struct FormLayout {
  std::wstring title;
  int clientWidth;  // twips
  int clientHeight;
  // In z-order: each control lies above the ones after it. A control inside a frame stands
  // before the frame, so that it lies above it.
  std::vector<ControlRow> controls;
};

}  // namespace app
