// The committed navigation data of the real chart, read the way the game reads it: the
// files agree with each other, and the route search finds good ways between all towns.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "NavTestData.h"
#include "Simulation/Map/DistanceMap.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Welt.h"
#include "support/BuildTree.h"
#include "support/WorldFakes.h"
#include "plexa/ArchiveManager.h"
#include "plexa/IniFile.h"

namespace {

constexpr int kTowns = 76;
constexpr int kGameTowns = 60;

class RealChart : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    NPlexa::g_pArchiveMgr->Reset();
    NPlexa::g_pArchiveMgr->SetDiscFolder(SourcePath("data"));
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    ASSERT_TRUE(NavData_Load());
    // The route comparisons below then run the search with the committed node sight.
    ASSERT_TRUE(NavData().HasSight());
    NPlexa::CIniFile ini;
    ASSERT_TRUE(ini.Load("./Data/verstecke.ini"));
    ASSERT_EQ(ini.GetPrivateProfileIntA("AnfahrPos", "Anzahl", 0), kTowns);
    for (int i = 0; i < kTowns; ++i) {
      const std::string value = ini.GetString("AnfahrPos", ("Pos" + std::to_string(i)).c_str());
      int x = 0, y = 0, kind = -1;
      ASSERT_EQ(std::sscanf(value.c_str(), "%d,%d,%d", &x, &y, &kind), 3) << i;
      // The towns a player may found carry their founding code; the game's towns carry none.
      if (i < kGameTowns) EXPECT_EQ(kind, 0) << i;
      else EXPECT_TRUE(kind >= 1 && kind <= 4) << i;
      s_Positions.push_back(CMapPos(int16_t(x), int16_t(y)));
    }
  }
  static void TearDownTestSuite() {
    NavData_Release();
    NPlexa::g_pArchiveMgr->Reset();
    s_Positions.clear();
  }
  void SetUp() override {
    for (int i = 0; i < kGameTowns; ++i) m_Towns.Add(uint16_t(i), s_Positions[size_t(i)]);
    NavData().ResizeTownRouteCache(kGameTowns - 1);
  }

  static inline std::vector<CMapPos> s_Positions;
  navtest::CTestTownSites m_Towns;
};

// Shortest 8-neighbour ways over the grid's water, in fifths of a cell (a diagonal step
// costs 7, a little less than √2 × 5, so the reference is never longer than the true one).
std::vector<uint32_t> GridDistances(const CNavData& nav, const std::vector<uint8_t>& land, CMapPos from) {
  const int w = nav.GetWidth(), h = nav.GetHeight();
  std::vector<uint32_t> dist(land.size(), UINT32_MAX);
  std::array<std::vector<int32_t>, 8> buckets;
  dist[size_t(from.y) * w + from.x] = 0;
  buckets[0].push_back(from.y * w + from.x);
  size_t waiting = 1;
  for (uint32_t d = 0; waiting > 0; ++d) {
    std::vector<int32_t>& bucket = buckets[d % 8];
    while (!bucket.empty()) {
      const int32_t i = bucket.back();
      bucket.pop_back();
      --waiting;
      if (dist[size_t(i)] != d) continue;
      const int x = i % w, y = i / w;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const int32_t j = ny * w + nx;
          const uint32_t nd = d + (dx != 0 && dy != 0 ? 7 : 5);
          if (land[size_t(j)] || nd >= dist[size_t(j)]) continue;
          dist[size_t(j)] = nd;
          buckets[nd % 8].push_back(j);
          ++waiting;
        }
    }
  }
  return dist;
}

// The node graph leads from one cell to the other: an entry and an exit exist, and every hop
// between them is a clear line.
void ExpectWayThroughGraph(const CNavData& nav, const CMapPos& from, const CMapPos& to) {
  uint16_t s, g;
  nav.FindBestNodePair(from, to, s, g);
  ASSERT_LT(s, nav.GetNodeCount());
  ASSERT_LT(g, nav.GetNodeCount());
  for (uint16_t hops = 0; s != g; ++hops) {
    ASSERT_LT(hops, nav.GetNodeCount());
    const uint16_t m = nav.GetEntry(s, g).next;
    EXPECT_TRUE(nav.IsLineFree(nav.GetNodePos(s), nav.GetNodePos(m)));
    s = m;
  }
}

}  // namespace

TEST_F(RealChart, FilesAgreeWithEachOther) {
  const CNavData& nav = NavData();
  EXPECT_EQ(nav.GetWidth(), 1216);
  EXPECT_EQ(nav.GetHeight(), 960);
  EXPECT_EQ(nav.GetNodeCount(), 715);
  for (uint16_t k = 0; k < nav.GetNodeCount(); ++k) EXPECT_FALSE(nav.IsBlocked(nav.GetNodePos(k))) << "node " << k;
  for (int i = 0; i < kTowns; ++i) {
    const CMapPos p = s_Positions[size_t(i)];
    EXPECT_TRUE(nav.IsSea(p)) << "town " << i;
    EXPECT_EQ(p, CMapPos(int16_t((p.x >> 2) * 4 + 2), int16_t((p.y >> 2) * 4 + 2))) << "town " << i << " is not a cell middle";
  }
  // The shipped distances are what the game's own route search gives, bit for bit.
  CDistanceMap& distances = GetDistanceMap();
  distances.Init();
  ASSERT_EQ(distances.GetSize(), kGameTowns);
  int differing = 0;
  for (int a = 0; a < kGameTowns; ++a)
    for (int b = 0; b < kGameTowns; ++b) {
      const uint16_t computed = distances.ComputeDistance(m_Towns.sites[size_t(a)].town, m_Towns.sites[size_t(b)].town);
      if (computed != distances.GetDistance(uint16_t(a), uint16_t(b)) && ++differing < 5)
        ADD_FAILURE() << "distance " << a << " -> " << b << ": file " << distances.GetDistance(uint16_t(a), uint16_t(b))
                      << ", route " << computed;
    }
  EXPECT_EQ(differing, 0);
  distances.Clear();
}

// The travel times between the towns of a new game read the shipped table, which the world
// loads once it holds towns; each direction has its own entry. Between the towns' positions
// the route gives the same length.
TEST_F(RealChart, TravelTimesReadTheShippedDistances) {
  std::ifstream file(SourcePath("data/Data/TownDistances.ini"), std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  ASSERT_EQ(bytes.size(), 7200u);
  const auto shipped = [&](int a, int b) {
    const size_t at = 2 * size_t(a * kGameTowns + b);
    return int16_t(bytes[at] | (bytes[at + 1] << 8));
  };
  TFakeTable<CStadtHandle>& table = GetWelt().Towns().Install<TFakeTable<CStadtHandle>>();
  for (STownSite& site : m_Towns.sites) site.town = table.Insert();
  ASSERT_EQ(GetDistanceMap().GetSize(), 0);

  int oneWay = 0;
  for (int a = 0; a < kGameTowns; ++a)
    for (int b = 0; b < kGameTowns; ++b) {
      const CStadtHandle from = m_Towns.sites[size_t(a)].town, to = m_Towns.sites[size_t(b)].town;
      const int64_t d = shipped(a, b);
      ASSERT_EQ(CalcTravelTime(from, to, CConvoyHandle()).GetRaw(), (d << 32) / 99840 / 256 + 0x8000)
          << a << " -> " << b;
      oneWay += d != shipped(b, a) ? 1 : 0;
    }
  EXPECT_GT(oneWay, 0);  // the two directions do differ somewhere
  EXPECT_EQ(GetDistanceMap().GetSize(), kGameTowns);
  for (auto [a, b] : {std::pair{0, 59}, {59, 0}, {17, 42}}) {
    const CMapPos p = s_Positions[size_t(a)], q = s_Positions[size_t(b)];
    EXPECT_EQ(CalcTravelTimeBetweenPositions(p.x, p.y, q.x, q.y, 10), uint32_t(shipped(a, b)) * 65536 / 390)
        << a << " -> " << b;
  }
  GetDistanceMap().Clear();
  GetWelt().Towns().Uninstall();
}

// The line test jumps over cells that are surely water; it answers as the walk over every
// cell does, for lines of every length and direction between random cells, walked from
// either end.
TEST_F(RealChart, LineTestsJumpingOverOpenWaterAgreeWithTheCellByCellWalk) {
  const CNavData& nav = NavData();
  std::mt19937 random(9);
  int free = 0;
  for (int line = 0; line < 20000; ++line) {
    const int32_t range = 4 << (line % 9);
    const CMapPos a(int16_t(random() % nav.GetWidth()), int16_t(random() % nav.GetHeight()));
    const CMapPos b(int16_t(a.x + int32_t(random() % uint32_t(2 * range + 1)) - range),
                    int16_t(a.y + int32_t(random() % uint32_t(2 * range + 1)) - range));
    const bool plain = navtest::PlainLineFree(nav, a, b);
    ASSERT_EQ(nav.IsLineFree(a, b), plain) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
    if (nav.CellsMaySeeEachOther(a, b)) {
      ASSERT_EQ(nav.WalkLine(a, b), plain) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
      ASSERT_EQ(nav.WalkLine(a, b, true), plain) << a.x << "," << a.y << " <- " << b.x << "," << b.y;
    }
    free += plain ? 1 : 0;
  }
  EXPECT_GT(free, 5000);
  EXPECT_LT(free, 15000);
}

// The route search against the plain one through every node and every pair: between every
// two towns of a new game, and between random positions anywhere on the chart, land included.
// The node pair (and with it the sum) is the same, and the routes are the same point for point.
TEST_F(RealChart, RoutesMatchThePlainSearch) {
  const CNavData& nav = NavData();
  std::vector<std::pair<CMapPos, CMapPos>> ends;
  for (int i = 0; i < kGameTowns; ++i)
    for (int j = 0; j < kGameTowns; ++j)
      if (i != j) ends.push_back({s_Positions[size_t(i)], s_Positions[size_t(j)]});
  std::mt19937 random(3);
  for (int pair = 0; pair < 300; ++pair) {
    const CMapPos from(int16_t(random() % (nav.GetWidth() * 4u)), int16_t(random() % (nav.GetHeight() * 4u)));
    const CMapPos to(int16_t(random() % (nav.GetWidth() * 4u)), int16_t(random() % (nav.GetHeight() * 4u)));
    ends.push_back({from, to});
  }
  int throughNodes = 0, randomThroughNodes = 0;
  for (size_t i = 0; i < ends.size(); ++i) {
    const auto [from, to] = ends[i];
    std::pair<uint16_t, uint16_t> plainPair;
    const std::vector<CMapPos> plain = navtest::PlainRoute(nav, from, to, &plainPair);
    CPosList route;
    nav.FindRoute(from, to, route);
    ASSERT_EQ(std::vector<CMapPos>(route.GetData(), route.GetData() + route.GetCount()), plain)
        << from.x << "," << from.y << " -> " << to.x << "," << to.y;
    if (plainPair.first == CNavData::kNoNode) continue;
    CMapPos a = from.ToNavGrid(), b = to.ToNavGrid();
    nav.SnapToSea(a);
    nav.SnapToSea(b);
    uint16_t s, g;
    nav.FindBestNodePair(a, b, s, g);
    ASSERT_EQ(std::pair(s, g), plainPair) << from.x << "," << from.y << " -> " << to.x << "," << to.y;
    ++(i < ends.size() - 300 ? throughNodes : randomThroughNodes);
  }
  // Most town routes and many random ones go through the node graph.
  EXPECT_GT(throughNodes, 3000);
  EXPECT_GT(randomThroughNodes, 150);
}

TEST_F(RealChart, EveryTownReachesEveryOtherOnWaterByAGoodWay) {
  CNavData& nav = NavData();
  const int w = nav.GetWidth();
  std::vector<uint8_t> land(size_t(w) * nav.GetHeight());
  for (size_t i = 0; i < land.size(); ++i) land[i] = nav.IsBlockedXY(int32_t(i % w), int32_t(i / w)) ? 1 : 0;
  // A route may graze a coast where a corner is rounded or the line rule lets a single land
  // cell pass; it never runs over land more than a cell from the water.
  auto deepLand = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (!nav.IsBlockedXY(x + dx, y + dy)) return false;
    return true;
  };
  double worst = 0;
  for (int a = 0; a < kGameTowns; ++a) {
    const CMapPos fromCell = s_Positions[size_t(a)].ToNavGrid();
    const std::vector<uint32_t> grid = GridDistances(nav, land, fromCell);
    for (int b = 0; b < kGameTowns; ++b) {
      if (a == b) continue;
      SCOPED_TRACE(testing::Message() << "town " << a << " -> town " << b);
      const CMapPos toCell = s_Positions[size_t(b)].ToNavGrid();
      const CPosList* route = nav.GetTownRoute(uint16_t(a), uint16_t(b));
      ASSERT_NE(route, nullptr);
      ASSERT_LE(route->GetCount(), CNavData::kRouteRoom);
      EXPECT_EQ((*route)[0], s_Positions[size_t(a)]);
      EXPECT_EQ(route->Back(), s_Positions[size_t(b)]);

      // Through the graph: an entry and exit exist, and every hop is a clear line.
      if (!nav.IsLineFree(fromCell, toCell)) {
        ExpectWayThroughGraph(nav, fromCell, toCell);
        if (HasFatalFailure()) return;
      }
      for (uint16_t i = 1; i < route->GetCount(); ++i) {
        const CMapPos p = (*route)[i - 1], q = (*route)[i];
        const int steps = std::max(std::abs(q.x - p.x), std::abs(q.y - p.y));
        for (int k = 0; k <= steps; ++k) {
          const int x = p.x + (q.x - p.x) * k / std::max(steps, 1), y = p.y + (q.y - p.y) * k / std::max(steps, 1);
          ASSERT_FALSE(deepLand(x >> 2, y >> 2)) << "leg " << i << " crosses land at " << x << "," << y;
        }
      }
      const double reference = grid[size_t(toCell.y) * w + toCell.x] / 5.0 * 4.0;
      ASSERT_LT(reference, 1e9) << "no way by water at all";
      const double ratio = route->Length() / reference;
      worst = std::max(worst, ratio);
      EXPECT_LE(ratio, 1.3);
    }
  }
  RecordProperty("worst_ratio", std::to_string(worst));
}

TEST_F(RealChart, EveryPirateNestIsReachedByRouteFromEveryTown) {
  const CNavData& nav = NavData();
  NPlexa::CIniFile ini;
  ASSERT_TRUE(ini.Load("./Data/Piratenverstecke.ini"));
  const int nests = ini.GetPrivateProfileIntA("AnfahrPos", "Anzahl", 0);
  ASSERT_GT(nests, 0);
  for (int n = 0; n < nests; ++n) {
    int x = 0, y = 0, kind = 0;
    const std::string value = ini.GetString("AnfahrPos", ("Pos" + std::to_string(n)).c_str());
    ASSERT_EQ(std::sscanf(value.c_str(), "%d,%d,%d", &x, &y, &kind), 3) << n;
    CMapPos approach = CMapPos(int16_t(x), int16_t(y)).ToNavGrid();
    // The approach lies on water itself: a convoy sails right to it.
    ASSERT_FALSE(nav.SnapToSea(approach)) << "nest " << n;
    for (int a = 0; a < kGameTowns; ++a) {
      SCOPED_TRACE(testing::Message() << "town " << a << " -> nest " << n);
      CMapPos town = s_Positions[size_t(a)].ToNavGrid();
      nav.SnapToSea(town);
      if (nav.IsLineFree(town, approach)) continue;
      // Otherwise the search finds a way through the node graph, hop by hop on water.
      ExpectWayThroughGraph(nav, town, approach);
      if (HasFatalFailure()) return;
    }
  }
}
