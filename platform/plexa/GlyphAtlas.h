#pragma once
// The pages of rendered glyphs that every font shares: textures of 512 x 512 white pixels whose
// alpha is the glyph's coverage (small enough to share the device's atlas pages with the
// pictures), filled shelf by shelf. When all pages are full (or the engine changed) the atlas
// starts over and the fonts render their glyphs anew.

#include <cstdint>
#include <vector>

#include "skarnel/ShelfPage.h"
#include "skarnel/TextureManager.h"

namespace NPlexa {

class CGlyphAtlas {
 public:
  static constexpr int kPageSize = 512;
  static constexpr int kMaxPages = 8;

  struct SPlace {
    NSkarnel::TextureHandle texture = 0;
    int x = 0, y = 0;
  };

  ~CGlyphAtlas();
  // Room for a glyph of the size, its alpha values written in (rows `width` apart). False
  // without a texture manager or for a glyph larger than a page.
  bool Add(int width, int height, const uint8_t* alpha, SPlace& place);
  // Changes whenever the atlas started over: glyphs placed under another epoch are gone.
  uint32_t Epoch();
  void Clear();

 private:
  struct Page : NSkarnel::SShelfPage {
    NSkarnel::TextureHandle texture = 0;
  };
  static bool Fit(Page& page, int width, int height, SPlace& place);
  void CheckEngine();

  std::vector<Page> m_pages;
  NSkarnel::ITextureManager* m_textures = nullptr;
  uint32_t m_epoch = 1;
};

CGlyphAtlas& GlyphAtlas();

}  // namespace NPlexa
