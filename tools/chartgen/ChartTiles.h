#pragma once
// The sea chart's pictures: the 19 x 15 tiles of 256 x 256 pixels the chart background draws
// ("images/karte/images/map<column>_<row>.yor") and the minimap's background
// ("images/Minimap_BG.yor"), painted from a land mask of the real coastline at one pixel per
// map unit: sea shaded from the coast out to open water, the coast line, land shaded inland.
// Where the navigation mask has open sea (a sea cell with sea all round it) the chart shows
// sea, so no ship is ever drawn on land away from the coasts.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace chartgen {

constexpr int kChartWidth = 4864, kChartHeight = 3840;
constexpr int kTileSize = 256, kTileColumns = kChartWidth / kTileSize, kTileRows = kChartHeight / kTileSize;
constexpr int kMinimapWidth = 190, kMinimapHeight = 150;
// The committed mask, relative to the source tree.
constexpr const char* kMaskFile = "tools/chartgen/chart_mask.png";

// width x height bytes, row 0 north, 1 = land.
struct SMask {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> land;
  bool IsLand(int x, int y) const { return land[size_t(y) * size_t(width) + size_t(x)] != 0; }
};

struct SImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows top to bottom
};

// The mask as a two-colour PNG and back; throws std::runtime_error on a fault.
std::vector<uint8_t> EncodeMask(const SMask& mask);
SMask DecodeMask(const std::vector<uint8_t>& png);

// Paints the whole chart: `fine` is the chart-sized mask, `nav` the navigation mask (one cell
// for 4 x 4 pixels).
SImage PaintChart(const SMask& fine, const SMask& nav);
// The picture scaled down, each pixel the average of the pixels it covers.
SImage Shrink(const SImage& image, int width, int height);
// A part of the picture.
SImage Cut(const SImage& image, int left, int top, int width, int height);
// PNG bytes of an RGB picture (what the game's ".yor" pictures hold); throws on a fault.
std::vector<uint8_t> EncodePng(const SImage& image);
// PNG bytes of RGBA pixels (rows top to bottom); throws on a fault.
std::vector<uint8_t> EncodePngRgba(int width, int height, const std::vector<uint8_t>& rgba);
// The RGB pixels of a PNG; throws on a fault.
SImage DecodePng(const std::vector<uint8_t>& png);

// Every file of the chart, by its path under data/.
std::map<std::string, std::vector<uint8_t>> MakeChartFiles(const SMask& fine, const SMask& nav);

// What a painted pixel shows.
bool LooksLikeSea(const uint8_t* rgb);

}  // namespace chartgen
