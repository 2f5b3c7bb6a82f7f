/*
 * Checks polmapgen against the committed nav matrix and town positions. It checks that the three
 * political map files come out byte for byte as committed. It also checks that the area file marks
 * an overlay pixel as kSea exactly where the nav mask is water, and otherwise holds a town number
 * below kTownNumbers. The land pixel nearest each town must carry that town's number. SInput reads
 * both inputs afresh for each test that builds it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PolMap.h"

#include "support/BuildTree.h"

namespace {
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SInput {
  // Default member initialisers run before the constructor body, so the mask is read before the
  // towns.
  plotgen::SNavMask nav = plotgen::ReadNavMask(ReadFile(SourcePath("data/NavData/nav_matrix.dat")));
  std::vector<std::pair<int, int>> towns;
  SInput() {
    const std::vector<uint8_t> ini = ReadFile(SourcePath("data/Data/verstecke.ini"));
    towns = plotgen::ReadTownPositions(std::string(ini.begin(), ini.end()));
  }
};
}  // namespace

TEST(Polmapgen, DrawsTheCommittedFilesAgain) {
  const SInput in;
  const auto files = polmapgen::MakePoliticalMapFiles(in.nav, in.towns);
  ASSERT_EQ(files.size(), 3u);
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(ReadFile(SourcePath("data/") + name) == bytes) << "run polmapgen again";
  }
}

TEST(Polmapgen, LandNamesTheNearestNewGameTownAndSeaIsFree) {
  const SInput in;
  const std::vector<uint8_t> area = polmapgen::MakeAreaFile(in.nav, in.towns);
  ASSERT_EQ(area.size(), size_t(polmapgen::kMapWidth) * polmapgen::kMapHeight);
  size_t land = 0;
  for (int v = 0; v < polmapgen::kMapHeight; ++v)
    for (int u = 0; u < polmapgen::kMapWidth; ++u) {
      const uint8_t number = area[size_t(v) * polmapgen::kMapWidth + size_t(u)];
      // Overlay pixel to map pixel through OverlayToMapX and OverlayToMapY, then scaled to chart
      // units; dividing by 4 gives the nav cell below.
      const double cx = polmapgen::OverlayToMapX(u) * polmapgen::kChartWidth / polmapgen::kMapWidth;
      const double cy = polmapgen::OverlayToMapY(v) * polmapgen::kChartHeight / polmapgen::kMapHeight;
      const bool isLand = in.nav.IsLand(int(cx / 4), int(cy / 4));
      ASSERT_EQ(number == polmapgen::kSea, !isLand) << u << "," << v;
      if (!isLand) continue;
      ++land;
      ASSERT_LT(number, polmapgen::kTownNumbers);
    }
  // Requires more than a tenth of the pixels to be land, so a mostly blank area file cannot pass
  // the loops above.
  EXPECT_GT(land, area.size() / 10);
  // Every town's own coast is its area: the land pixel nearest to each town names it (an island
  // smaller than a pixel of the map has none).
  for (int n = 0; n < polmapgen::kTownNumbers; ++n) {
    const auto [x, y] = in.towns[size_t(n)];
    // The overlay pixel drawn over the town's place on the map.
    int u = 0, v = 0;
    while (u + 1 < polmapgen::kMapWidth && polmapgen::OverlayToMapX(u + 1) <= x * double(polmapgen::kMapWidth) / polmapgen::kChartWidth) ++u;
    while (v + 1 < polmapgen::kMapHeight && polmapgen::OverlayToMapY(v + 1) <= y * double(polmapgen::kMapHeight) / polmapgen::kChartHeight) ++v;
    int best = -1;
    // Searches squares of growing radius up to 6 around that pixel, row by row, and stops at the
    // first land pixel; the inner break ends a row and the best < 0 conditions end the outer
    // loops.
    for (int r = 0; r <= 6 && best < 0; ++r)
      for (int dv = -r; dv <= r && best < 0; ++dv)
        for (int du = -r; du <= r; ++du) {
          const int pu = u + du, pv = v + dv;
          if (pu < 0 || pv < 0 || pu >= polmapgen::kMapWidth || pv >= polmapgen::kMapHeight) continue;
          const uint8_t b = area[size_t(pv) * polmapgen::kMapWidth + size_t(pu)];
          if (b != polmapgen::kSea) {
            best = b;
            break;
          }
        }
    // Towns with no land within 6 pixels are skipped.
    if (best >= 0) {
      EXPECT_EQ(best, n) << "town " << n;
    }
  }
}
