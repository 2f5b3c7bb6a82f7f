#pragma once
// A font: one face at one size with its default colour (fonts.ini), measuring and drawing
// single lines of wide text. Glyphs are rendered once into the shared glyph atlas and drawn
// as textured rectangles, so a screen of text is a few batches.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "plexa/Geometry.h"
#include "skarnel/TextureManager.h"

typedef struct _TTF_Font TTF_Font;

namespace NPlexa {

class CRenderData;

struct SFontDef {
  std::string face = "DejaVuSerif.ttf";
  int size = 14;
  uint32_t color = 0xFF000000u;
  bool bold = false, italic = false;
  // A shadow one pixel down and right in this colour; 0 for none.
  uint32_t shadow = 0;
};

class CFont {
 public:
  // face: the open face (the font manager keeps its data alive).
  CFont(std::string name, const SFontDef& def, TTF_Font* face);
  ~CFont();
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;

  const std::string& Name() const { return m_name; }
  const SFontDef& Def() const { return m_def; }
  uint32_t Color() const { return m_def.color; }
  // Line height, and the baseline's distance from the line's top.
  int Height() const { return m_height; }
  int Ascent() const { return m_ascent; }
  // Width of one line (no line breaks are looked at).
  int LineWidth(std::u16string_view text) const;
  // Width of the widest line and the height of all lines ('\n' breaks lines).
  CPoint GetStrSize(std::u16string_view text) const;
  // Draws one line with its top-left corner at the absolute point.
  void Draw(CRenderData& render, std::u16string_view text, CPoint topLeft, uint32_t argb) const;

 private:
  struct SGlyph {
    NSkarnel::TextureHandle texture = 0;
    int16_t sx = 0, sy = 0, w = 0, h = 0;  // place in the atlas
    int16_t dx = 0, dy = 0;                 // offset from the pen at the line's top
    int16_t advance = 0;
  };
  const SGlyph& Glyph(char32_t c) const;
  int Kerning(char32_t previous, char32_t c) const;
  static char32_t Next(std::u16string_view text, size_t& i);

  std::string m_name;
  SFontDef m_def;
  TTF_Font* m_face;
  int m_height = 0, m_ascent = 0;
  bool m_kerning = false;
  mutable uint32_t m_epoch = 0;
  mutable std::unordered_map<char32_t, SGlyph> m_glyphs;
  mutable std::array<const SGlyph*, 256> m_latin{};
};

}  // namespace NPlexa
