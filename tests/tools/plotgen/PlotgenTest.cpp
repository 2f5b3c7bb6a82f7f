/*
 * Checks plotgen. It checks that the 80 house-plot records built from the nav matrix, the town
 * positions in verstecke.ini and the gun range in BattleConst.ini match the committed files byte
 * for byte and each has the record size. On a drawn mask it checks which sides FindSides picks,
 * and it checks how ReadNavMask and ReadTownPositions treat bad and partial input.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "HarbourCoast.h"
#include "PlotGen.h"

#include "support/BuildTree.h"

namespace {
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

TEST(Plotgen, WritesTheCommittedPlotsAgain) {
  const plotgen::SNavMask mask = plotgen::ReadNavMask(ReadFile(SourcePath("data/NavData/nav_matrix.dat")));
  const std::vector<uint8_t> ini = ReadFile(SourcePath("data/Data/verstecke.ini"));
  const auto files = plotgen::MakeAllPlots(mask, plotgen::ReadTownPositions(std::string(ini.begin(), ini.end())),
                                           plotgen::GunRange(SourcePath("data/Data/BattleConst.ini")));
  ASSERT_EQ(files.size(), 80u);
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    EXPECT_EQ(bytes.size(), CHouseMap::kRecordSize);
    EXPECT_TRUE(ReadFile(SourcePath("data/") + name) == bytes) << "run plotgen again";
  }
}

TEST(Plotgen, SidesFaceTheOpenWater) {
  // Land in the west half, sea in the east: the sea lies east (2); a bay opening to the
  // south-east turns the ship side to its neighbour.
  plotgen::SNavMask mask;
  mask.width = 64;
  mask.height = 64;
  mask.land.assign(64 * 64, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 32; ++x) mask.land[y * 64 + x] = 1;
  uint8_t sea = 0, ship = 0;
  // The point is in map units: cell (33, 32), one cell east of the coast at x = 31, so both sides
  // point east.
  plotgen::FindSides(mask, 33 * 4, 32 * 4, sea, ship);
  EXPECT_EQ(sea, 2);
  EXPECT_EQ(ship, 2);
  for (int y = 0; y < 34; ++y)
    for (int x = 32; x < 40; ++x) mask.land[y * 64 + x] = 1;
  plotgen::FindSides(mask, 33 * 4, 35 * 4, sea, ship);
  EXPECT_TRUE(sea == 1 || sea == 2);
  // Adding 9 and taking the result modulo 8 keeps the ring of eight directions positive: with sea
  // 2, ship 1 gives 0, ship 2 gives 1 and ship 3 gives 2, so the ship side may differ from the sea
  // side by at most one step.
  EXPECT_LE((ship - sea + 9) % 8, 2);
}

TEST(Plotgen, RefusesAMaskOfTheWrongSize) {
  EXPECT_THROW(plotgen::ReadNavMask({1, 0, 1, 0}), std::runtime_error);
  EXPECT_THROW(plotgen::ReadNavMask({8, 0, 1, 0, 0, 0}), std::runtime_error);
  EXPECT_EQ(plotgen::ReadNavMask({8, 0, 1, 0, 0x80}).land[0], 1);
  // Only [AnfahrPos] is read: Anzahl=2 gives two entries, the missing Pos0 stays at -1, and a
  // trailing CR is accepted.
  const auto towns = plotgen::ReadTownPositions("[Other]\nPos0=1,2,0\n[AnfahrPos]\nAnzahl=2\nPos1=40,80,0\r\n");
  ASSERT_EQ(towns.size(), 2u);
  EXPECT_EQ(towns[0].first, -1);
  EXPECT_EQ(towns[1], (std::pair<int, int>{40, 80}));
}
