#pragma once
// Lays out rich text: the markup of the extended text boxes into positioned pieces.
//
//   <n>          line break; <n:H> a line break followed by H more pixels
//   <t>          on to the next tab stop
//   <l> <c> <r>  lines from here on left-aligned, centred or right-aligned
//   <col:AARRGGBB> (or <col:RRGGBB>)  text colour; <col> back to the box's colour
//   <f:FONT>     font (a name of fonts.ini); <f> back to the box's font
//   <g:FILE>     an inline picture: the screen file FILE (a bare name is looked up in
//                "scripts/"), sized by its root drawable
//   <gs:NAME>    the text-flow setting for the pictures that follow (fonts.ini)
//
// A '<' that starts no known tag is text. Wrapping breaks lines at blanks; a word wider than
// the box is broken between characters.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plexa/Geometry.h"

namespace NPlexa {

struct STextPiece {
  bool symbol = false;
  std::u16string text;  // text pieces
  std::string font;
  uint32_t color = 0;
  std::string file;  // symbols
  CRect rect;        // relative to the box's top left
};

struct STextStyle {
  std::string font;
  uint32_t color = 0xFF000000u;
  int align = 0;  // 0 left, 1 centred, 2 right
  int lineSpacing = 0;
  int tabWidth = 48;
};

struct STextLayout {
  std::vector<STextPiece> pieces;
  int height = 0;  // all lines
  int width = 0;   // the widest line
};

class CTextLayout {
 public:
  // The size of an inline picture's screen file, (0, 0) when it does not load.
  using SymbolSize = std::function<CPoint(const std::string& file)>;
  // width: the box's width (lines wrap at it when wrap is set, and alignment uses it).
  // Without markup every '<' is text.
  static STextLayout Layout(const std::u16string& text, const STextStyle& style, int width, bool wrap,
                            const SymbolSize& symbolSize, bool markup = true);
  // True when the text holds a tag of the markup.
  static bool HasMarkup(const std::u16string& text);
};

}  // namespace NPlexa
