/*
 * Turns the navigation mask and the town positions into the political map's three files.
 * MakePoliticalMapFiles first checks that the mask, at 4 chart units per cell, spans exactly the
 * chart. It then builds the area file by giving each land pixel of the overlay the number of its
 * nearest town, paints the picture from sub-pixel land samples shaded by distance to the coast,
 * and draws a small glow sprite. The area file and the picture both read the mask through LandAt,
 * turning map pixels into chart units with kScaleX and kScaleY.
 */
#include "PolMap.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <stdexcept>

#include "ChartTiles.h"

namespace polmapgen {
namespace {

// Map pixels per chart unit on each axis, 640/4864 ≈ 0.1316 and 505/3840 ≈ 0.1315; dividing a map
// coordinate by these gives chart units.
constexpr double kScaleX = double(kMapWidth) / kChartWidth, kScaleY = double(kMapHeight) / kChartHeight;
// How many map pixels out from the coast the shallow water's colour reaches.
constexpr int kShallow = 10;

// Channels are kept as doubles so that mixes keep their fractions until the final rounding.
struct SRgb {
  double r, g, b;
};
// kCoast is blended over pixels that hold both land and sea, and kFrame fills the border.
constexpr SRgb kDeepSea{104, 146, 178}, kShallowSea{168, 200, 214}, kLand{226, 208, 164}, kInland{204, 182, 132},
    kCoast{92, 70, 44}, kFrame{70, 48, 28};

// Linear blend from a (t = 0) to b (t = 1); t = 0.5 between kShallowSea and kDeepSea gives (136,
// 173, 196).
SRgb Mix(SRgb a, SRgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// A mask cell covers 4 × 4 chart units; floor sends negative coordinates to cell -1, and IsLand
// counts every cell outside the mask as land.
bool LandAt(const plotgen::SNavMask& nav, double chartX, double chartY) {
  return nav.IsLand(int(std::floor(chartX / 4.0)), int(std::floor(chartY / 4.0)));
}

// Steps from every pixel to the nearest one of the set (8 neighbours), at most `limit`.
std::vector<int> Distance(const std::vector<uint8_t>& set, int width, int height, int limit) {
  // Breadth-first search started from all set pixels at once, so the first distance a pixel
  // receives is already its fewest steps; pixels the search never reaches keep limit.
  std::vector<int> dist(set.size(), limit);
  std::deque<int> queue;
  for (size_t i = 0; i < set.size(); ++i)
    if (set[i]) {
      dist[i] = 0;
      queue.push_back(int(i));
    }
  while (!queue.empty()) {
    const int i = queue.front();
    queue.pop_front();
    const int x = i % width, y = i / width;
    // A pixel at limit - 1 does not spread, so no written value reaches limit: with limit 10 the
    // farthest written distance is 9 and all beyond stay 10.
    if (dist[size_t(i)] + 1 >= limit) continue;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        const size_t n = size_t(ny) * size_t(width) + size_t(nx);
        // Neighbours already as near or nearer are left alone, so each pixel is queued at most
        // once.
        if (dist[n] <= dist[size_t(i)] + 1) continue;
        dist[n] = dist[size_t(i)] + 1;
        queue.push_back(int(n));
      }
  }
  return dist;
}

// A 24 × 24 RGBA sprite; r is the distance from the centre as a share of the 12-pixel radius, so
// the corner pixel (0, 0) has r ≈ 1.36 and comes out fully transparent.
std::vector<uint8_t> PaintGlow() {
  constexpr int kSize = 24;
  std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const double dx = x + 0.5 - kSize / 2.0, dy = y + 0.5 - kSize / 2.0;
      const double r = std::sqrt(dx * dx + dy * dy) / (kSize / 2.0);
      const double soft = std::max(0.0, 1.0 - r);
      // A bright ring around a soft halo.
      const double ring = std::max(0.0, 1.0 - std::fabs(r - 0.62) / 0.12);
      const double alpha = std::min(1.0, soft * soft * 0.9 + ring);
      uint8_t* p = &rgba[(size_t(y) * kSize + size_t(x)) * 4];
      p[0] = 255;
      // On the ring the colour moves from (255, 236, 140) toward (255, 196, 40).
      p[1] = uint8_t(std::lround(236 - 40 * ring));
      p[2] = uint8_t(std::lround(140 - 100 * ring));
      p[3] = uint8_t(std::lround(255 * alpha));
    }
  return chartgen::EncodePngRgba(kSize, kSize, rgba);
}

}  // namespace

// Pixel centre u + 0.5, less the left crop, stretched by 624/632 and shifted by the overlay's 8; u
// = 8 gives about 8.49 and u = 639 about 631.51.
double OverlayToMapX(int u) {
  return kOverlayX + (u + 0.5 - kCropLeft) * double(kMapWidth - kCropLeft - kCropRight) / double(kMapWidth - kCropLeft);
}
// The same on the vertical axis, with the stretch 493/497.
double OverlayToMapY(int v) {
  return kOverlayY + (v + 0.5 - kCropTop) * double(kMapHeight - kCropTop - kCropBottom) / double(kMapHeight - kCropTop);
}

std::vector<uint8_t> MakeAreaFile(const plotgen::SNavMask& nav, const std::vector<std::pair<int, int>>& towns) {
  std::vector<std::pair<double, double>> places;
  std::vector<uint8_t> numbers;
  // Only indices below kTownNumbers are used; a negative coordinate marks a town as absent, and
  // numbers keeps each town's own index, so gaps do not renumber the rest.
  for (int n = 0; n < kTownNumbers && n < int(towns.size()); ++n) {
    const auto [x, y] = towns[size_t(n)];
    if (x < 0 || y < 0) continue;
    places.emplace_back(double(x), double(y));
    numbers.push_back(uint8_t(n));
  }
  // Without at least one town the nearest-town search below has nothing to pick.
  if (places.empty()) throw std::runtime_error("no town positions");
  std::vector<uint8_t> area(size_t(kMapWidth) * kMapHeight, kSea);
  for (int v = 0; v < kMapHeight; ++v)
    for (int u = 0; u < kMapWidth; ++u) {
      // Back to chart units, the units of the town positions.
      const double cx = OverlayToMapX(u) / kScaleX, cy = OverlayToMapY(v) / kScaleY;
      if (!LandAt(nav, cx, cy)) continue;
      size_t best = 0;
      double bestDistance = -1;
      // Squared distance is enough to compare; the strict < keeps the earlier town on a tie, and
      // -1 means no town is chosen yet.
      for (size_t t = 0; t < places.size(); ++t) {
        const double dx = places[t].first - cx, dy = places[t].second - cy;
        const double d = dx * dx + dy * dy;
        if (bestDistance < 0 || d < bestDistance) {
          bestDistance = d;
          best = t;
        }
      }
      area[size_t(v) * kMapWidth + size_t(u)] = numbers[best];
    }
  return area;
}

std::vector<uint8_t> PaintMap(const plotgen::SNavMask& nav) {
  // Each pixel is sampled on a 3 × 3 grid, so landShare moves in ninths; a pixel with both land
  // and sea samples is in both sets and sits at distance 0 from each.
  constexpr int kSamples = 3;
  const size_t count = size_t(kMapWidth) * kMapHeight;
  std::vector<double> landShare(count);
  std::vector<uint8_t> land(count), sea(count);
  for (int v = 0; v < kMapHeight; ++v)
    for (int u = 0; u < kMapWidth; ++u) {
      int hits = 0;
      for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i)
          hits += LandAt(nav, (u + (i + 0.5) / kSamples) / kScaleX, (v + (j + 0.5) / kSamples) / kScaleY) ? 1 : 0;
      const size_t p = size_t(v) * kMapWidth + size_t(u);
      landShare[p] = double(hits) / (kSamples * kSamples);
      land[p] = hits > 0;
      sea[p] = hits < kSamples * kSamples;
    }
  // Water shades from kShallowSea at the coast to pure kDeepSea at 10 steps or more, and land from
  // kLand to kInland the same way; at 5 steps the colour is halfway.
  const std::vector<int> toLand = Distance(land, kMapWidth, kMapHeight, kShallow);
  const std::vector<int> toSea = Distance(sea, kMapWidth, kMapHeight, kShallow);
  std::vector<uint8_t> rgb(count * 3);
  for (int v = 0; v < kMapHeight; ++v)
    for (int u = 0; u < kMapWidth; ++u) {
      const size_t p = size_t(v) * kMapWidth + size_t(u);
      const SRgb water = Mix(kShallowSea, kDeepSea, double(toLand[p]) / kShallow);
      const SRgb ground = Mix(kLand, kInland, double(toSea[p]) / kShallow);
      // Blends water and ground by land share, so 4 land samples of 9 give 0.44 ground.
      SRgb c = Mix(water, ground, landShare[p]);
      // The coast line where land and sea share a pixel.
      if (landShare[p] > 0 && landShare[p] < 1) c = Mix(c, kCoast, 0.55);
      // The three outermost pixels on every side become kFrame, whatever lies beneath them.
      const int edge = std::min({u, v, kMapWidth - 1 - u, kMapHeight - 1 - v});
      if (edge < 3) c = kFrame;
      rgb[p * 3] = uint8_t(std::lround(c.r));
      rgb[p * 3 + 1] = uint8_t(std::lround(c.g));
      rgb[p * 3 + 2] = uint8_t(std::lround(c.b));
    }
  return rgb;
}

std::map<std::string, std::vector<uint8_t>> MakePoliticalMapFiles(const plotgen::SNavMask& nav,
                                                                  const std::vector<std::pair<int, int>>& towns) {
  // The mask must be exactly 1216 × 960 cells, which makes the scales above match it.
  if (nav.width * 4 != kChartWidth || nav.height * 4 != kChartHeight)
    throw std::runtime_error("the navigation mask does not cover the chart");
  std::map<std::string, std::vector<uint8_t>> files;
  files["images/interface/CV2_Politische_Karte.raw"] = MakeAreaFile(nav, towns);
  chartgen::SImage map{kMapWidth, kMapHeight, PaintMap(nav)};
  files["images/interface/autohandelkarte.yor"] = chartgen::EncodePng(map);
  files["images/interface/politkarte_glow.yor"] = PaintGlow();
  return files;
}

}  // namespace polmapgen
