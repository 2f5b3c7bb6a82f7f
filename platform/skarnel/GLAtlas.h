#pragma once
// Atlas pages on the device: textures up to kMaxSide on either side share pages of
// kPageSize, each with a border of one pixel copied from its own edge, so that filtering at a
// picture's edge never reads a neighbour. Pages fill shelf by shelf; when every page is full
// the atlas starts over and the textures still drawn find new places.

#include <unordered_map>
#include <vector>

#include "skarnel/EngineTextureManager.h"
#include "skarnel/ShelfPage.h"

namespace NSkarnel {

class CGLAtlas {
 public:
  static constexpr int kPageSize = 2048;
  static constexpr int kMaxSide = 512;
  static constexpr int kMaxPages = 8;

  struct SPlace {
    unsigned page = 0;  // the device texture
    int x = 0, y = 0;   // where the texture's first pixel lies
  };

  // Frees the pages (the device's context current) ...
  void Clear();
  // ... or forgets them when their device is gone with them.
  void Abandon();
  static bool Fits(const CEngineTextureManager::Texture& t) {
    return t.width <= uint32_t(kMaxSide) && t.height <= uint32_t(kMaxSide);
  }
  // The place of a texture, made and filled on its first use and brought up to date after a
  // change; false when there is no room even after starting over.
  bool Place(TextureHandle handle, CEngineTextureManager::Texture& t, uint32_t serial, SPlace& place);
  size_t PageCount() const { return m_pages.size(); }

 private:
  struct SPage : SShelfPage {
    unsigned id = 0;
  };
  bool Allocate(int width, int height, SPlace& place);
  static void Upload(const CEngineTextureManager::Texture& t, const SPlace& place, int x0, int y0, int x1, int y1);

  std::vector<SPage> m_pages;
  std::unordered_map<TextureHandle, SPlace> m_places;
  uint32_t m_epoch = 1;  // textures placed under another epoch are placed anew
};

}  // namespace NSkarnel
