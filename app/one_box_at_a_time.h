#pragma once

#include <optional>
#include <string>

#include "platform/services.h"

namespace app {

// The program's message boxes, one at a time. Getting a box up reads the thread's queue (the queued
// input is discarded first, and the box's own loop runs), and reading the queue runs whatever
// another program sends meanwhile: a close request sent at that moment would reach the window
// before the box has disabled it, and ask the exit question before the box or over it. A box
// asked for while another is up or coming is therefore not shown, and nothing is answered: the
// user answers the box that came first.
class OneBoxAtATime : public platform::MessageBoxes {
 public:
  explicit OneBoxAtATime(platform::MessageBoxes& boxes) : boxes_(boxes) {}
  // 0, no answer, when another box is up or coming.
  int ShowMessage(const std::wstring& text, unsigned flags, const std::optional<std::wstring>& caption) override;
  // The last report before the program ends, shown whatever is up.
  void ShowFixedMessage(const wchar_t* text) noexcept override { boxes_.ShowFixedMessage(text); }

 private:
  platform::MessageBoxes& boxes_;
  bool boxUpOrComing_ = false;
};

}  // namespace app
