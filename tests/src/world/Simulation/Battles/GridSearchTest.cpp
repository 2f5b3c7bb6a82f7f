// The grid A* search against a plain reference search (linear open-list scan, ordered closed
// set, the standard heap procedures), its limits and reopening, the path shortening, and the
// town grid as the land battle walks it: passability, step costs, diagonals, free cells and the
// units' own path finders.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "Simulation/Battles/AStar.h"
#include "Simulation/Battles/LandUnit.h"
#include "Simulation/Battles/TownGrid.h"

namespace {

using Path = std::vector<SPathPos>;

// A free rectangle with walls and costs per cell.
class CTestGraph : public CPathGraph {
 public:
  CTestGraph(int w, int h) : width(w), height(h), cost(size_t(w * h), 1) {}
  bool Inside(SPathPos p) const { return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height; }
  bool IsPassable(SPathPos p) const override { return Inside(p) && cost[size_t(p.y * width + p.x)] > 0; }
  bool CanStep(SPathPos p, int32_t) const override { return IsPassable(p); }
  uint32_t CellCost(SPathPos p) const override { return Inside(p) ? cost[size_t(p.y * width + p.x)] : 0; }
  int32_t MaxSteps(SPathPos, SPathPos) const override { return maxSteps; }
  int32_t MaxNodes() const override { return maxNodes; }
  int width, height;
  std::vector<uint32_t> cost;
  int32_t maxSteps = 0, maxNodes = 0;
};

uint32_t CellStep(const CPathGraph& g, const SPathNode&, SPathPos to) { return g.CellCost(to); }
uint32_t AxisStep(const CPathGraph&, const SPathNode& from, SPathPos to) {
  return uint32_t(std::abs(to.x - from.x) + std::abs(to.y - from.y));
}
uint32_t Chebyshev(const CPathGraph&, SPathPos p, SPathPos goal) {
  return uint32_t(std::max(std::abs(goal.x - p.x), std::abs(goal.y - p.y)));
}
uint32_t Manhattan(const CPathGraph&, SPathPos p, SPathPos goal) {
  return uint32_t(std::abs(goal.x - p.x) + std::abs(goal.y - p.y));
}

// The search as written out plainly: nodes never freed, a linear scan of the heap for a cell in
// the open list, an ordered map for the closed set, the library's heap procedures.
uint32_t ReferenceSearch(const CPathGraph& graph, CAStar::StepCostFn stepCost, CAStar::HeuristicFn heuristic,
                         SPathPos start, SPathPos goal, Path& path) {
  path.clear();
  if (!graph.IsPassable(goal)) return 0;
  std::deque<SPathNode> store;
  std::vector<SPathNode*> open;
  const auto greater = [](const SPathNode* a, const SPathNode* b) { return a->F() > b->F(); };
  const auto less = [](SPathPos a, SPathPos b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
  std::map<SPathPos, SPathNode*, decltype(less)> closed(less);
  const auto make = [&](SPathPos p, uint32_t g, SPathNode* parent) {
    SPathNode& n = store.emplace_back();
    n.x = p.x, n.y = p.y, n.g = g, n.h = heuristic(graph, p, goal), n.parent = parent;
    open.push_back(&n);
    std::push_heap(open.begin(), open.end(), greater);
  };
  make(start, 0, nullptr);
  const int32_t maxSteps = graph.MaxSteps(start, goal), maxNodes = graph.MaxNodes();
  int32_t pops = 0;
  while (!open.empty()) {
    std::pop_heap(open.begin(), open.end(), greater);
    SPathNode* u = open.back();
    open.pop_back();
    if (u->Pos() == goal) {
      for (const SPathNode* p = u; p->parent; p = p->parent) path.push_back(p->Pos());
      return u->g;
    }
    if ((maxSteps > 0 && ++pops >= maxSteps) || (maxNodes > 0 && int32_t(store.size()) >= maxNodes)) return 0;
    for (int32_t d = 0; d < graph.NeighbourCount(); ++d) {
      const SPathPos o = graph.NeighbourOffset(d);
      const SPathPos p{int16_t(u->x + o.x), int16_t(u->y + o.y)};
      if (!graph.CanStep(p, d)) continue;
      const uint32_t g = u->g + stepCost(graph, *u, p);
      if (auto it = closed.find(p); it != closed.end()) {
        if (g < it->second->g) {
          SPathNode* n = it->second;
          n->g = g, n->parent = u;
          closed.erase(it);
          open.push_back(n);
          std::push_heap(open.begin(), open.end(), greater);
        }
        continue;
      }
      auto found = std::find_if(open.begin(), open.end(), [&](const SPathNode* n) { return n->Pos() == p; });
      if (found != open.end()) {
        if (g < (*found)->g) {
          (*found)->g = g, (*found)->parent = u;
          std::push_heap(open.begin(), found + 1, greater);
        }
        continue;
      }
      make(p, g, u);
    }
    closed.emplace(u->Pos(), u);
  }
  return 0;
}

}  // namespace

TEST(GridSearch, FindsTheSamePathsAsThePlainSearchAmongManyEqualCosts) {
  // Random walls and costs of 1 to 3, so that equal f values abound and the tie rules decide.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    CTestGraph graph(40, 30);
    for (uint32_t& c : graph.cost) c = random() % 5 == 0 ? 0 : 1 + random() % 3;
    const SPathPos start{int16_t(random() % 40), int16_t(random() % 30)};
    const SPathPos goal{int16_t(random() % 40), int16_t(random() % 30)};
    graph.cost[size_t(start.y * 40 + start.x)] = 1;
    graph.maxSteps = round % 4 == 0 ? 200 : 0;
    graph.maxNodes = round % 4 == 1 ? 300 : 0;
    CAStar search(graph, &CellStep, &Chebyshev);
    Path path, expected;
    SCOPED_TRACE(round);
    EXPECT_EQ(search.FindPath(start, goal, path), ReferenceSearch(graph, &CellStep, &Chebyshev, start, goal, expected));
    EXPECT_EQ(path, expected);
  }
}

TEST(GridSearch, LimitsAndAnImpassableGoalGiveNoPath) {
  CTestGraph graph(10, 10);
  CAStar search(graph, &CellStep, &Chebyshev);
  Path path;
  ASSERT_EQ(search.FindPath({0, 0}, {5, 5}, path), 5u);
  const size_t stored = CAStar::StoredNodes();
  const SPathNode* first = CAStar::StoredNode(0);
  const SPathNode before = *first;

  graph.cost[55] = 0;  // the goal (5, 5)
  EXPECT_EQ(search.FindPath({0, 0}, {5, 5}, path), 0u);
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(CAStar::StoredNodes(), stored);  // the store is left as the last search left it
  EXPECT_EQ(CAStar::StoredNode(0), first);
  EXPECT_EQ(first->g, before.g);
  EXPECT_EQ(first->x, before.x);

  graph.cost[55] = 1;
  graph.maxSteps = 1;
  EXPECT_EQ(search.FindPath({0, 0}, {5, 5}, path), 0u);
  EXPECT_EQ(search.FindPath({3, 3}, {3, 3}, path), 0u);  // start on the goal: as a failed search
  EXPECT_TRUE(path.empty());
}

TEST(GridSearch, AStraightPathOfUnitCostsComesBackGoalFirst) {
  CTestGraph graph(5, 5);
  CAStar search(graph, &AxisStep, &Manhattan);
  Path path;
  EXPECT_EQ(search.FindPath({0, 0}, {2, 0}, path), 2u);
  EXPECT_EQ(path, (Path{{2, 0}, {1, 0}}));
}

TEST(GridSearch, AClosedCellReachedCheaperIsOpenedAgain) {
  // s (0,0) -> a (1,0) costs 5; s -> b (0,1) 1, b -> a 1; a -> g (2,0) 10. The estimate lures
  // the search past b, so a is closed with 5 before the way over b is seen.
  struct SEdges : CPathGraph {
    std::map<std::pair<int, int>, uint32_t> cost;
    static int Key(SPathPos p) { return p.y * 10 + p.x; }
    bool IsPassable(SPathPos p) const override { return p.x >= 0 && p.y >= 0 && p.x < 3 && p.y < 2; }
    bool CanStep(SPathPos p, int32_t d) const override {
      const SPathPos o = NeighbourOffset(d);
      return cost.count({Key({int16_t(p.x - o.x), int16_t(p.y - o.y)}), Key(p)}) != 0;
    }
    uint32_t CellCost(SPathPos) const override { return 1; }
  };
  static SEdges graph;
  graph.cost = {{{0, 1}, 5}, {{0, 10}, 1}, {{10, 1}, 1}, {{1, 2}, 10}};
  const auto step = [](const CPathGraph&, const SPathNode& from, SPathPos to) {
    return graph.cost.at({SEdges::Key(from.Pos()), SEdges::Key(to)});
  };
  const auto estimate = [](const CPathGraph&, SPathPos p, SPathPos) { return p == SPathPos{0, 1} ? 10u : 0u; };
  CAStar search(graph, step, estimate);
  Path path;
  EXPECT_EQ(search.FindPath({0, 0}, {2, 0}, path), 12u);
  EXPECT_EQ(path, (Path{{2, 0}, {1, 0}, {0, 1}}));
}

TEST(GridSearch, NodesKeepTheirPlacesWithAndWithoutALimit) {
  // A search over the whole of a large grid, and one cut at the citizens' 9,640 nodes: the
  // first node seen stays where it was while the store grows past its first block.
  for (int32_t limit : {0, 9640}) {
    CTestGraph graph(150, 150);
    graph.maxNodes = limit;
    CAStar search(graph, &CellStep, &Chebyshev);
    Path path;
    const auto estimate0 = [](const CPathGraph&, SPathPos, SPathPos) { return 0u; };
    CAStar wide(graph, &CellStep, estimate0);
    wide.FindPath({0, 0}, {149, 149}, path);
    EXPECT_GT(CAStar::StoredNodes(), 4096u);
    if (limit) {
      EXPECT_LE(CAStar::StoredNodes(), size_t(limit) + 8);
    }
    const SPathNode* start = CAStar::StoredNode(0);
    EXPECT_EQ(start->x, 0);
    EXPECT_EQ(start->parent, nullptr);
    for (size_t i = 1; i < CAStar::StoredNodes(); i += 997) {
      const SPathNode* node = CAStar::StoredNode(i);
      ASSERT_NE(node->parent, nullptr);
      // A parent is a node of the store, one cell away.
      EXPECT_LE(std::abs(node->parent->x - node->x), 1);
      EXPECT_LE(std::abs(node->parent->y - node->y), 1);
    }
  }
}

TEST(GridSearch, SimplifyKeepsTheTurnsAndSkipDropsWhatAStraightWalkPasses) {
  Path out;
  EXPECT_TRUE(CAStar::SimplifyPath({0, 0}, {{4, 0}, {3, 0}, {2, 0}, {1, 0}}, out));
  EXPECT_EQ(out, (Path{{4, 0}}));  // one straight walk from the start
  EXPECT_TRUE(CAStar::SimplifyPath({0, 0}, {{3, 2}, {3, 1}, {3, 0}, {2, 0}, {1, 0}}, out));
  EXPECT_EQ(out, (Path{{3, 2}, {3, 0}}));
  EXPECT_FALSE(CAStar::SimplifyPath({0, 0}, {{1, 0}}, out));
  EXPECT_EQ(out, (Path{{1, 0}}));

  Path path{{3, 2}, {3, 0}};
  EXPECT_TRUE(CAStar::SkipVisible({0, 0}, path, [](SPathPos, SPathPos) { return true; }));
  EXPECT_EQ(path, (Path{{3, 2}}));
  path = {{3, 2}, {3, 0}};
  EXPECT_FALSE(CAStar::SkipVisible({0, 0}, path, [](SPathPos, SPathPos) { return false; }));
  EXPECT_EQ(path.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// The town grid

namespace {

// A grid of open ground (class 0) in the rectangle, the rest outside.
std::unique_ptr<CTownGrid> OpenGrid(int x0, int y0, int x1, int y1, uint8_t cls = 0) {
  auto grid = std::make_unique<CTownGrid>();
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) grid->SetCell(x, y, cls);
  return grid;
}

}  // namespace

TEST(TownGrid, PassabilityRespectsTheEdgesTheClassesAndTheOccupancyMask) {
  auto grid = OpenGrid(0, 0, 240, 240);
  EXPECT_TRUE(grid->IsPassable({240, 239}));
  EXPECT_FALSE(grid->IsPassable({240, 240}));  // the 241st row is outside
  EXPECT_FALSE(grid->IsPassable({-1, 5}));
  grid->SetCell(5, 5, 7);
  EXPECT_FALSE(grid->IsPassable({5, 5}));
  grid->SetOccupied(6, 5, true);
  EXPECT_TRUE(grid->IsPassable({6, 5}));  // units ignored
  grid->SetOccupancyMask(false);
  EXPECT_FALSE(grid->IsPassable({6, 5}));
  EXPECT_EQ(grid->CellCost({6, 5}), 0u);
}

TEST(TownGrid, StepCostsByClassAndDiagonal) {
  auto grid = OpenGrid(0, 0, 10, 10);
  struct SCase {
    uint8_t cls;
    SPathPos to;
    uint32_t cost;
  };
  // From (5, 5): straight onto classes 0, 3 and 4, diagonally onto class 3.
  for (const SCase& c : {SCase{0, {5, 6}, 10}, SCase{3, {5, 6}, 40}, SCase{4, {6, 5}, 50}, SCase{3, {6, 6}, 56}}) {
    grid->SetCell(c.to.x, c.to.y, c.cls);
    SPathNode from;
    from.x = 5, from.y = 5;
    EXPECT_EQ(CTownGrid::StepCost(*grid, from, c.to), c.cost) << int(c.cls);
  }
}

TEST(TownGrid, NoDiagonalStepSqueezesBetweenTwoBlockedCells) {
  auto grid = OpenGrid(0, 0, 10, 10);
  // Direction 1 is (1, 1): from (4, 4) into (5, 5) past (4, 5) and (5, 4).
  EXPECT_TRUE(grid->CanStep({5, 5}, 1));
  grid->SetCell(4, 5, 7);
  EXPECT_FALSE(grid->CanStep({5, 5}, 1));
  grid->SetCell(4, 5, 0);
  grid->SetOccupied(4, 5, true);
  grid->SetOccupancyMask(false);
  EXPECT_TRUE(grid->CanStep({5, 5}, 1));  // a unit beside the way does not close it
}

TEST(TownGrid, FindFreeCellSearchesRingsSideBySideFromTheMiddle) {
  auto grid = OpenGrid(0, 0, 20, 20, 7);
  SPathPos out;
  EXPECT_FALSE(grid->FindFreeCell({10, 10}, out, 3));
  // Ring 2's cells in search order; each opened alone after the ones before are closed again.
  const SPathPos order[] = {{10, 8}, {9, 8}, {11, 8}, {8, 8}, {12, 8}, {10, 12}, {8, 12}, {8, 10}, {8, 9},
                            {8, 11}, {12, 10}, {12, 11}};
  for (size_t i = 0; i < std::size(order); ++i) {
    for (size_t j = i; j < std::size(order); ++j) grid->SetCell(order[j].x, order[j].y, 0);
    ASSERT_TRUE(grid->FindFreeCell({10, 10}, out, 3));
    EXPECT_EQ(out, order[i]) << i;
    for (size_t j = 0; j < std::size(order); ++j) grid->SetCell(order[j].x, order[j].y, 7);
  }
  grid->SetCell(13, 13, 0);
  EXPECT_FALSE(grid->FindFreeCell({10, 10}, out, 2));
  EXPECT_TRUE(grid->FindFreeCell({10, 10}, out, 3));
  EXPECT_EQ(out, (SPathPos{13, 13}));
}

TEST(TownGrid, GatesBecomeTargetBuildingsWithPostsAwayFromTheCentre) {
  auto grid = OpenGrid(0, 0, 240, 239);
  grid->SetLandMarker(20, 20);
  grid->SetCentreMarker(100, 100);
  grid->SetGates(60, 100, 140, 100);
  ASSERT_EQ(grid->GetTargetBuildings().size(), 2u);
  const CTownGrid::STargetBuilding& west = grid->GetTargetBuildings()[0];
  EXPECT_EQ(west.x0, 57);
  EXPECT_EQ(west.y1, 100);
  EXPECT_EQ(west.hp, 100);
  EXPECT_LT(west.post.x, 58);  // two cells further from the centre than the gate's middle
  EXPECT_EQ(grid->TargetBuildingAt(58, 98), 0);
  EXPECT_EQ(grid->TargetBuildingAt(139, 100), 1);
  EXPECT_EQ(grid->TargetBuildingAt(100, 100), -1);
  EXPECT_TRUE(grid->TargetsStanding());
  grid->GetTargetBuildings()[1].hp = 0;
  EXPECT_FALSE(grid->TargetsStanding());
  // An unset gate adds none; filling again starts anew.
  grid->SetGates(60, 100, 500, 10);
  EXPECT_EQ(grid->GetTargetBuildings().size(), 1u);
}

TEST(GridPathFinder, ReachesAnOccupiedGoalAndPassesUnitsUnlessWaiting) {
  // A corridor one cell wide from (10, 10) to (30, 10), a unit standing in it at (20, 10).
  auto grid = OpenGrid(10, 10, 30, 10);
  CLandUnit unit;
  CGridPathFinder finder(unit, *grid);
  EXPECT_EQ(unit.pathFinder, &finder);
  finder.Block(20.5, 10.5);
  finder.Block(30.5, 10.5);  // the goal itself holds a unit
  std::vector<SPathPos> path;
  EXPECT_TRUE(finder.FindPath({10, 10}, {30, 10}, path, true));
  EXPECT_EQ(path, (std::vector<SPathPos>{{30, 10}}));
  EXPECT_TRUE(grid->IsOccupied(30, 10));  // the goal's mark is back
  EXPECT_FALSE(finder.FindPath({10, 10}, {30, 10}, path, false));
  EXPECT_TRUE(path.empty());
  EXPECT_TRUE(finder.IsBlocked(20.2, 10.9));
  finder.Unblock(20.2, 10.9);
  EXPECT_FALSE(finder.IsBlocked(20.2, 10.9));
  EXPECT_TRUE(finder.IsBlocked(9.5, 10.5));  // off the ground
}

TEST(GridPathFinder, ShortensARoundaboutPathToItsCorners) {
  // An L of open ground: the way turns once, and the straight walks are kept whole.
  auto grid = OpenGrid(0, 0, 30, 2);
  for (int y = 0; y <= 30; ++y)
    for (int x = 28; x <= 30; ++x) grid->SetCell(x, y, 0);
  CLandUnit unit;
  CGridPathFinder finder(unit, *grid);
  std::vector<SPathPos> path;
  ASSERT_TRUE(finder.FindPath({1, 1}, {29, 29}, path, true));
  ASSERT_LE(path.size(), 2u);
  EXPECT_EQ(path.front(), (SPathPos{29, 29}));
  for (size_t i = 0; i + 1 < path.size(); ++i) EXPECT_TRUE(grid->LineOfPassage(path[i + 1], path[i]));
  EXPECT_FALSE(grid->LineOfPassage({1, 1}, {29, 29}));  // across the outside
}
