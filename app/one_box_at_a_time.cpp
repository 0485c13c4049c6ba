#include "app/one_box_at_a_time.h"

namespace app {

int OneBoxAtATime::ShowMessage(const std::wstring& text, unsigned flags, const std::optional<std::wstring>& caption) {
  constexpr int kNoAnswer = 0;
  if (boxUpOrComing_) return kNoAnswer;
  boxUpOrComing_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{boxUpOrComing_};
  return boxes_.ShowMessage(text, flags, caption);
}

}  // namespace app
