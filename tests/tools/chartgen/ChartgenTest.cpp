/*
 * Tests that the chart generator paints the committed chart tiles byte for byte from the committed
 * fine land mask and the navigation matrix, that every open-sea cell of the navigation matrix is
 * painted as sea, and that a small made-up island is painted as expected. ReadFile loads a whole
 * file, and NavMask repacks the navigation matrix that plotgen reads into a chartgen mask. The
 * first two tests therefore measure against the same grid the game ships.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ChartTiles.h"
#include "PlotGen.h"

#include "support/BuildTree.h"

namespace {
// A file that cannot be opened reads as an empty vector, so the comparisons below then fail
// instead of throwing.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

chartgen::SMask NavMask() {
  const plotgen::SNavMask nav = plotgen::ReadNavMask(ReadFile(SourcePath("data/NavData/nav_matrix.dat")));
  return chartgen::SMask{nav.width, nav.height, nav.land};
}
}  // namespace

TEST(Chartgen, PaintsTheCommittedChartAgain) {
  const chartgen::SMask fine = chartgen::DecodeMask(ReadFile(SourcePath(chartgen::kMaskFile)));
  ASSERT_EQ(fine.width, chartgen::kChartWidth);
  ASSERT_EQ(fine.height, chartgen::kChartHeight);
  const auto files = chartgen::MakeChartFiles(fine, NavMask());
  // One file per tile plus one more.
  ASSERT_EQ(files.size(), size_t(chartgen::kTileColumns * chartgen::kTileRows + 1));
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(ReadFile(SourcePath("data/") + name) == bytes) << "run chartgen again";
  }
}

TEST(Chartgen, OpenSeaOfTheNavigationMaskIsPaintedAsSea) {
  // Every sea cell with sea all round is sea in every one of its 4 x 4 pixels; at the coasts
  // the finer coastline may differ by a cell.
  const chartgen::SMask nav = NavMask();
  int checked = 0;
  for (int c = 0; c < chartgen::kTileColumns; ++c)
    for (int r = 0; r < chartgen::kTileRows; ++r) {
      const std::string name = SourcePath("data/images/karte/images/map" + std::to_string(c) + "_" + std::to_string(r) + ".yor");
      const chartgen::SImage tile = chartgen::DecodePng(ReadFile(name));
      ASSERT_EQ(tile.width, chartgen::kTileSize);
      for (int y = 0; y < chartgen::kTileSize; ++y)
        for (int x = 0; x < chartgen::kTileSize; ++x) {
          // Each navigation cell covers 4 x 4 pixels: for example, x = 9 in tile column 0 gives cx
          // = 2.
          const int cx = (c * chartgen::kTileSize + x) / 4, cy = (r * chartgen::kTileSize + y) / 4;
          // Cells on the grid's border are never open, because their ring of neighbours would
          // leave the grid.
          bool open = cx > 0 && cy > 0 && cx + 1 < nav.width && cy + 1 < nav.height;
          for (int dy = -1; dy <= 1 && open; ++dy)
            for (int dx = -1; dx <= 1 && open; ++dx) open = !nav.IsLand(cx + dx, cy + dy);
          if (!open) continue;
          ++checked;
          ASSERT_TRUE(chartgen::LooksLikeSea(&tile.rgb[size_t(y * tile.width + x) * 3]))
              << "tile " << c << "," << r << " pixel " << x << "," << y;
        }
    }
  // The count keeps the test from passing by checking next to nothing.
  EXPECT_GT(checked, 8000000);
}

TEST(Chartgen, SeaAndLandTellApartAndTheMaskRoundTrips) {
  // A small island in open water: the coast line rings it, the sea deepens away from it.
  chartgen::SMask nav{8, 8, std::vector<uint8_t>(64, 0)};
  // Fine pixels 12 to 19 fall in navigation cells 12 / 4 = 3 and 19 / 4 = 4, so the two masks
  // agree on the island.
  chartgen::SMask fine{32, 32, std::vector<uint8_t>(32 * 32, 0)};
  for (int y = 12; y < 20; ++y)
    for (int x = 12; x < 20; ++x) fine.land[size_t(y * 32 + x)] = 1;
  nav.land[3 * 8 + 3] = nav.land[3 * 8 + 4] = nav.land[4 * 8 + 3] = nav.land[4 * 8 + 4] = 1;
  const chartgen::SImage chart = chartgen::PaintChart(fine, nav);
  auto px = [&](int x, int y) { return &chart.rgb[size_t(y * 32 + x) * 3]; };
  EXPECT_FALSE(chartgen::LooksLikeSea(px(15, 15)));
  EXPECT_FALSE(chartgen::LooksLikeSea(px(12, 12)));
  EXPECT_TRUE(chartgen::LooksLikeSea(px(2, 2)));
  // The pixel at (10, 15) lies two pixels off the island's edge at x = 12.
  EXPECT_LT(px(2, 2)[0] + px(2, 2)[1], px(10, 15)[0] + px(10, 15)[1]);  // darker offshore
  EXPECT_EQ(chartgen::DecodeMask(chartgen::EncodeMask(fine)).land, fine.land);
  // A 4 x 4 navigation mask does not match the 32 x 32 fine mask at 4 pixels per cell, which needs
  // 8 x 8.
  EXPECT_THROW(chartgen::PaintChart(fine, chartgen::SMask{4, 4, std::vector<uint8_t>(16, 0)}), std::runtime_error);
}
