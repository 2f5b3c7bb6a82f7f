/*
 * Holds one static atlas of square kPageSize pages. Glyphs are packed only into the last page,
 * with a free pixel around each. When a new page would exceed kMaxPages, every page is released
 * and the epoch is raised, which makes fonts rebuild their glyphs. A change of texture manager
 * forgets the pages without releasing them and raises the epoch too.
 */
#include "plexa/GlyphAtlas.h"

#include "plexa/EngineLink.h"
#include "skarnel/Exception.h"

namespace NPlexa {

CGlyphAtlas& GlyphAtlas() {
  static CGlyphAtlas atlas;
  return atlas;
}

CGlyphAtlas::~CGlyphAtlas() { Clear(); }

void CGlyphAtlas::Clear() {
  // The textures belong to the engine that made them; one that went took them along.
  if (m_textures && m_textures == TextureMgr())
    for (Page& p : m_pages) m_textures->ReleaseTexture(p.texture);
  m_pages.clear();
  ++m_epoch;
}

void CGlyphAtlas::CheckEngine() {
  if (m_textures == TextureMgr()) return;
  // The pages belonged to the previous manager, so they are forgotten without releasing them.
  m_pages.clear();
  ++m_epoch;
  m_textures = TextureMgr();
}

uint32_t CGlyphAtlas::Epoch() {
  CheckEngine();
  return m_epoch;
}

bool CGlyphAtlas::Fit(Page& page, int width, int height, SPlace& place) {
  // One pixel of room around each glyph, so that filtering never reads a neighbour.
  if (!page.Fit(width + 1, height + 1, kPageSize, place.x, place.y)) return false;
  place.texture = page.texture;
  return true;
}

bool CGlyphAtlas::Add(int width, int height, const uint8_t* alpha, SPlace& place) {
  CheckEngine();
  // The padded size must fit a page, so a glyph as wide or as tall as a page is refused.
  if (!m_textures || width <= 0 || height <= 0 || width >= kPageSize || height >= kPageSize) return false;
  bool placed = !m_pages.empty() && Fit(m_pages.back(), width, height, place);
  if (!placed) {
    if (int(m_pages.size()) == kMaxPages) Clear();
    NSkarnel::TextureDesc desc;
    desc.width = desc.height = kPageSize;
    Page page;
    try {
      page.texture = m_textures->CreateTexture("PlexaGlyphs", NSkarnel::kTextureKindPicture, desc);
    } catch (NSkarnel::IBaseException* e) {
      e->Release();
      return false;
    }
    m_pages.push_back(page);
    placed = Fit(m_pages.back(), width, height, place);
  }
  if (!placed) return false;
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  // White with the glyph's alpha, so the renderer's colour tints the text.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (uint32_t(alpha[i]) << 24) | 0x00FFFFFFu;
  return m_textures->WriteRect(place.texture, place.x, place.y, width, height, pixels.data(), uint32_t(width) * 4);
}

}  // namespace NPlexa
