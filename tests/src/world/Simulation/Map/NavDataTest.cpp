/*
 * Tests CNavData, the navigation data behind sea routes, which are built from a cell grid of land
 * and water. Test charts are made from character art with navtest helpers and loaded as image
 * files: the grid, the nodes, the node distance and next-node tables, optional junction blocks and
 * an optional node sight. The tests cover line-of-sight rules, snapping to sea, the choice of
 * start and goal nodes, corner rounding, route search with and without way points, and the cache
 * of routes between town slots. The last tests check that inconsistent or damaged files are
 * refused, or else give data that route search can run on without failing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "NavTestData.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Random.h"

using navtest::Middle;

namespace {

std::vector<CMapPos> Points(const CPosList& list) { return {list.GetData(), list.GetData() + list.GetCount()}; }

// Starts from open sea and turns each listed cell (column x, row y) to land.
std::vector<std::string> LandAt(int w, int h, const std::vector<CMapPos>& land) {
  std::vector<std::string> art = navtest::OpenSea(w, h);
  for (const CMapPos& c : land) art[size_t(c.y)][size_t(c.x)] = '#';
  return art;
}

// 32 × 16 cells: a wall in column 16 from the top down to row 11, open water below it.
std::vector<std::string> WallArt() {
  std::vector<std::string> art = navtest::OpenSea(32, 16);
  for (int y = 0; y < 12; ++y) art[size_t(y)][16] = '#';
  return art;
}

// Uses EXPECT rather than ASSERT because the function returns a value; the data comes back even
// when loading failed.
std::unique_ptr<CNavData> Load(const navtest::SChart& chart) {
  auto nav = std::make_unique<CNavData>();
  EXPECT_TRUE(chart.LoadInto(*nav)) << nav->GetLoadError();
  return nav;
}

// The route the game builds around one node: start, the node's rounded corner, goal.
std::vector<CMapPos> AroundNode(CMapPos from, CMapPos node, CMapPos to) {
  CPosList corner;
  corner.Append(from);
  // The node is a grid cell, so FromNavGrid turns it into map units before rounding the corner.
  CNavData::AppendRoundedCorner(corner, from, node.FromNavGrid(), to);
  corner.Append(to);
  return Points(corner);
}

}  // namespace

TEST(NavData, LineRule) {
  struct Case {
    const char* what;
    std::vector<CMapPos> land;
    CMapPos a, b;
    bool free;
  } cases[] = {
      {"touching cells across land", {{0, 1}, {1, 0}, {1, 1}}, {0, 0}, {1, 1}, true},
      {"a row over a land cell", {{4, 2}}, {0, 2}, {8, 2}, false},
      {"the ends are not tested", {{0, 2}, {8, 2}}, {0, 2}, {8, 2}, true},
      {"one land cell with water beside it", {{1, 1}}, {0, 0}, {8, 4}, true},
      {"both cells of a step are land", {{1, 1}, {1, 0}}, {0, 0}, {8, 4}, false},
      // From (2, 2) to (12, 4) the row moves 0.2 a column from 2.5: it steps to row 3 at
      // column 5 and stays there through column 9.
      {"land where the line does not step", {{7, 3}}, {2, 2}, {12, 4}, false},
      {"land on both sides of the line's cell", {{7, 2}, {7, 4}}, {2, 2}, {12, 4}, true},
      {"two cells apart test the one between", {{3, 3}}, {3, 2}, {3, 4}, false},
      {"steep: one land cell", {{1, 1}}, {0, 0}, {4, 8}, true},
      {"steep: both cells of a step", {{1, 1}, {0, 1}}, {0, 0}, {4, 8}, false},
      {"an end outside the grid", {}, {0, 0}, {16, 4}, false},
      {"one cell is always free", {{3, 3}}, {3, 3}, {3, 3}, true},
  };
  // Each case gets a fresh 16 × 16 grid. The rule the cases pin down: the end cells are never
  // tested, and a line is free past a single land cell with water beside it or between diagonal
  // land cells. It is blocked where its own cell is land, or where both cells of a step are land.
  // An end outside the grid blocks it, while a line of one cell is always free.
  for (const Case& c : cases) {
    CNavData nav;
    const navtest::SChart chart = navtest::GridChart(LandAt(16, 16, c.land));
    ASSERT_TRUE(chart.LoadInto(nav)) << nav.GetLoadError();
    EXPECT_EQ(nav.IsLineFree(c.a, c.b), c.free) << c.what;
  }
}

TEST(NavData, JunctionBitsCloseLinesAndTheDefaultCoversPartBlocks) {
  // 140 × 10 cells: three blocks across, the last one partial.
  navtest::SChart chart = navtest::GridChart(navtest::OpenSea(140, 10));
  // 140 columns make two full blocks and a partial third one. Without junction data, a line across
  // all three is free.
  CNavData nav;
  ASSERT_TRUE(chart.LoadInto(nav)) << nav.GetLoadError();
  EXPECT_TRUE(nav.IsLineFree({0, 0}, {139, 9}));

  // Blocks 0 and 2 may not see each other (in one direction only).
  chart.withJunctions = true;
  chart.junctions = {3, 1};
  navtest::PutU32(chart.junctions, 1);
  chart.junctions.insert(chart.junctions.end(), {0x03, 0x07, 0x07});
  ASSERT_TRUE(chart.LoadInto(nav)) << nav.GetLoadError();
  // The junction image closes only the direction from block 0 into block 2. The reverse line, a
  // line from block 0 into block 1, and a single cell all stay free.
  EXPECT_FALSE(nav.IsLineFree({0, 0}, {139, 9}));
  EXPECT_TRUE(nav.IsLineFree({139, 9}, {0, 0}));
  EXPECT_TRUE(nav.IsLineFree({0, 0}, {100, 9}));
  EXPECT_TRUE(nav.IsLineFree({5, 5}, {5, 5}));
}

TEST(NavData, SnapToSeaSearchesRingsInOrder) {
  struct Case {
    const char* what;
    std::vector<CMapPos> water;
    CMapPos expected;
  } cases[] = {
      {"the top row first", {{5, 5}, {11, 8}, {8, 11}}, {5, 5}},
      {"the bottom row before the columns", {{5, 8}, {11, 8}, {8, 11}}, {8, 11}},
      {"the left column before the right", {{11, 8}, {5, 8}}, {5, 8}},
      {"water three cells to the left", {{5, 8}}, {5, 8}},
      {"the nearer ring wins", {{5, 5}, {10, 9}}, {10, 9}},
  };
  // All land except the listed water cells, searched from (8, 8). Rings grow outward one cell at a
  // time, and within a ring the order is top row, bottom row, left column, right column. The
  // nearer water at (10, 9) in ring two beats (5, 5) in ring three.
  for (const Case& c : cases) {
    std::vector<std::string> art(16, std::string(16, '#'));
    for (const CMapPos& w : c.water) art[size_t(w.y)][size_t(w.x)] = '.';
    CNavData nav;
    const navtest::SChart chart = navtest::GridChart(art);
    ASSERT_TRUE(chart.LoadInto(nav));
    CMapPos cell(8, 8);
    EXPECT_TRUE(nav.SnapToSea(cell)) << c.what;
    EXPECT_EQ(cell, c.expected) << c.what;
  }
}

TEST(NavData, SnapToSeaClampsAndStopsWithoutWater) {
  CNavData sea, land;
  ASSERT_TRUE(navtest::GridChart(navtest::OpenSea(16, 16)).LoadInto(sea));
  ASSERT_TRUE(navtest::GridChart(std::vector<std::string>(16, std::string(16, '#'))).LoadInto(land));
  // An off-grid cell is clamped to (0, 3), and the call returns true. An in-grid water cell
  // returns false, so the result reports whether the cell changed.
  CMapPos c(-5, 3);
  EXPECT_TRUE(sea.SnapToSea(c));
  EXPECT_EQ(c, CMapPos(0, 3));
  c = CMapPos(4, 4);
  EXPECT_FALSE(sea.SnapToSea(c));
  EXPECT_FALSE(land.SnapToSea(c));  // gives up once the rings cover the grid
  EXPECT_EQ(c, CMapPos(4, 4));
  // Clamping alone counts as a change, even onto land.
  c = CMapPos(20, 4);
  EXPECT_TRUE(land.SnapToSea(c));
  EXPECT_EQ(c, CMapPos(15, 4));
  CMapPos p(-8, 9);
  // The map-unit form clamps and rounds through the grid as well: (-8, 9) comes back as (0, 8).
  EXPECT_TRUE(sea.SnapMapPosToSea(p));
  EXPECT_EQ(p, CMapPos(0, 8));
}

TEST(NavData, BestNodePairPrefersTheSmallestNodesOnTiesAndSumsIn64Bits) {
  const std::vector<CMapPos> mirror{{30, 10}, {30, 50}};
  auto chartWith = [&](const std::vector<std::string>& art, std::vector<uint32_t> dist) {
    navtest::SChart c = navtest::MakeChart(art, mirror);
    c.table = navtest::TableImage(dist, {0, 1, 0, 1});
    return c;
  };
  uint16_t s = 0, g = 0;
  // On open sea both nodes see both ends, and by symmetry the totals tie, so node 0 must win as
  // start and goal.
  Load(chartWith(navtest::OpenSea(64, 64), {0, 40, 40, 0}))->FindBestNodePair({10, 30}, {50, 30}, s, g);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(g, 0);

  std::vector<std::string> walled = navtest::OpenSea(64, 64);
  // A wall in column 20 cuts the start at x 10 off from both nodes at x 30.
  for (auto& row : walled) row[20] = '#';
  Load(chartWith(walled, {0, 40, 40, 0}))->FindBestNodePair({10, 30}, {50, 30}, s, g);
  EXPECT_EQ(s, CNavData::kNoNode);
  EXPECT_EQ(g, CNavData::kNoNode);

  // Node 0 is seen only from the start, node 1 only from the goal, and the table says
  // they are not joined: a 32-bit sum would wrap round into the shortest way.
  std::vector<std::string> split = navtest::OpenSea(64, 64);
  for (int x = 0; x < 64; ++x) split[30][size_t(x)] = '#';
  Load(chartWith(split, {0, 0xFFFFFFFF, 0xFFFFFFFF, 0}))->FindBestNodePair({10, 5}, {50, 60}, s, g);
  EXPECT_EQ(s, CNavData::kNoNode);
  EXPECT_EQ(g, CNavData::kNoNode);
}

// The bounded node choice picks what the search through every pair picks, on random charts
// with tables of every kind: shortest ways of rounded legs, ways shorter than the straight
// line (data made elsewhere), ways that do not exist, and one distance everywhere, where
// ties are the rule.
TEST(NavData, BestNodePairMatchesTheSearchThroughEveryPair) {
  // The fixed seed makes every chart and query reproducible.
  std::mt19937 random(5);
  auto draw = [&](uint32_t below) { return int32_t(random() % below); };
  for (int chartNo = 0; chartNo < 12; ++chartNo) {
    SCOPED_TRACE(chartNo);
    std::vector<std::string> art = navtest::OpenSea(96, 64);
    for (int island = 0; island < 14; ++island) {
      const int x0 = draw(90), y0 = draw(58), w = 1 + draw(14), h = 1 + draw(12);
      for (int y = y0; y < std::min(64, y0 + h); ++y)
        for (int x = x0; x < std::min(96, x0 + w); ++x) art[size_t(y)][size_t(x)] = '#';
    }
    std::vector<CMapPos> nodes;
    while (nodes.size() < 40) {
      // A coarse lattice, so that distances repeat.
      const CMapPos c(int16_t(4 * draw(24)), int16_t(4 * draw(16)));
      if (art[size_t(c.y)][size_t(c.x)] != '#' && std::find(nodes.begin(), nodes.end(), c) == nodes.end()) nodes.push_back(c);
    }
    const size_t n = nodes.size();
    std::vector<uint32_t> dist(n * n);
    std::vector<uint16_t> next(n * n);
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < n; ++j) {
        const uint32_t straight = CNavData::RoundedCellDistance(nodes[i], nodes[j]);
        // Selects the table type by chart number: 0 is straight distance plus up to 2, 1 is a
        // random value below twice straight, 2 is straight plus up to 39 with one in three ways
        // missing, and 3 is 10 everywhere.
        const int kind = chartNo % 4;
        dist[i * n + j] = i == j                      ? 0
                          : kind == 0                  ? straight + uint32_t(draw(3))
                          : kind == 1                  ? uint32_t(draw(int32_t(straight) * 2 + 1))
                          : kind == 2 && draw(3) == 0 ? 0xFFFFFFFF
                          : kind == 2                  ? straight + uint32_t(draw(40))
                                                       : 10;
        // Each way is a single hop to its goal node.
        next[i * n + j] = uint16_t(j);
      }
    navtest::SChart chart = navtest::GridChart(art);
    chart.nodes = navtest::NodeImage(nodes);
    chart.table = navtest::TableImage(dist, next);
    const std::unique_ptr<CNavData> nav = Load(chart);
    // The same with the node sight, which stands in for the line walks of ends on water.
    chart.sight = navtest::SightImage(*nav);
    const std::unique_ptr<CNavData> sighted = Load(chart);
    ASSERT_TRUE(sighted->HasSight());
    for (int pair = 0; pair < 400; ++pair) {
      // Cells on land and a few outside the grid as well.
      const CMapPos a(int16_t(draw(100) - 2), int16_t(draw(68) - 2)), b(int16_t(draw(100) - 2), int16_t(draw(68) - 2));
      uint16_t s, g, plainS, plainG, sightS, sightG;
      nav->FindBestNodePair(a, b, s, g);
      sighted->FindBestNodePair(a, b, sightS, sightG);
      navtest::PlainBestNodePair(*nav, a, b, plainS, plainG);
      // Both the plain and the sighted data must pick exactly the pair the reference search picks.
      ASSERT_EQ(std::pair(s, g), std::pair(plainS, plainG)) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
      ASSERT_EQ(std::pair(sightS, sightG), std::pair(plainS, plainG)) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
    }
  }
}

TEST(NavData, RoundsCornersInDoublePrecision) {
  struct Case {
    const char* what;
    CMapPos prev, corner, next;
    std::vector<CMapPos> expected;
  } cases[] = {
      {"a right angle, cut by 10", {0, 0}, {40, 0}, {40, 40}, {{30, 0}, {40, 10}}},
      {"straight on along y: no turn is measured", {0, 0}, {0, 40}, {0, 80}, {{0, 40}}},
      {"straight on along x: measured as a full turn", {0, 0}, {40, 0}, {80, 0}, {{30, 0}, {50, 0}}},
      {"short legs limit the cut", {0, 0}, {4, 0}, {4, 4}, {{3, 0}, {4, 1}}},
      {"no first leg", {40, 0}, {40, 0}, {80, 80}, {}},
  };
  // Only the corner points are appended, never the two ends. A first leg of no length appends
  // nothing.
  for (const Case& c : cases) {
    CPosList out;
    CNavData::AppendRoundedCorner(out, c.prev, c.corner, c.next);
    EXPECT_EQ(Points(out), c.expected) << c.what;
  }
}

TEST(NavData, FindRoute) {
  const auto oneNode = Load(navtest::MakeChart(WallArt(), {{16, 14}}));
  const CMapPos from = Middle(4, 4), to = Middle(28, 4);
  // The route's returned count must equal its length, and the list must be trimmed to fit.
  auto route = [&](const CNavData& nav, CMapPos a, CMapPos b) {
    CPosList out;
    const uint16_t count = nav.FindRoute(a, b, out);
    EXPECT_EQ(count, out.GetCount());
    EXPECT_EQ(out.GetCapacity(), out.GetCount());
    return Points(out);
  };
  // A goal in plain sight is joined directly with no node.
  EXPECT_EQ(route(*oneNode, from, Middle(12, 10)), (std::vector<CMapPos>{from, Middle(12, 10)}));
  EXPECT_EQ(route(*oneNode, from, to), AroundNode(from, {16, 14}, to));
  // A start or goal on land enters as its water cell's corner.
  EXPECT_EQ(route(*oneNode, from, Middle(16, 3)), (std::vector<CMapPos>{from, {60, 8}, Middle(16, 3)}));
  const std::vector<CMapPos> fromLand = route(*oneNode, Middle(16, 5), to);
  EXPECT_EQ(fromLand.front(), Middle(16, 5));
  // (60, 16) is the corner of cell (15, 4), found the same way for the start cell (16, 5).
  EXPECT_EQ(fromLand[1], CMapPos(60, 16));
  EXPECT_EQ(fromLand.back(), to);

  // Starting on a node's own cell skips that node's corner.
  const auto twoNodes = Load(navtest::MakeChart(WallArt(), {{4, 14}, {16, 14}}));
  EXPECT_EQ(route(*twoNodes, Middle(4, 14), to), AroundNode(Middle(4, 14), {16, 14}, to));

  // From a pond no node is visible: the route holds the two ends only.
  std::vector<std::string> pond = WallArt();
  for (int y = 0; y <= 10; ++y)
    for (int x = 0; x <= 10; ++x)
      if (x < 3 || x > 7 || y < 3 || y > 7) pond[size_t(y)][size_t(x)] = '#';
  const auto cutOff = Load(navtest::MakeChart(pond, {{16, 14}, {12, 14}}));
  // Both nodes lie beyond the pond's shore, so the start sees neither.
  EXPECT_EQ(route(*cutOff, Middle(5, 5), to), (std::vector<CMapPos>{Middle(5, 5), to}));
}

TEST(NavData, FindRouteViaEntersEveryWayPointAsItsCellCorner) {
  const auto nav = Load(navtest::MakeChart(WallArt(), {{16, 14}}));
  CPosList via, out;
  via.Append(Middle(4, 4));
  via.Append(Middle(16, 11));  // on land; its water cell (15, 10) sees the node
  via.Append(Middle(28, 4));
  nav->FindRouteVia(via, out);
  // Middle(4, 4) stays as given, while the via point enters as (60, 40), the corner of cell (15,
  // 10), and the goal enters as (112, 16), the corner of its own cell (28, 4).
  std::vector<CMapPos> expected = AroundNode({60, 40}, {16, 14}, {112, 16});
  expected.insert(expected.begin(), Middle(4, 4));
  EXPECT_EQ(Points(out), expected);

  CPosList single;
  single.Append(Middle(4, 4));
  // With a single way point there is no leg, so the call returns 0 and leaves the output empty.
  EXPECT_EQ(nav->FindRouteVia(single, out), 0);
  EXPECT_EQ(out.GetCount(), 0);
}

TEST(NavData, GetRouteSharesTownRoutesAndOwnsTheRest) {
  CNavData nav;
  ASSERT_TRUE(navtest::MakeChart(WallArt(), {{16, 14}}).LoadInto(nav));
  navtest::CTestTownSites towns;
  const CStadtHandle west = towns.Add(0, Middle(4, 4)), east = towns.Add(1, Middle(28, 4));
  nav.ResizeTownRouteCache(1);
  CStadtHandle a, b;
  CPosList* list = nullptr;
  auto pointsOf = [](std::initializer_list<CMapPos> ps) {
    CPosList l;
    for (const CMapPos& p : ps) l.Append(p);
    return l;
  };

  // Both ends sit on towns, so the cached route is handed out: the call returns false because the
  // caller does not own the list. The second call returns the same pointer.
  EXPECT_FALSE(nav.GetRoute(pointsOf({Middle(4, 4), Middle(28, 4)}), list, a, b));
  const CPosList* shared = list;
  ASSERT_NE(shared, nullptr);
  EXPECT_TRUE(a == west && b == east);
  EXPECT_EQ(Points(*shared), AroundNode(Middle(4, 4), {16, 14}, Middle(28, 4)));
  EXPECT_FALSE(nav.GetRoute(pointsOf({Middle(4, 4), Middle(28, 4)}), list, a, b));
  EXPECT_EQ(list, shared);
  EXPECT_EQ(nav.GetCachedTownRoute(0, 1), shared);
  nav.ResizeTownRouteCache(4);  // growing keeps the entries where they belong
  EXPECT_EQ(nav.GetCachedTownRoute(0, 1), shared);
  // Only the direction that was asked for is cached.
  EXPECT_EQ(nav.GetCachedTownRoute(1, 0), nullptr);

  struct Case {
    const char* what;
    CPosList points;
    bool owned;
    size_t count;
  } cases[] = {
      {"no points", CPosList(), false, 0},
      {"one point", pointsOf({Middle(9, 9)}), true, 1},
      {"one end is no town", pointsOf({Middle(4, 4), Middle(28, 5)}), true, 4},
      {"three points", pointsOf({Middle(4, 4), Middle(10, 4), Middle(12, 4)}), true, 3},
  };
  for (const Case& c : cases) {
    list = nullptr;
    // Every one of these returns an owned list, or none at all, with no towns set. The caller
    // deletes the owned lists.
    EXPECT_EQ(nav.GetRoute(c.points, list, a, b), c.owned) << c.what;
    EXPECT_EQ(list ? list->GetCount() : 0u, c.count) << c.what;
    EXPECT_EQ(a.GetValue(), CStadtHandle::kUnset) << c.what;
    if (c.owned) delete list;
  }

  // A slot outside the cache: no list at all.
  towns.Add(9, Middle(20, 14));
  EXPECT_FALSE(nav.GetRoute(pointsOf({Middle(4, 4), Middle(20, 14)}), list, a, b));
  EXPECT_EQ(list, nullptr);
}

// The route look-up remembers where it found towns; a town that moved, went away or whose
// place another town took is answered as the town sites answer now.
TEST(NavData, GetRouteFollowsTownsThatMoveOrGo) {
  CNavData nav;
  ASSERT_TRUE(navtest::MakeChart(WallArt(), {{16, 14}}).LoadInto(nav));
  nav.ResizeTownRouteCache(3);
  CPosList ends;
  ends.Append(Middle(4, 4));
  ends.Append(Middle(28, 4));
  CPosList* list = nullptr;
  CStadtHandle a, b;
  // Whether the ends were taken as towns, and which.
  auto ask = [&]() {
    // Returns true when the ends were taken as towns and the cached route was shared. Owned lists
    // are deleted here.
    const bool owned = nav.GetRoute(ends, list, a, b);
    if (owned) delete list;
    return !owned;
  };
  {
    navtest::CTestTownSites towns;
    const CStadtHandle west = towns.Add(0, Middle(4, 4)), east = towns.Add(1, Middle(28, 4));
    ASSERT_TRUE(ask());
    EXPECT_TRUE(a == west && b == east);

    // With the town moved off its recorded place, the look-up must stop matching that end to it.
    towns.sites[0].pos = Middle(4, 6);  // moved away
    EXPECT_FALSE(ask());
    EXPECT_EQ(a.GetValue(), CStadtHandle::kUnset);
    const CStadtHandle newcomer = towns.Add(2, Middle(4, 4));  // another town in its place
    ASSERT_TRUE(ask());
    EXPECT_TRUE(a == newcomer && b == east);
    // With the east town gone, the second end no longer matches any town.
    towns.sites.erase(towns.sites.begin() + 1);  // the east town goes
    EXPECT_FALSE(ask());
  }
  // Other town sites: nothing of the first ones is taken for theirs.
  navtest::CTestTownSites other;
  other.Add(0, Middle(28, 4));
  const CStadtHandle first = other.Add(1, Middle(4, 4));
  ASSERT_TRUE(ask());
  EXPECT_EQ(a, first);
  EXPECT_EQ(b, other.sites[0].town);
}

TEST(NavData, TownRoutesAreComputedOnlyForUnambiguousSlots) {
  CNavData nav;
  ASSERT_TRUE(navtest::MakeChart(WallArt(), {{16, 14}}).LoadInto(nav));
  navtest::CTestTownSites towns;
  towns.Add(0, Middle(4, 4));
  towns.Add(1, Middle(28, 4));
  towns.Add(1, Middle(28, 8));
  towns.Add(2, Middle(4, 12));
  nav.ResizeTownRouteCache(2);
  // A slot held by more than one town, or the same slot at both ends, gets no route.
  EXPECT_EQ(nav.GetTownRoute(0, 1), nullptr);  // two towns hold slot 1
  EXPECT_EQ(nav.GetTownRoute(0, 0), nullptr);
  // Slots 2 and 0 see each other across open water, so the route is the two ends. Asking again
  // returns the cached pointer.
  const CPosList* route = nav.GetTownRoute(2, 0);
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(Points(*route), (std::vector<CMapPos>{Middle(4, 12), Middle(4, 4)}));
  EXPECT_EQ(nav.GetTownRoute(2, 0), route);
  EXPECT_THROW(nav.ResizeTownRouteCache(255), CException);
}

TEST(NavData, PointsAlongARoute) {
  CNavData nav;
  ASSERT_TRUE(navtest::MakeChart(WallArt(), {{16, 14}}).LoadInto(nav));
  // Both ends lie in row 14, below the wall. The percentage is clamped to 0 through 100, and 99 %
  // of the 100 units truncates to x 109.
  const CMapPos from(10, 56), to(110, 56);  // below the wall
  struct Case {
    int32_t percent;
    CMapPos expected;
  } cases[] = {{0, from}, {-5, from}, {50, {60, 56}}, {99, {109, 56}}, {100, to}, {250, to}};
  for (const Case& c : cases) {
    CMapPos out;
    nav.PosAlongRoute(from, to, c.percent, out);
    EXPECT_EQ(out, c.expected) << c.percent;
  }
  // Around the wall: half way lies near the node below the wall's end, at sea.
  CMapPos out;
  nav.PosAlongRoute(Middle(4, 4), Middle(28, 4), 50, out);
  EXPECT_TRUE(nav.IsSea(out));
  EXPECT_GT(out.y, 40);
}

TEST(NavData, OpenWaterAroundAPosition) {
  struct Case {
    const char* what;
    std::vector<CMapPos> land;
    int32_t expected;
  } cases[] = {
      {"land two cells to the right", {{12, 10}}, 16},
      {"land only diagonal, next door", {{11, 11}}, 8},
      {"an axis cell is found before a diagonal one", {{9, 9}, {10, 7}}, 8},
      {"no land within 29 cells", {}, 10800},
      {"on land", {{10, 10}}, 0},
  };
  // The probe is Middle(10, 10) on an 80 × 80 grid. The expected values are the radii the search
  // reports: 0 on land, and 10800 when no land lies within 29 cells.
  for (const Case& c : cases) {
    CNavData nav;
    ASSERT_TRUE(navtest::GridChart(LandAt(80, 80, c.land)).LoadInto(nav));
    EXPECT_EQ(nav.OpenWaterRadius(Middle(10, 10)), c.expected) << c.what;
  }
}

TEST(NavData, RandomNodePositionsAreInMapUnits) {
  CNavData nav;
  ASSERT_TRUE(navtest::MakeChart(navtest::OpenSea(16, 16), {{3, 4}, {5, 6}}).LoadInto(nav));
  // The argument is taken modulo the node count: 3 picks node 1, (5, 6) × 4, and 4 picks node 0,
  // (3, 4) × 4. Without nodes the call gives (4864, 3840).
  EXPECT_EQ(nav.GetRandomNodePos(3), CMapPos(20, 24));
  EXPECT_EQ(nav.GetRandomNodePos(4), CMapPos(12, 16));
  ASSERT_TRUE(navtest::MakeChart(navtest::OpenSea(16, 16), {}).LoadInto(nav));
  EXPECT_EQ(nav.GetRandomNodePos(7), CMapPos(4864, 3840));
}

TEST(NavData, RefusesInconsistentFiles) {
  navtest::SChart good = navtest::MakeChart(navtest::OpenSea(16, 8), {{2, 2}, {12, 5}});
  good.sight = navtest::SightImage(*Load(good));
  struct Case {
    const char* what;
    std::function<void(navtest::SChart&)> damage;
  } cases[] = {
      {"grid file cut short", [](auto& c) { c.matrix.pop_back(); }},
      {"grid file too long", [](auto& c) { c.matrix.push_back(0); }},
      {"grid without cells", [](auto& c) { c.matrix = {0, 0, 8, 0}; }},
      {"node file shorter than its count", [](auto& c) { c.nodes[0] = 3; }},
      {"a node outside the grid", [](auto& c) { c.nodes[8] = 16; }},
      {"table cut short", [](auto& c) { c.table.erase(c.table.end() - 6, c.table.end()); }},
      {"a next node outside the table", [](auto& c) { c.table[4] = 2; }},
      {"a way that runs in a circle", [](auto& c) { c.table[6 + 4] = 0; }},
      {"junction blocks that miss cells", [](auto& c) {
         c.withJunctions = true;
         c.junctions = {1, 1, 1, 0, 0, 0, 0xFF};
         c.matrix = navtest::MatrixImage(navtest::OpenSea(65, 8));
       }},
      {"junction table cut short", [](auto& c) {
         c.withJunctions = true;
         c.junctions = {1, 1, 1, 0, 0, 0};
       }},
      // The node sight: one area of four sets of one word after a 16-byte header.
      {"sight cut short", [](auto& c) { c.sight.pop_back(); }},
      {"sight too long", [](auto& c) { c.sight.push_back(0); }},
      {"sight of other areas", [](auto& c) { c.sight[0] = 4; }},
      {"sight of another node count", [](auto& c) { c.sight[2] = 3; }},
      {"sight made from another grid", [](auto& c) { c.sight[8] ^= 1; }},
      {"sight naming a node that does not exist", [](auto& c) { c.sight[16] |= 4; }},
      {"sight where every cell sees what none sees", [](auto& c) {
         c.sight[16] = 0;
         c.sight[24] = 1;
       }},
      {"sight of a grid changed after it was made", [](auto& c) { c.matrix.back() = 0xFF; }},
  };
  CNavData nav;
  // The good chart is loaded before each damaged one, so a refusal must also clear what the good
  // load set: the loaded flag, the nodes, and an empty error text.
  for (const Case& c : cases) {
    ASSERT_TRUE(good.LoadInto(nav)) << nav.GetLoadError();
    ASSERT_TRUE(nav.HasSight());
    navtest::SChart bad = good;
    c.damage(bad);
    EXPECT_FALSE(bad.LoadInto(nav)) << c.what;
    EXPECT_FALSE(nav.IsLoaded()) << c.what;
    EXPECT_EQ(nav.GetNodeCount(), 0) << c.what;
    EXPECT_FALSE(nav.GetLoadError().empty()) << c.what;
  }
}

// A load of the very files the data was checked from keeps what the check computed and forgets
// the game's town routes; files that differ are read anew (damaged ones after a good load are
// refused above).
TEST(NavData, LoadingTheSameFilesAgainForgetsOnlyTheTownRoutes) {
  const navtest::SChart walled = navtest::MakeChart(WallArt(), {{16, 14}});
  navtest::SChart open = walled;
  open.matrix = navtest::MatrixImage(navtest::OpenSea(32, 16));
  auto route = [](const CNavData& nav) {
    CPosList list;
    nav.FindRoute(Middle(4, 4), Middle(28, 4), list);
    return Points(list);
  };
  CNavData nav;
  ASSERT_TRUE(walled.LoadInto(nav));
  const std::vector<CMapPos> aroundTheWall = route(nav);
  ASSERT_EQ(aroundTheWall, AroundNode(Middle(4, 4), {16, 14}, Middle(28, 4)));
  nav.ResizeTownRouteCache(1);
  nav.ComputeTownRoute(0, 1, Middle(4, 4), Middle(28, 4));
  ASSERT_NE(nav.GetCachedTownRoute(0, 1), nullptr);

  // The same files again keep the computed data but empty the town-route cache down to dimension
  // 0.
  ASSERT_TRUE(walled.LoadInto(nav));
  EXPECT_EQ(nav.GetTownRouteCacheDimension(), 0);
  EXPECT_EQ(nav.GetCachedTownRoute(0, 1), nullptr);
  EXPECT_EQ(route(nav), aroundTheWall);
  // Files that differ in the grid alone are read anew, and the route goes straight.
  ASSERT_TRUE(open.LoadInto(nav));
  EXPECT_EQ(route(nav), (std::vector<CMapPos>{Middle(4, 4), Middle(28, 4)}));
  ASSERT_TRUE(walled.LoadInto(nav));
  EXPECT_EQ(route(nav), aroundTheWall);
}

// Damaged files either are refused or give data the route search can run on: nothing may
// read out of bounds or walk for ever.
TEST(NavData, DamagedFilesLoadCleanlyOrAreRefused) {
  navtest::SChart good = navtest::MakeChart(WallArt(), {{16, 14}, {4, 14}, {28, 14}});
  good.withJunctions = true;
  good.junctions = {1, 1};
  navtest::PutU32(good.junctions, 1);
  good.junctions.push_back(0xFF);
  good.sight = navtest::SightImage(*Load(good));
  CRandom random;
  // A fixed seed keeps the 2000 rounds reproducible. Each round damages one of the five files of a
  // fresh copy of the good chart.
  random.Seed(4104);
  int loaded = 0, refused = 0;
  CNavData nav;
  for (int round = 0; round < 2000; ++round) {
    navtest::SChart bad = good;
    navtest::Bytes* files[] = {&bad.matrix, &bad.nodes, &bad.table, &bad.junctions, &bad.sight};
    navtest::Bytes& file = *files[random.Next() % 5];
    // One round in four cuts the file to a random length up to one byte longer than the original.
    // The others flip a nonzero mask of bits in one byte.
    if (random.Next() % 4 == 0)
      file.resize(random.Next() % (file.size() + 2));
    else
      file[random.Next() % file.size()] ^= uint8_t(1 + random.Next() % 255);
    if (!bad.LoadInto(nav)) {
      ++refused;
      continue;
    }
    ++loaded;
    // Starts on water, on land and far off the grid must each still give a route of at least one
    // point.
    for (CMapPos from : {Middle(4, 4), Middle(16, 5), CMapPos(-50, 900)}) {
      CPosList route;
      nav.FindRoute(from, Middle(28, 4), route);
      ASSERT_GE(route.GetCount(), 1) << round;
    }
  }
  // Both outcomes must occur, so the damage actually exercises the refusal checks and the routes
  // over accepted data.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

TEST(NavData, WithoutDataRoutesFailClearly) {
  CNavData empty;
  CPosList out;
  // Without data, the route search and snapping throw, while the sea and line queries just answer
  // false.
  EXPECT_THROW(empty.FindRoute({0, 0}, {10, 10}, out), CException);
  CMapPos cell(1, 1);
  EXPECT_THROW(empty.SnapToSea(cell), CException);
  EXPECT_FALSE(empty.IsSea({0, 0}));
  EXPECT_FALSE(empty.IsLineFree({0, 0}, {5, 5}));

  // An empty disc folder gives the global loader nothing to read, so it fails, no global data is
  // set, and NavData() throws. The archive manager is reset again afterwards.
  NPlexa::g_pArchiveMgr->Reset();
  TempTree tree("navdata_missing");
  NPlexa::g_pArchiveMgr->SetDiscFolder(tree.Root().string());
  NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
  EXPECT_FALSE(NavData_Load());
  EXPECT_EQ(GetNavData(), nullptr);
  EXPECT_THROW(NavData(), CException);
  NPlexa::g_pArchiveMgr->Reset();

  // Installing a chart sets the global data that GetNavData and NavData() return.
  const navtest::CInstalledChart installed(navtest::MakeChart(WallArt(), {{16, 14}}));
  ASSERT_NE(GetNavData(), nullptr);
  EXPECT_EQ(NavData().GetNodeCount(), 1);
}
