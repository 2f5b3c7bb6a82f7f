#pragma once
// Lays out a wide text for a width and draws it: explicit line breaks, greedy word wrap with
// hyphenation points, per-line alignment, font changes and pictures from texture pages, all
// steered by backslash codes inside the text:
//
//   line feed        ends the line (one space right after it is skipped)
//   ' '              a place to break the line (the space is dropped at a break)
//   '-'              a hyphenation point that stays visible
//   '_'              a soft hyphenation point: gone unless the line breaks there, where it
//                    shows as '-'
//   \l \r \c         what follows is left-aligned, right-aligned, centred
//   \fNAME?          the font NAME from here on
//   \tXNAME?         part 0 of the texture page NAME inline, like a glyph (X is any one
//                    character and is not part of the name)
//   \dA .. \dZ       part 0 .. 25 of the layout's image page floating at the left of a new
//                    line, the following lines indented beside it
//   \C \L \B \h      place the text before them and draw nothing
//   \ and any other  shown as it stands

#include <cstdint>
#include <string>
#include <vector>

#include "plexa/Geometry.h"
#include "plexa/TexturePage.h"

namespace NPlexa {
class CRenderData;
class CFont;
}  // namespace NPlexa

class CTextLayout {
 public:
  static constexpr const char* kDefaultFont = "fonts/Zarared_black1212aaah.res";

  struct STextRun {
    std::string font;
    int x = 0;  // from the line's start
    std::u16string text;
  };
  struct SImageRun {
    int x = 0;
    NPlexa::CTexturePageRef page;
    int part = 0;
    uint8_t floating = 0;  // neither widens its line nor raises it
  };
  struct SLine {
    std::vector<STextRun> texts;
    int height = 0;
    int width = 0;  // the advance of its runs, without the indent
    uint8_t align = 0;  // 0 left, 1 right, 2 centre
    std::vector<SImageRun> images;
  };

  CTextLayout();
  virtual ~CTextLayout();

  void SetDefaultFont(const std::string& font) { m_defaultFont = font; }
  const std::string& DefaultFont() const { return m_defaultFont; }
  void SetDefaultAlignment(int align) { m_defaultAlign = align; }
  // The page of the floating pictures ("\d"); "" for none (the codes are then ignored).
  void SetImagePage(const std::string& page);

  // Rebuilds the lines for the width from the text's start index on; a width of 0 lays out
  // nothing. Throws the texture page's exceptions for a part the page lacks.
  void Layout(const char16_t* text, int width, int start = 0);
  // Draws the lines from the offset (relative to the drawable being drawn) in the colour and
  // gives the lowest y reached.
  int Draw(NPlexa::CRenderData& render, NPlexa::CPoint offset, int width, int height, uint32_t colour);
  void Clear();

  // Appends a text run of text[start, end) to the line (made when it is the next one).
  void AddText(const char16_t* start, const char16_t* end, const std::string& font, int align, int indent, int line);
  // Appends a picture: the page's part on the line (made when it is the next one).
  void AddImage(NPlexa::CTexturePage* page, int part, int line, bool floating, int indent);

  int LineCount() const { return static_cast<int>(m_lines.size()); }
  int TotalHeight() const { return m_totalHeight; }
  const SLine& Line(int i) const { return m_lines[size_t(i)]; }

 private:
  SLine& LineAt(int index);
  static NPlexa::CFont* Font(const std::string& name);

  std::string m_defaultFont = kDefaultFont;
  int m_defaultAlign = 0;
  int m_totalHeight = 0;
  std::vector<SLine> m_lines;
  NPlexa::CTexturePageRef m_imagePage;
  int m_currentLine = 0;
};
