#pragma once

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

namespace ui_test {

enum class BoxIcon { kNone, kInformation, kStop, kUnknown };
std::ostream& operator<<(std::ostream& out, BoxIcon icon);

// What a standard message box of another process shows.
struct MessageBoxView {
  std::wstring caption;
  std::wstring text;
  std::vector<int> buttons;  // the command ids of the buttons it has (IDOK, IDYES, ...), ascending
  int defaultButton = 0;     // the id of the button styled as the default one; 0 when none is
  BoxIcon icon = BoxIcon::kNone;
};

bool IsMessageBox(HWND window);
std::wstring MessageTextOf(HWND box);
// Reads the box; waits until its icon has been drawn, since that is how the icon is told apart.
MessageBoxView ReadMessageBox(HWND box);
// Presses one of its buttons by command id.
void Answer(HWND box, int buttonId);

}  // namespace ui_test
