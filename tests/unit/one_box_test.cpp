#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "app/one_box_at_a_time.h"

namespace {

constexpr int kAnswerOk = 1;
constexpr int kNoAnswer = 0;

// Boxes that record what they showed. While the first one comes up, the window thread reads its
// queue, and whatever another program sent then runs: `whileComingUp` stands for it.
class ThreadReadingBoxes : public platform::MessageBoxes {
 public:
  int ShowMessage(const std::wstring& text, unsigned, const std::optional<std::wstring>&) override {
    shown.push_back(text);
    if (throwOnShow) throw std::bad_alloc();
    if (whileComingUp) std::exchange(whileComingUp, nullptr)();
    return kAnswerOk;
  }
  void ShowFixedMessage(const wchar_t* text) noexcept override { shown.push_back(text); }

  std::vector<std::wstring> shown;
  std::function<void()> whileComingUp;
  bool throwOnShow = false;
};

// A close request sent while the version box comes up must not ask the exit question before the
// box or over it; the same holds for a second exit question while the first comes up.
TEST(OneBoxAtATime, ABoxAskedForWhileAnotherComesUpIsNotShownAndAnswersNothing) {
  ThreadReadingBoxes boxes;
  app::OneBoxAtATime oneBox(boxes);
  int nestedAnswer = -1;
  boxes.whileComingUp = [&] { nestedAnswer = oneBox.ShowMessage(L"exit question", 4, std::nullopt); };

  EXPECT_EQ(oneBox.ShowMessage(L"version", 0, std::nullopt), kAnswerOk);
  EXPECT_EQ(nestedAnswer, kNoAnswer);
  EXPECT_EQ(boxes.shown, std::vector<std::wstring>{L"version"});

  // Once the first box is answered, the next one comes up as usual.
  EXPECT_EQ(oneBox.ShowMessage(L"exit question", 4, std::nullopt), kAnswerOk);
  EXPECT_EQ(boxes.shown, (std::vector<std::wstring>{L"version", L"exit question"}));
}

TEST(OneBoxAtATime, ABoxThatFailedToComeUpLetsTheNextOneCome) {
  ThreadReadingBoxes boxes;
  app::OneBoxAtATime oneBox(boxes);
  boxes.throwOnShow = true;
  EXPECT_THROW(oneBox.ShowMessage(L"first", 0, std::nullopt), std::bad_alloc);
  boxes.throwOnShow = false;
  EXPECT_EQ(oneBox.ShowMessage(L"second", 0, std::nullopt), kAnswerOk);
}

// The last report before the program ends comes whatever else is up.
TEST(OneBoxAtATime, TheLastReportIsShownOverAnotherBox) {
  ThreadReadingBoxes boxes;
  app::OneBoxAtATime oneBox(boxes);
  boxes.whileComingUp = [&] { oneBox.ShowFixedMessage(L"last report"); };
  oneBox.ShowMessage(L"version", 0, std::nullopt);
  EXPECT_EQ(boxes.shown, (std::vector<std::wstring>{L"version", L"last report"}));
}

}  // namespace
