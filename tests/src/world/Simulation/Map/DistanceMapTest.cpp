/*
 * Tests the town distance table. It checks the save format (a size byte, size×size 16-bit
 * distances row by row, then an end byte) and the refusal of damaged images. It also checks route
 * lengths summed leg by leg, building the table from a file of exactly 7200 bytes or else from
 * routes, and growing the table when a town takes a higher slot.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NavTestData.h"
#include "Simulation/Map/DistanceMap.h"
#include "Simulation/Templates/MemStream.h"

using navtest::Middle;
using navtest::WallChart;

namespace {

// Cell i holds first+i, so the distance from a to b reads first + a×size + b.
std::vector<uint8_t> TableImage(uint8_t size, uint16_t first) {
  return MemStream::SaveTwoPass([&](MemStream& s) {
    s.WriteU8(size);
    for (int i = 0; i < size * size; ++i) s.WriteU16(uint16_t(first + i));
    s.WriteU8(CDistanceMap::kEndByte);
  });
}

}  // namespace

TEST(DistanceMap, SaveAndLoad) {
  CDistanceMap map;
  std::vector<uint8_t> image = TableImage(60, 0);
  MemStream in(image.data(), image.size());
  map.Load(in, 2000);
  EXPECT_EQ(map.GetSize(), 60);
  // Row 1, column 2 is cell 1×60+2 = 62, which holds 62. A row index equal to the size is out of
  // range and gives kNone.
  EXPECT_EQ(map.GetDistance(1, 2), 62);
  EXPECT_EQ(map.GetDistance(60, 0), CDistanceMap::kNone);
  EXPECT_EQ(MemStream::SaveTwoPass([&](MemStream& s) { map.Save(s); }), image);

  map.Clear();
  const std::vector<uint8_t> empty = MemStream::SaveTwoPass([&](MemStream& s) { map.Save(s); });
  // A cleared map saves as size 0 followed directly by the end byte.
  EXPECT_EQ(empty, (std::vector<uint8_t>{0, CDistanceMap::kEndByte}));

  // A wrong end byte is refused at kLineEnd. An image cut to 100 bytes also throws and leaves the
  // map empty instead of half-filled.
  image.back() = 0x7D;
  MemStream badEnd(image.data(), image.size());
  try {
    map.Load(badEnd, 2000);
    ADD_FAILURE() << "a wrong end byte was accepted";
  } catch (const CLoadExeption& e) {
    EXPECT_EQ(e.GetLine(), CDistanceMap::kLineEnd);
  }
  image.resize(100);
  MemStream cut(image.data(), image.size());
  EXPECT_THROW(map.Load(cut, 2000), CLoadExeption);
  EXPECT_EQ(map.GetSize(), 0);
}

TEST(DistanceMap, RouteDistancesSumWholeLegsAndNeverWrap) {
  CPosList route;
  for (CMapPos p : {CMapPos(0, 0), CMapPos(1, 1), CMapPos(4, 5)}) route.Append(p);
  // Each leg adds whole units: (0,0) to (1,1) counts 1, and (1,1) to (4,5), a 3-4-5 triangle,
  // counts 5, for a total of 6.
  EXPECT_EQ(CDistanceMap::RouteDistance(route), 1 + 5);
  CPosList far;
  // Three legs of 30000 units would total 90000, which does not fit in 16 bits, so the sum is held
  // at kFarthest instead of wrapping.
  for (CMapPos p : {CMapPos(0, 0), CMapPos(30000, 0), CMapPos(0, 0), CMapPos(30000, 0)}) far.Append(p);
  EXPECT_EQ(CDistanceMap::RouteDistance(far), CDistanceMap::kFarthest);
}

TEST(DistanceMap, AMissingFileOrOneOfAnyOtherSizeIsComputedFromRoutes) {
  // -1 means no file at all. 7199 and 7201 are one byte off the 7200 bytes a 60-town table takes
  // (60×60×2), so each of these cases builds a two-town table from the routes around the wall.
  for (int bytes : {-1, 7199, 7201}) {
    std::vector<std::pair<std::string, std::string>> files;
    if (bytes >= 0) files.emplace_back("data/TownDistances.ini", std::string(size_t(bytes), '\x01'));
    const navtest::CInstalledChart chart(WallChart(), files);
    navtest::CTestTownSites towns;
    const CStadtHandle west = towns.Add(0, Middle(4, 4)), east = towns.Add(1, Middle(28, 4));
    NavData().ResizeTownRouteCache(1);
    CDistanceMap map;
    map.Init();
    ASSERT_EQ(map.GetSize(), 2) << bytes;
    EXPECT_EQ(map.GetDistance(0, 0), 0);
    const uint16_t around = map.ComputeDistance(west, east);
    EXPECT_GT(around, 24 * 4);  // longer than the straight line through the wall
    EXPECT_EQ(map.GetDistance(0, 1), around);
    EXPECT_EQ(map.GetDistance(1, 0), map.ComputeDistance(east, west));
    EXPECT_EQ(map.GetTownDistance(west, east), around);
    // A town handle that has no site gives kNone, both from ComputeDistance and from the table
    // lookup.
    EXPECT_EQ(map.ComputeDistance(west, CStadtHandle::Make(7, 1)), CDistanceMap::kNone);
    EXPECT_EQ(map.GetTownDistance(west, CStadtHandle::Make(7, 1)), CDistanceMap::kNone);
  }
  {
    // A file of exactly 7200 bytes of 0x01 loads as a 60-town table in which every cell, the
    // diagonal included, reads 0x0101.
    const navtest::CInstalledChart exact(WallChart(), {{"data/TownDistances.ini", std::string(7200, '\x01')}});
    CDistanceMap map;
    map.Init();
    EXPECT_EQ(map.GetSize(), 60);
    EXPECT_EQ(map.GetDistance(59, 59), 0x0101);
  }
  // Without navigation data (nor a file) a new game still gets its table: of unknown distances.
  navtest::CTestTownSites towns;
  const CStadtHandle west = towns.Add(0, Middle(4, 4)), east = towns.Add(1, Middle(28, 4));
  CDistanceMap map;
  map.Init();
  ASSERT_EQ(map.GetSize(), 2);
  EXPECT_EQ(map.GetTownDistance(west, east), CDistanceMap::kNone);
  EXPECT_EQ(map.GetTownDistance(east, east), 0);
}

// A 60-town table is loaded and a town is added in slot 61, which grows the table to 62. Rows 1 to
// 59 keep 1000 + a×60 + b, and row 0 is sampled at one cell. Slot 61's row and column are computed
// from routes, and the empty slot 60 reads 0.
TEST(DistanceMap, AddingAHigherSlotKeepsTheTable) {
  const navtest::CInstalledChart chart(WallChart());
  navtest::CTestTownSites towns;
  towns.Add(0, Middle(4, 4));
  const CStadtHandle added = towns.Add(61, Middle(28, 4));
  NavData().ResizeTownRouteCache(61);
  CDistanceMap map;
  std::vector<uint8_t> image = TableImage(60, 1000);
  MemStream in(image.data(), image.size());
  map.Load(in, 2000);
  map.AddTown(added);
  ASSERT_EQ(map.GetSize(), 62);
  int kept = 0;
  for (uint16_t a = 1; a < 60; ++a)
    for (uint16_t b = 0; b < 60; ++b) kept += map.GetDistance(a, b) == 1000 + a * 60 + b ? 1 : 0;
  EXPECT_EQ(kept, 59 * 60);
  EXPECT_EQ(map.GetDistance(0, 5), 1005);
  EXPECT_EQ(map.GetDistance(0, 61), map.ComputeDistance(towns.sites[0].town, added));
  EXPECT_GT(map.GetDistance(61, 0), 0);
  EXPECT_EQ(map.GetDistance(61, 61), 0);
  EXPECT_EQ(map.GetDistance(60, 0), 0);  // no town holds slot 60
  EXPECT_EQ(map.GetDistance(61, 60), 0);
}
