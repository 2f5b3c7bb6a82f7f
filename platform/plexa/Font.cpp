/*
 * Wraps one SDL_ttf face with its style, hinting and line metrics set once in the constructor.
 * Glyph renders each code point on first use, crops it to its covered pixels and stores its alpha
 * in the shared glyph atlas. Results are cached in a map plus a Latin lookup table, both flushed
 * whenever the atlas epoch changes. LineWidth and Draw walk the text the same way: Next decodes
 * surrogate pairs, then kerning and advance are added. Because of this, a measured width matches
 * the drawn one.
 */
#include "plexa/Font.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <vector>

#include "plexa/GlyphAtlas.h"
#include "plexa/RenderData.h"

namespace NPlexa {

CFont::CFont(std::string name, const SFontDef& def, TTF_Font* face) : m_name(std::move(name)), m_def(def), m_face(face) {
  if (m_face) {
    int style = TTF_STYLE_NORMAL;
    if (def.bold) style |= TTF_STYLE_BOLD;
    if (def.italic) style |= TTF_STYLE_ITALIC;
    TTF_SetFontStyle(m_face, style);
    TTF_SetFontHinting(m_face, TTF_HINTING_LIGHT);
    m_ascent = TTF_FontAscent(m_face);
    // A line holds the deepest descender: the face's rounded descent leaves the tails of "g"
    // and "y" a pixel short at some sizes, and a box one line high cut them off.
    m_height = std::max(TTF_FontLineSkip(m_face), m_ascent - TTF_FontDescent(m_face) + 1);
    // Kerning is queried later only when the face reports it enabled.
    m_kerning = TTF_GetFontKerning(m_face) != 0;
  }
}

CFont::~CFont() {
  if (m_face) TTF_CloseFont(m_face);
}

char32_t CFont::Next(std::u16string_view text, size_t& i) {
  char32_t c = text[i++];
  // A pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; a high surrogate without a
  // following low one is returned as it stands.
  if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
    c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i++]) - 0xDC00);
  return c;
}

const CFont::SGlyph& CFont::Glyph(char32_t c) const {
  const uint32_t epoch = GlyphAtlas().Epoch();
  // A new epoch means the atlas pages were dropped, so cached texture places name nothing and
  // every glyph is rebuilt.
  if (epoch != m_epoch) {
    m_glyphs.clear();
    m_latin.fill(nullptr);
    m_epoch = epoch;
  }
  // The table points into map nodes, which keep their addresses when the map rehashes, and both
  // are cleared together.
  if (c < 256 && m_latin[c]) return *m_latin[c];
  auto found = m_glyphs.find(c);
  if (found != m_glyphs.end()) return found->second;
  SGlyph g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  // If the metrics fail, an empty glyph with zero advance is cached, so it is not retried.
  if (m_face && TTF_GlyphMetrics32(m_face, c, &minx, &maxx, &miny, &maxy, &advance) == 0) {
    g.advance = int16_t(advance);
    // Space and the code points below it keep only their advance and get no picture.
    SDL_Surface* s = c > 32 ? TTF_RenderGlyph32_Blended(m_face, c, SDL_Color{255, 255, 255, 255}) : nullptr;
    SDL_Surface* argb = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (argb) {
      // Only the covered part goes into the atlas.
      SDL_LockSurface(argb);
      int x0 = argb->w, y0 = argb->h, x1 = 0, y1 = 0;
      auto alphaAt = [&](int x, int y) {
        // The pitch is in bytes, so dividing by 4 gives pixels per row; alpha is the top byte of
        // ARGB8888.
        return uint8_t(static_cast<const uint32_t*>(argb->pixels)[size_t(y) * size_t(argb->pitch / 4) + size_t(x)] >> 24);
      };
      for (int y = 0; y < argb->h; ++y)
        for (int x = 0; x < argb->w; ++x)
          if (alphaAt(x, y)) {
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x + 1);
            y1 = std::max(y1, y + 1);
          }
      // A glyph with no covered pixel, or one the atlas refuses, keeps no texture and is skipped
      // when drawn.
      if (x1 > x0 && y1 > y0) {
        std::vector<uint8_t> alpha(size_t(x1 - x0) * size_t(y1 - y0));
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) alpha[size_t(y - y0) * size_t(x1 - x0) + size_t(x - x0)] = alphaAt(x, y);
        CGlyphAtlas::SPlace place;
        if (GlyphAtlas().Add(x1 - x0, y1 - y0, alpha.data(), place)) {
          g.texture = place.texture;
          g.sx = int16_t(place.x);
          g.sy = int16_t(place.y);
          g.w = int16_t(x1 - x0);
          g.h = int16_t(y1 - y0);
          // A glyph reaching left of its pen is rendered with the pen moved right by that much.
          g.dx = int16_t(std::min(0, minx) + x0);
          // Rows cropped from the top of the rendered surface move the picture down by as many
          // rows from the line's top.
          g.dy = int16_t(y0);
        }
      }
      SDL_UnlockSurface(argb);
    }
    SDL_FreeSurface(argb);
    SDL_FreeSurface(s);
  }
  SGlyph& stored = m_glyphs[c] = g;
  if (c < 256) m_latin[c] = &stored;
  return stored;
}

int CFont::Kerning(char32_t previous, char32_t c) const {
  // previous is 0 at the start of a line, so the first glyph gets no kerning.
  if (!m_kerning || !previous || !m_face) return 0;
  return TTF_GetFontKerningSizeGlyphs32(m_face, previous, c);
}

int CFont::LineWidth(std::u16string_view text) const {
  int width = 0;
  char32_t previous = 0;
  for (size_t i = 0; i < text.size();) {
    const char32_t c = Next(text, i);
    width += Kerning(previous, c) + Glyph(c).advance;
    previous = c;
  }
  return width;
}

CPoint CFont::GetStrSize(std::u16string_view text) const {
  // "ab\ncd" gives the wider line's width and two line heights; a trailing '\n' adds one empty
  // line.
  CPoint size{0, m_height};
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u'\n') {
      size.x = std::max(size.x, LineWidth(text.substr(start, i - start)));
      if (i < text.size()) size.y += m_height;
      start = i + 1;
    }
  }
  return size;
}

void CFont::Draw(CRenderData& render, std::u16string_view text, CPoint topLeft, uint32_t argb) const {
  NSkarnel::IRenderer2D* r = render.Renderer();
  if (!r || text.empty()) return;
  // The renderer's colour, mode and texture are saved here and restored at the end, so the
  // caller's state is left as it was.
  const uint32_t colour = r->GetColor(), mode = r->GetDrawMode();
  const NSkarnel::TextureHandle texture = r->GetTexture();
  r->SetDrawMode(NSkarnel::kDrawPicture);
  auto pass = [&](int ox, int oy, uint32_t c) {
    r->SetColor(c);
    int pen = topLeft.x + ox;
    char32_t previous = 0;
    for (size_t i = 0; i < text.size();) {
      const char32_t ch = Next(text, i);
      pen += Kerning(previous, ch);
      const SGlyph& g = Glyph(ch);
      if (g.texture) {
        r->SetTexture(g.texture);
        const float x = float(pen + g.dx), y = float(topLeft.y + oy + g.dy);
        const NSkarnel::FRect source{float(g.sx), float(g.sy), float(g.sx + g.w), float(g.sy + g.h)};
        r->DrawRect(NSkarnel::FRect{x, y, x + g.w, y + g.h}, &source);
      }
      pen += g.advance;
      previous = ch;
    }
  };
  // The shadow is drawn first so the text covers it.
  if (m_def.shadow) pass(1, 1, m_def.shadow);
  pass(0, 0, argb);
  r->SetColor(colour);
  r->SetDrawMode(mode);
  r->SetTexture(texture);
}

}  // namespace NPlexa
