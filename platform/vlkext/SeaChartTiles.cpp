#include "vlkext/SeaChartTiles.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "archive/Archive.h"
#include "yor/Yor.h"

#include "kestrand/Logging.h"

namespace NVlkExt {
namespace {
// Floor division: tiles left of or above the chart have negative numbers.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

void CSeaChartTiles::Init(const char* folder, int width, int height, int cacheSize) {
  Release();
  m_folder = folder ? folder : "";
  m_width = std::max(0, width);
  m_height = std::max(0, height);
  // At least the tiles of one view, so a frame never throws out what it is about to draw.
  const int columns = m_width / kTileSize + 2, rows = m_height / kTileSize + 2;
  m_capacity = size_t(std::max(cacheSize, columns * rows));
  FindExtent();
}

void CSeaChartTiles::FindExtent() {
  m_columns = m_rows = 0;
  ARC_HANDLE archive = m_textures ? m_textures->GetArchiveHandle() : nullptr;
  if (!archive) return;
  while (m_columns < kMaxTiles && arc_Exists(archive, PathOf(m_columns, 0).c_str())) ++m_columns;
  while (m_rows < kMaxTiles && arc_Exists(archive, PathOf(0, m_rows).c_str())) ++m_rows;
}

bool CSeaChartTiles::OutsideChart(int column, int row) const {
  // Without a first tile the extent is unknown: every tile is asked for, and the missing logged.
  return column < 0 || row < 0 || (m_columns > 0 && column >= m_columns) || (m_rows > 0 && row >= m_rows);
}

void CSeaChartTiles::Release() {
  m_decoder.Clear();
  for (auto& [tile, entry] : m_cache)
    if (m_textures && entry.texture) m_textures->ReleaseTexture(entry.texture);
  m_cache.clear();
  m_uses.clear();
  m_bad.clear();
}

int CSeaChartTiles::DecodeWorkers() {
  // Half the processors at most: the software rasterizer has threads of its own.
  return std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 3);
}

std::string CSeaChartTiles::PathOf(int column, int row) const {
  char name[32];
  std::snprintf(name, sizeof name, "map%d_%d.yor", column, row);
  return m_folder + name;
}

void CSeaChartTiles::MarkBad(const Tile& tile, const std::string& path, const std::string& why) {
  NKestrand::Log().Printf(0, "VlkExt: the chart tile %s is missing or damaged (%s); drawn as sea\n", path.c_str(),
                          why.c_str());
  m_bad.insert(tile);
}

bool CSeaChartTiles::Ask(int column, int row, bool urgent) {
  const Tile tile{column, row};
  if (OutsideChart(column, row) || !m_textures || m_bad.count(tile)) return false;
  if (auto found = m_cache.find(tile); found != m_cache.end()) {
    // A held tile of the view counts as drawn now, so that the tiles made for this frame do
    // not push it out before it is drawn.
    if (urgent) m_uses.splice(m_uses.begin(), m_uses, found->second.use);
    return false;
  }
  const uint64_t key = Key(column, row);
  if (m_decoder.Known(key)) return false;
  // The file is read here: the archives are the drawing thread's.
  const std::string path = PathOf(column, row);
  ARC_FILE file = arc_CreateFile(m_textures->GetArchiveHandle(), path.c_str());
  if (!file) {
    MarkBad(tile, path, "no such file");
    return false;
  }
  std::vector<char> bytes(size_t(std::max(0, arc_FileLength(file))));
  bytes.resize(size_t(std::max(0, arc_Read(file, bytes.data(), int(bytes.size())))));
  arc_ReleaseFile(file);
  m_decoder.Request(key, std::move(bytes), path, urgent);
  return true;
}

NSkarnel::TextureHandle CSeaChartTiles::Fetch(int column, int row) {
  const Tile tile{column, row};
  if (OutsideChart(column, row) || !m_textures || m_bad.count(tile)) return 0;
  auto found = m_cache.find(tile);
  if (found != m_cache.end()) {
    m_uses.splice(m_uses.begin(), m_uses, found->second.use);
    return found->second.texture;
  }
  CPictureDecoder::SResult decoded;
  if (!m_decoder.Take(Key(column, row), decoded, true)) {
    Ask(column, row, true);
    if (!m_decoder.Take(Key(column, row), decoded, true)) return 0;
  }
  const std::string path = PathOf(column, row);
  if (!decoded.picture) {
    MarkBad(tile, path, decoded.error);
    return 0;
  }
  if (decoded.picture->Width() != kTileSize || decoded.picture->Height() != kTileSize) {
    NKestrand::Log().Printf(0, "VlkExt: the chart tile %s is not %d x %d; drawn as sea\n", path.c_str(), kTileSize, kTileSize);
    m_bad.insert(tile);
    return 0;
  }
  NSkarnel::TextureDesc desc;
  desc.width = desc.height = kTileSize;
  const NSkarnel::TextureHandle texture = m_textures->CreateTexture(path.c_str(), NSkarnel::kTextureKindPicture, desc);
  m_textures->WritePixels(texture, decoded.picture->Pixels(), kTileSize * 4);
  while (m_cache.size() >= m_capacity && !m_uses.empty()) {
    const Tile old = m_uses.back();
    m_uses.pop_back();
    m_textures->ReleaseTexture(m_cache[old].texture);
    m_cache.erase(old);
  }
  m_uses.push_front(tile);
  m_cache[tile] = SEntry{texture, m_uses.begin()};
  return texture;
}

void CSeaChartTiles::Draw(int originX, int originY, int screenX, int screenY) {
  if (!m_renderer || m_width <= 0 || m_height <= 0) return;
  const uint32_t colour = m_renderer->GetColor(), mode = m_renderer->GetDrawMode();
  const NSkarnel::TextureHandle bound = m_renderer->GetTexture();
  const int firstColumn = FloorDiv(originX, kTileSize), firstRow = FloorDiv(originY, kTileSize);
  const int lastColumn = FloorDiv(originX + m_width - 1, kTileSize), lastRow = FloorDiv(originY + m_height - 1, kTileSize);
  // Every tile of the view not held is asked for before the first is drawn, so that they are
  // decoded side by side.
  bool jumped = false;
  for (int row = firstRow; row <= lastRow; ++row)
    for (int column = firstColumn; column <= lastColumn; ++column) jumped |= Ask(column, row, true);
  for (int row = firstRow; row <= lastRow; ++row)
    for (int column = firstColumn; column <= lastColumn; ++column) {
      // The part of the tile inside the drawn area, in map points.
      const int left = std::max(column * kTileSize, originX), top = std::max(row * kTileSize, originY);
      const int right = std::min((column + 1) * kTileSize, originX + m_width);
      const int bottom = std::min((row + 1) * kTileSize, originY + m_height);
      const NSkarnel::FRect dest{float(screenX + left - originX), float(screenY + top - originY),
                                 float(screenX + right - originX), float(screenY + bottom - originY)};
      const NSkarnel::TextureHandle texture = Fetch(column, row);
      if (texture) {
        const NSkarnel::FRect source{float(left - column * kTileSize), float(top - row * kTileSize),
                                     float(right - column * kTileSize), float(bottom - row * kTileSize)};
        m_renderer->SetColor(0xFFFFFFFFu);
        m_renderer->SetTexture(texture);
        m_renderer->SetDrawMode(NSkarnel::kDrawPicture);
        m_renderer->DrawRect(dest, &source);
      } else {
        m_renderer->SetColor(kSeaColour);
        m_renderer->SetTexture(0);
        m_renderer->SetDrawMode(NSkarnel::kDrawFlat);
        m_renderer->DrawRect(dest);
      }
    }
  m_renderer->SetTexture(bound);
  m_renderer->SetDrawMode(mode);
  m_renderer->SetColor(colour);
  // The ring of tiles around the view, decoded ahead of need; what lies farther is forgotten.
  // A frame that had tiles of its own to decode leaves the ring to the next one: its workers
  // would only compete with the rest of an already long frame.
  for (int row = firstRow - 1; row <= lastRow + 1 && !jumped; ++row)
    for (int column = firstColumn - 1; column <= lastColumn + 1; ++column)
      if (row < firstRow || row > lastRow || column < firstColumn || column > lastColumn) Ask(column, row, false);
  m_decoder.Keep([&](uint64_t key) {
    const int column = int(uint32_t(key >> 32)), row = int(uint32_t(key));
    return column >= firstColumn - 1 && column <= lastColumn + 1 && row >= firstRow - 1 && row <= lastRow + 1;
  });
}

}  // namespace NVlkExt
