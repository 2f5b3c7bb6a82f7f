#pragma once
// The political map's content. The map screen shows the whole sea chart at one scale per axis
// (screen size / chart size); the picture covers the screen. The area file has one byte per
// pixel of the overlay drawable, which lies at (8, 8) over the map with the map's size: the
// overlay shows its pixels from (8, 8) to its end stretched over (width - 16) x (height - 12)
// pixels at its place, so each byte is taken at the map point its pixel is drawn over: the
// number of the nearest of the towns made at a new game for a land pixel, 255 for sea.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "PlotGen.h"

namespace polmapgen {

// The political map screen's size, and the sea chart's size in map units.
constexpr int kMapWidth = 640, kMapHeight = 505;
constexpr int kChartWidth = 4864, kChartHeight = 3840;
// The towns a new game makes (0 to 59); the area file names only these.
constexpr int kTownNumbers = 60;
constexpr uint8_t kSea = 255;
// Where the overlay lies on the map, and the part of it drawn (left, top, right and bottom
// margins).
constexpr int kOverlayX = 8, kOverlayY = 8;
constexpr int kCropLeft = 8, kCropTop = 8, kCropRight = 8, kCropBottom = 4;

// The map point (in map pixels) the overlay's pixel (u, v) is drawn over, at its centre.
double OverlayToMapX(int u);
double OverlayToMapY(int v);

// The area file: kMapWidth x kMapHeight bytes, rows top to bottom.
std::vector<uint8_t> MakeAreaFile(const plotgen::SNavMask& nav, const std::vector<std::pair<int, int>>& towns);
// The map picture's RGB pixels.
std::vector<uint8_t> PaintMap(const plotgen::SNavMask& nav);

// Every file, by its path under data/; throws std::runtime_error on a fault.
std::map<std::string, std::vector<uint8_t>> MakePoliticalMapFiles(const plotgen::SNavMask& nav,
                                                                  const std::vector<std::pair<int, int>>& towns);

}  // namespace polmapgen
