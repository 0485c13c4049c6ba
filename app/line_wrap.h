#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace app {

// One line of a wrapped text: where it starts in the text and how many characters it shows.
struct WrappedLine {
  std::size_t first;
  std::size_t length;
};

// Breaks a text into lines as a word-breaking DrawText does: a line ends at a CR LF (or a lone CR or
// LF), and otherwise after the last word with which it still fits, where a word runs up to an
// ordinary space (a no-break space holds it together); the spaces at a soft break show on neither
// line, and a word too wide for a line stands alone on its own. `fits` tells whether a piece of text,
// given with the spaces that follow its last word, fits on one line.
std::vector<WrappedLine> WrapLines(const std::wstring& text, const std::function<bool(const std::wstring&)>& fits);

}  // namespace app
