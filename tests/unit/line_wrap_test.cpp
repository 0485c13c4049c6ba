// Lines broken as a word-breaking DrawText breaks them, measured here by a width of one per character.
// The piece asked about carries the spaces after its last word, which a DrawText may count (Wine's
// centred text does): that one row shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/line_wrap.h"
#include "tests/support/narrow.h"

namespace {

std::vector<std::wstring> Wrapped(const std::wstring& text, int width) {
  std::vector<std::wstring> lines;
  // As Windows' DrawText: the spaces after a line's last word take no room.
  const auto fits = [width](const std::wstring& piece) {
    return static_cast<int>(piece.find_last_not_of(L' ') + 1) <= width;
  };
  for (const app::WrappedLine& line : app::WrapLines(text, fits)) {
    lines.push_back(text.substr(line.first, line.length));
  }
  return lines;
}

struct WrapCase {
  const wchar_t* text;
  int width;
  std::vector<std::wstring> lines;
};

TEST(LineWrap, BreaksAfterTheLastWordThatFits) {
  const WrapCase cases[] = {
      {L"one two three", 13, {L"one two three"}},
      {L"one two three", 12, {L"one two", L"three"}},
      {L"one two three", 7, {L"one two", L"three"}},
      {L"one two three", 6, {L"one", L"two", L"three"}},
      // The spaces at a soft break show on neither line; a word wider than the line stands alone.
      {L"one     two", 5, {L"one", L"two"}},
      {L"enormous a", 3, {L"enormous", L"a"}},
      // A no-break space holds a number together.
      {L"call +420\u00A0555", 10, {L"call", L"+420\u00A0555"}},
      // A line break ends the line, an empty paragraph is an empty line, and leading spaces stay.
      {L"tam,\r\nvolejte", 40, {L"tam,", L"volejte"}},
      {L"a\r\n\r\nb", 40, {L"a", L"", L"b"}},
      {L"a\nb\rc", 40, {L"a", L"b", L"c"}},
      {L"  two", 40, {L"  two"}},
      {L"end ", 40, {L"end"}},
      {L"", 40, {}},
  };
  // A line that fits only without the space after its last word, where the spaces count.
  const auto countingSpaces = [](const std::wstring& piece) { return piece.size() <= 7; };
  std::vector<std::wstring> lines;
  const std::wstring text = L"one two three";
  for (const app::WrappedLine& line : app::WrapLines(text, countingSpaces)) {
    lines.push_back(text.substr(line.first, line.length));
  }
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"one", L"two", L"three"}));
  for (const WrapCase& row : cases) {
    SCOPED_TRACE(testing_support::Narrow(row.text) + " at " + std::to_string(row.width));
    EXPECT_EQ(Wrapped(row.text, row.width), row.lines);
  }
}

}  // namespace
