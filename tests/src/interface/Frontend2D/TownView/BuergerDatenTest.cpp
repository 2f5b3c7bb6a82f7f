// The route planner on a walk grid of open ground: targets of the place kinds, the random legs
// of the goats, walkers meeting head-on, skipped steps and refused routes.

#include <gtest/gtest.h>

#include <cstdlib>

#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/TownView/Walkers/BuergerDaten.h"
#include "Frontend2D/TownView/Walkers/BuergerVerwaltung.h"

namespace {
class RoutePlanner : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.Fill(0);
    InterfaceRandom().Seed(7);
  }
  CCitizenGrid grid;
};
}  // namespace

TEST_F(RoutePlanner, TheCitizensGridLimitsItsSearches) { EXPECT_EQ(grid.MaxNodes(), 9640); }

TEST_F(RoutePlanner, GoatsWalkRandomLegsOfAtMost25Cells) {
  CBuergerDaten planner(grid, std::array<std::vector<SPathPos>, CBuergerDaten::kKinds>{});
  for (int i = 0; i < 40; ++i) {
    CWalkerRoute* route = planner.CreateRoute(13, InterfaceRandom().Next(), false);
    ASSERT_NE(route, nullptr);
    const SPathPos start = route->GetCell();
    EXPECT_GE(start.x, 1);
    EXPECT_LE(start.x, 239);
    EXPECT_GE(start.y, 1);
    EXPECT_LE(start.y, 238);
    ASSERT_FALSE(route->IsEmpty());
    const SPathPos goal = route->path.front();
    EXPECT_LE(std::abs(goal.x - start.x), 25);
    EXPECT_LE(std::abs(goal.y - start.y), 25);
    EXPECT_FALSE(route->IsFinal()) << "kind 15 goes on";
    // Walked to its end, the next leg starts where it stands.
    while (planner.StepRoute(*route)) {}
    const SPathPos there = route->GetCell();
    ASSERT_TRUE(planner.NewLeg(*route, InterfaceRandom().Next()));
    EXPECT_LE(std::abs(route->path.front().x - there.x), 25);
    EXPECT_LE(std::abs(route->path.front().y - there.y), 25);
    planner.ReleaseRoute(route);
  }
  EXPECT_EQ(planner.RouteCount(), 0u);
}

TEST_F(RoutePlanner, APlaceKindWithoutCellsFallsBackToANearCell) {
  // A town without a hospital: kind 10 is any free cell near the start.
  std::array<std::vector<SPathPos>, CBuergerDaten::kKinds> places;
  places[12] = {{100, 100}};
  CBuergerDaten planner(grid, places);
  const SPathPos near{60, 60};
  for (int i = 0; i < 20; ++i) {
    SPathPos out;
    ASSERT_TRUE(planner.PickTarget(InterfaceRandom().Next(), 10, out, &near));
    EXPECT_LE(std::abs(out.x - 60), 25);
    EXPECT_LE(std::abs(out.y - 60), 25);
  }
  // A kind with cells takes a free cell at its door: house cell (100, 100) less the offsets 6, 6.
  SPathPos door;
  ASSERT_TRUE(planner.PickTarget(0, 12, door, nullptr));
  EXPECT_EQ(door, (SPathPos{94, 95}));
  // Where nothing can be walked there is no target and no route.
  grid.Fill(9);
  SPathPos none;
  EXPECT_FALSE(planner.PickTarget(0, 10, none, &near));
  EXPECT_EQ(planner.CreateRoute(8, 1234, true), nullptr);
}

TEST_F(RoutePlanner, WalkersMeetingHeadOnStepAsideOrShare) {
  CBuergerDaten planner(grid, std::array<std::vector<SPathPos>, CBuergerDaten::kKinds>{});
  // One walker stands on (51, 50); another comes from (50, 50) toward it.
  grid.SetOccupied(51, 50, true);
  CWalkerRoute route;
  route.current = {50, 50};
  route.path = {{52, 50}, {51, 50}};
  ASSERT_TRUE(planner.StepRoute(route));
  EXPECT_EQ(route.GetCell(), (SPathPos{51, 51})) << "aside, diagonally";
  EXPECT_TRUE(grid.IsOccupied(51, 51));
  EXPECT_FALSE(grid.IsOccupied(50, 50));
  // With both side cells taken they share the cell.
  grid.SetOccupied(51, 51, false);
  CWalkerRoute second;
  second.current = {50, 50};
  second.path = {{52, 50}, {51, 50}};
  grid.SetOccupied(51, 49, true);
  grid.SetOccupied(51, 51, true);
  ASSERT_TRUE(planner.StepRoute(second));
  EXPECT_EQ(second.GetCell(), (SPathPos{51, 50}));
  // At the end of the path the cell is left free.
  second.path.clear();
  EXPECT_FALSE(planner.StepRoute(second));
}

TEST_F(RoutePlanner, SkippedStepsAndRefusedRoutes) {
  CBuergerDaten planner(grid, std::array<std::vector<SPathPos>, CBuergerDaten::kKinds>{});
  CWalkerRoute one;
  one.path = {{5, 5}};
  planner.SkipSteps(one, 12345);
  EXPECT_EQ(one.Count(), 1u);
  for (int r = 0; r < 30; ++r) {
    CWalkerRoute ten;
    for (int16_t i = 0; i < 10; ++i) ten.path.push_back({i, 0});
    planner.SkipSteps(ten, r);
    EXPECT_EQ(ten.Count(), 10u - uint32_t(r % 9));
  }
  std::vector<SPathPos> path;
  EXPECT_FALSE(planner.FindPath({20, 20}, {20, 20}, path)) << "start and goal one cell";
  EXPECT_TRUE(path.empty());
  EXPECT_TRUE(planner.FindPath({20, 20}, {30, 25}, path));
  EXPECT_EQ(path.front(), (SPathPos{30, 25}));
  // Types without route kinds get none.
  for (uint8_t type : {0, 1, 14, 15, 36}) EXPECT_EQ(planner.CreateRoute(type, 0, true), nullptr);
}
