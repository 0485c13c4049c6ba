#include "app/label_text.h"

namespace app {
namespace {

constexpr wchar_t kSpace = L' ';
constexpr wchar_t kNoBreakSpace = L'\u00A0';
constexpr wchar_t kLineEnd[] = L"\r\n";

bool IsDigit(wchar_t character) { return character >= L'0' && character <= L'9'; }

}  // namespace

std::wstring LaidOutText(const std::wstring& text, bool gapEndsLine) {
  std::wstring laidOut;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != kSpace) {
      laidOut += text[at];
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && text[end] == kSpace) ++end;
    const bool gap = end - at > 1;
    if (gap && gapEndsLine && end < text.size()) {
      laidOut += kLineEnd;
    } else if (!gap && at > 0 && end < text.size() && IsDigit(text[at - 1]) && IsDigit(text[end])) {
      laidOut += kNoBreakSpace;
    } else {
      laidOut.append(end - at, kSpace);
    }
    at = end - 1;
  }
  return laidOut;
}

}  // namespace app
