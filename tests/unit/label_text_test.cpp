// Where a label's lines may break: never inside a telephone number, and at its gap where it asks so.
#include <gtest/gtest.h>

#include <string>

#include "app/label_text.h"
#include "tests/support/narrow.h"

namespace {

struct LaidOutCase {
  const wchar_t* text;
  bool gapEndsLine;
  const wchar_t* laidOut;
};

TEST(LabelText, NumbersHoldTogetherAndTheGapEndsTheLine) {
  const LaidOutCase cases[] = {
      {L"volejte +420 555 010 101, +420 555 010 102 ", false,
       L"volejte +420\u00A0555\u00A0010\u00A0101, +420\u00A0555\u00A0010\u00A0102 "},
      {L"ani tam,           volejte +420 5", true, L"ani tam,\r\nvolejte +420\u00A05"},
      {L"ani tam,           volejte", false, L"ani tam,           volejte"},
      // The rights line's gap under the sign stays, and so does a trailing gap.
      {L"2006      DUNVEL", false, L"2006      DUNVEL"},
      {L"konec  ", true, L"konec  "},
      {L"verze: 8.1, 8.2, 8.5.21, 8.6.26", false, L"verze: 8.1, 8.2, 8.5.21, 8.6.26"},
      {L"Merako 8 SE", false, L"Merako 8 SE"},
      {L"1 2", false, L"1\u00A02"},
      {L" 1", false, L" 1"},
      {L"", true, L""},
  };
  for (const LaidOutCase& row : cases) {
    SCOPED_TRACE(testing_support::Narrow(row.text));
    EXPECT_EQ(app::LaidOutText(row.text, row.gapEndsLine), row.laidOut);
  }
}

}  // namespace
