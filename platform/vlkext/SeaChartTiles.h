#pragma once
// Feature 0: the sea chart's tiles (see Features.h). The chart's extent is the run of tiles
// along its top row and its left column; what lies outside it is sea without a file being
// asked for, and only a tile missing inside it is logged. Tiles are decoded on worker threads: the
// tiles around the view ahead of need, so that scrolling finds the next row or column decoded;
// the tiles of a view jumped to side by side, the drawing thread taking its share. Textures are
// made and drawn on the drawing thread only.

#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "skarnel/Renderer2D.h"
#include "skarnel/TextureManager.h"
#include "vlkext/Features.h"
#include "vlkext/PictureDecoder.h"

namespace NVlkExt {

class CSeaChartTiles final : public ISeaChart {
 public:
  CSeaChartTiles(NSkarnel::IRenderer2D* renderer, NSkarnel::ITextureManager* textures)
      : m_renderer(renderer), m_textures(textures), m_decoder(DecodeWorkers()) {}
  ~CSeaChartTiles() override { Release(); }

  void Init(const char* folder, int width, int height, int cacheSize) override;
  void Draw(int originX, int originY, int screenX, int screenY) override;
  void Release() override;
  int CachedTiles() const override { return int(m_cache.size()); }

 private:
  static int DecodeWorkers();
  using Tile = std::pair<int, int>;  // column, row
  struct SEntry {
    NSkarnel::TextureHandle texture;
    std::list<Tile>::iterator use;
  };
  static uint64_t Key(int column, int row) { return (uint64_t(uint32_t(column)) << 32) | uint32_t(row); }
  std::string PathOf(int column, int row) const;
  // The columns and rows of the chart, counted from its first tile along the top row and the
  // left column (chart positions are 16 bits: at most 128 tiles each way).
  static constexpr int kMaxTiles = 128;
  void FindExtent();
  bool OutsideChart(int column, int row) const;
  // Hands the tile's file to the decoder unless the tile is held, known to it or bad; true
  // when it did.
  bool Ask(int column, int row, bool urgent);
  // The tile's texture, made from its decoded picture on first need; 0 for a tile drawn as sea.
  NSkarnel::TextureHandle Fetch(int column, int row);
  void MarkBad(const Tile& tile, const std::string& path, const std::string& why);

  NSkarnel::IRenderer2D* m_renderer;
  NSkarnel::ITextureManager* m_textures;
  std::string m_folder;
  int m_width = 0, m_height = 0;
  int m_columns = 0, m_rows = 0;  // 0: no first tile, the extent unknown
  size_t m_capacity = 0;
  std::map<Tile, SEntry> m_cache;
  std::list<Tile> m_uses;  // most recently drawn first
  std::set<Tile> m_bad;    // logged once, drawn as sea from then on
  CPictureDecoder m_decoder;
};

}  // namespace NVlkExt
