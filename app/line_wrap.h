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
// LF), and otherwise after the last word that fits the width, where a word runs up to an ordinary
// space (a no-break space holds it together); the spaces at a soft break show on neither line, and a
// word wider than the line stands alone on its own. `widthOf` gives a piece of text's width as drawn.
std::vector<WrappedLine> WrapLines(const std::wstring& text, int width,
                                   const std::function<int(const std::wstring&)>& widthOf);

}  // namespace app
