#include "app/line_wrap.h"

namespace app {
namespace {

bool EndsParagraph(wchar_t character) { return character == L'\r' || character == L'\n'; }

std::size_t SkipSpaces(const std::wstring& text, std::size_t at, std::size_t end) {
  while (at < end && text[at] == L' ') ++at;
  return at;
}

std::size_t WordEnd(const std::wstring& text, std::size_t at, std::size_t end) {
  while (at < end && text[at] != L' ') ++at;
  return at;
}

// Wraps the paragraph [first, end) of the text.
void WrapParagraph(const std::wstring& text, std::size_t first, std::size_t end,
                   const std::function<bool(const std::wstring&)>& fits, std::vector<WrappedLine>& lines) {
  std::size_t lineStart = first;
  while (true) {
    std::size_t lineEnd = lineStart;
    for (std::size_t next = lineStart;;) {
      const std::size_t wordStart = SkipSpaces(text, next, end);
      if (wordStart == end) break;
      const std::size_t wordEnd = WordEnd(text, wordStart, end);
      // With the spaces after the word: a DrawText may break the line before a word whose space does not fit.
      const std::size_t probeEnd = SkipSpaces(text, wordEnd, end);
      if (lineEnd != lineStart && !fits(text.substr(lineStart, probeEnd - lineStart))) break;
      lineEnd = next = wordEnd;
    }
    lines.push_back({lineStart, lineEnd - lineStart});
    lineStart = SkipSpaces(text, lineEnd, end);
    if (lineStart == end) return;
  }
}

}  // namespace

std::vector<WrappedLine> WrapLines(const std::wstring& text, const std::function<bool(const std::wstring&)>& fits) {
  std::vector<WrappedLine> lines;
  if (text.empty()) return lines;
  for (std::size_t first = 0;;) {
    std::size_t end = first;
    while (end < text.size() && !EndsParagraph(text[end])) ++end;
    WrapParagraph(text, first, end, fits, lines);
    if (end == text.size()) return lines;
    first = end + (text.compare(end, 2, L"\r\n") == 0 ? 2 : 1);
    if (first == text.size()) return lines;
  }
}

}  // namespace app
