#include "app/fonts.h"

#include <cwchar>

#include "app/twips.h"

namespace app {
namespace {

constexpr FontDescription kSymbol{L"Symbol", 975, FW_NORMAL, SYMBOL_CHARSET};
constexpr FontDescription kSignFallback{L"Tahoma", 975, FW_NORMAL, DEFAULT_CHARSET};
constexpr wchar_t kSymbolCopyright[] = L"\x00E3";  // the sign © in the Symbol font's encoding
constexpr wchar_t kUnicodeCopyright[] = L"\x00A9";

// Whether the font mapper gave the face that was asked for rather than a stand-in, and that face
// has a glyph for the text (not every Symbol font has the sign at 0xE3).
bool DrawsWithFace(HFONT font, const wchar_t* face, const wchar_t* text) {
  const platform::ScreenDc screen;
  const platform::Selection selection(screen.get(), font);
  wchar_t actual[LF_FACESIZE] = {};
  GetTextFaceW(screen.get(), LF_FACESIZE, actual);
  WORD glyph = 0;
  const bool hasGlyph =
      GetGlyphIndicesW(screen.get(), text, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 && glyph != 0xFFFF;
  return _wcsicmp(actual, face) == 0 && hasGlyph;
}

}  // namespace

platform::Font CreateFontAt(const FontDescription& wanted, int dpi) {
  LOGFONTW font = {};
  font.lfHeight = -FontPixelHeight(wanted.hundredthsOfPoint, dpi);
  font.lfWeight = wanted.weight;
  font.lfCharSet = wanted.charset;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  wcsncpy(font.lfFaceName, wanted.face, LF_FACESIZE - 1);
  return platform::Font(CreateFontIndirectW(&font));
}

CopyrightSign CreateCopyrightSign(int dpi) {
  platform::Font symbol = CreateFontAt(kSymbol, dpi);
  // Another symbol font would draw a different sign at 0xE3, so a stand-in for Symbol is no use.
  if (symbol && DrawsWithFace(symbol.get(), kSymbol.face, kSymbolCopyright))
    return {std::move(symbol), kSymbolCopyright};
  return {CreateFontAt(kSignFallback, dpi), kUnicodeCopyright};
}

}  // namespace app
