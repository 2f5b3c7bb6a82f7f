#pragma once
// Feature 0: the sea chart's tiles (see Features.h).

#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "skarnel/Renderer2D.h"
#include "skarnel/TextureManager.h"
#include "vlkext/Features.h"

namespace NVlkExt {

class CSeaChartTiles final : public ISeaChart {
 public:
  CSeaChartTiles(NSkarnel::IRenderer2D* renderer, NSkarnel::ITextureManager* textures)
      : m_renderer(renderer), m_textures(textures) {}
  ~CSeaChartTiles() override { Release(); }

  void Init(const char* folder, int width, int height, int cacheSize) override;
  void Draw(int originX, int originY, int screenX, int screenY) override;
  void Release() override;
  int CachedTiles() const override { return int(m_cache.size()); }

 private:
  using Tile = std::pair<int, int>;  // column, row
  struct SEntry {
    NSkarnel::TextureHandle texture;
    std::list<Tile>::iterator use;
  };
  // The tile's texture, loaded on first need; 0 for a tile drawn as sea.
  NSkarnel::TextureHandle Fetch(int column, int row);

  NSkarnel::IRenderer2D* m_renderer;
  NSkarnel::ITextureManager* m_textures;
  std::string m_folder;
  int m_width = 0, m_height = 0;
  size_t m_capacity = 0;
  std::map<Tile, SEntry> m_cache;
  std::list<Tile> m_uses;  // most recently drawn first
  std::set<Tile> m_bad;    // logged once, drawn as sea from then on
};

}  // namespace NVlkExt
