// The harbour scene's ships: adding and re-adding, berths and their hand-over within a group,
// the eased sail-in and sail-out over 20 seconds, priority ships that go once they are out, and
// the minimap markers they keep; on the town view of the null device, its clock set by hand.

#include <gtest/gtest.h>

#include <cmath>

#include "../TownViewFixture.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/Harbour/SceneShip.h"
#include "Frontend2D/TownView/Harbour/SceneShipManager.h"
#include "support/ShippedPlot.h"
#include "win/Time.h"

namespace {
using townview::TownViewTest;

class SceneShips : public TownViewTest {
 protected:
  void SetUp() override {
    TownViewTest::SetUp();
    win::SetTimeSource([this] { return now; });
    SetLightningView(view.get());
    SBerthLayout layout;
    // (house-map row, column): the view's (column, row).
    layout.berths = {{40, 100}, {44, 102}};
    layout.shipSide = 0;  // east on the screen: ships lie heading a quarter turn round
    ships.SetBerthLayout(layout);
  }
  void TearDown() override {
    ships.Clear();
    SetLightningView(nullptr);
    win::SetTimeSource({});
    TownViewTest::TearDown();
  }
  // The berth's world point, 24 map pixels up from the cell.
  void BerthPoint(int column, int row, float& x, float& z) {
    float px = 0, py = 0;
    CLightningView::CellToMapPos(column, row, px, py);
    x = GetViewCamera().MapToWorldX(px);
    z = GetViewCamera().MapToWorldY(py - 24.0f);
  }
  float X(CSceneShip& ship) {
    ship.Update();
    float p[4];
    ship.GetPosition(p);
    return p[0];
  }
  const CLightningView::SMapMarker* Marker(int32_t id) {
    for (const auto& m : view->GetMapMarkers())
      if (m.id == id) return &m;
    return nullptr;
  }

  uint32_t now = 100000;
  CSceneShipManager ships;
};

TEST_F(SceneShips, ASecondAddOfAnIdResetsTheShipInsteadOfMakingAnother) {
  ships.Add(3, 7, 0, false, false, false);
  ASSERT_NE(ships.FindShip(7), nullptr);
  ASSERT_NE(Marker(7), nullptr);
  ships.FindShip(7)->SetShipType(12);
  ships.Add(3, 7, 0, false, false, true);
  EXPECT_EQ(ships.Count(), 1u);
  EXPECT_EQ(ships.FindShip(7)->GetModel(), 0);
  EXPECT_EQ(ships.GetGroupCount(3), 1);
  // The harbour's condition and flag reach the ship through the list's interface.
  ISceneShipManager& list = ships;
  list.Find(7)->SetCondition(9);
  EXPECT_EQ(ships.FindShip(7)->GetCondition(), 4);
}

TEST_F(SceneShips, ASailInStartsTwoThousandOutFastestFirstAndStopsAtTheBerthAfterTwentySeconds) {
  ships.Add(1, 9, 5, false, false, true);
  CSceneShip& ship = *ships.FindShip(9);
  // The movement starts with the ship's first update (the renderer's first frame).
  EXPECT_EQ(ship.GetState(), CSceneShip::kShown);
  EXPECT_NEAR(ship.GetHeading(), 3.14159265f / 2.0f, 1e-5f);
  float bx = 0, bz = 0;
  BerthPoint(40, 100, bx, bz);
  // Heading east: the ship comes in from 2,000 units east of its berth.
  EXPECT_NEAR(X(ship) - bx, 2000.0f * (1.0f - std::cos(1.5705f)), 0.5f);
  now += 1000;
  const float afterFirst = X(ship);
  const float firstSecond = bx + 2000.0f * (1.0f - std::cos(1.5705f)) - afterFirst;
  now += 18000;
  const float before = X(ship);
  now += 1000;
  const float lastSecond = before - X(ship);
  EXPECT_GT(firstSecond, 10.0f * lastSecond);
  EXPECT_NEAR(X(ship), bx, 1e-3f);
  EXPECT_FLOAT_EQ(ship.Motion().GetSpeed(), 0.0f);
  now += 5000;
  EXPECT_NEAR(X(ship), bx, 1e-3f);
  // The player's (class 5) marker is the large one, at the ship's map point.
  const auto* marker = Marker(9);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->kind, 2);
  EXPECT_EQ(marker->x, int32_t(GetViewCamera().WorldToMapX(bx)));
  EXPECT_EQ(ship.Motion().GetSailVariant(), 0);
}

TEST_F(SceneShips, AWaitingShipOfTheGroupTakesTheBerthAndItsIdWhenTheFirstGoesAtOnce) {
  ships.Add(4, 1, 0, false, false, false);
  ships.Add(4, 2, 0, false, false, false);
  CSceneShip* second = ships.FindShip(2);
  EXPECT_EQ(ships.FindShip(1)->GetState(), CSceneShip::kShown);
  EXPECT_EQ(second->GetState(), CSceneShip::kHidden);
  EXPECT_EQ(ships.GetGroupCount(4), 2);
  ships.Remove(1, true);
  EXPECT_EQ(ships.FindShip(1), nullptr);
  EXPECT_EQ(second->GetState(), CSceneShip::kShown);
  EXPECT_EQ(second->GetBerth(), 0);
  EXPECT_EQ(ships.Berths().Find(2), 0);
  EXPECT_EQ(Marker(1), nullptr);
  // Its own release now frees the berth.
  ships.Remove(2, true);
  EXPECT_EQ(ships.Berths().GetKey(0), CBerthTable::kFree);
  EXPECT_EQ(ships.GetGroupCount(4), 0);
}

TEST_F(SceneShips, RemovedWhileSailingInItComesInThenSailsOutAndStaysHidden) {
  ships.Add(2, 5, 1, false, false, true);
  CSceneShip& ship = *ships.FindShip(5);
  float bx = 0, bz = 0;
  BerthPoint(40, 100, bx, bz);
  X(ship);
  now += 5000;
  X(ship);
  ships.Remove(5, false);
  now += 14000;
  EXPECT_FALSE((X(ship), ship.IsSailingOut()));
  now += 1500;
  EXPECT_NEAR(X(ship), bx, 1e-3f);
  EXPECT_TRUE(ship.IsSailingOut());
  EXPECT_NEAR(ship.GetHeading(), 3.14159265f * 1.5f, 1e-5f);
  now += 10000;
  // Out the way it came, slowly at first.
  EXPECT_GT(X(ship), bx + 100.0f);
  now += 10000;
  X(ship);
  EXPECT_EQ(ship.GetState(), CSceneShip::kHidden);
  // Without priority it stays until it is removed.
  EXPECT_NE(ships.FindShip(5), nullptr);
  EXPECT_EQ(ships.Berths().Find(5), 0);
}

TEST_F(SceneShips, AFinishedPriorityShipGoesAtTheNextFindOrRemove) {
  ships.Add(6, 30, 0, true, false, false);
  ships.Remove(30, false);
  CSceneShip& ship = *ships.FindShip(30);
  for (int i = 0; i < 3; ++i) {
    now += 20500;
    X(ship);
  }
  EXPECT_EQ(ship.GetState(), CSceneShip::kHidden);
  EXPECT_EQ(ships.Count(), 1u);
  EXPECT_EQ(ships.FindShip(99), nullptr);
  EXPECT_EQ(ships.Count(), 0u);
  EXPECT_EQ(ships.Berths().Find(30), -1);
}

TEST_F(SceneShips, BerthsGoByPriorityAndAGroupBeyondTheTableShowsNothing) {
  // Two berths; a small ship of each of two groups takes them (kind 0).
  ships.Add(0, 1, 0, false, false, false);
  ships.Add(1, 2, 0, false, false, false);
  // A large ship (kind 2) takes over the first berth of a lower kind, and a small one of a new
  // group finds none and waits hidden.
  ships.Add(2, 3, 5, false, false, false);
  EXPECT_EQ(ships.FindShip(3)->GetBerth(), 0);
  EXPECT_EQ(ships.Berths().GetKey(0), 3);
  ships.Add(3, 4, 0, false, false, false);
  EXPECT_EQ(ships.FindShip(4)->GetBerth(), -1);
  EXPECT_EQ(ships.FindShip(4)->GetState(), CSceneShip::kHidden);
  // A ship in battle (no berth) lies at the last berth without taking it.
  ships.Add(7, 5, 0, false, true, false);
  EXPECT_EQ(ships.FindShip(5)->GetBerth(), 1);
  EXPECT_EQ(ships.Berths().GetKey(1), 2);
  ships.Add(32, 6, 0, false, false, false);
  ships.Add(255, 7, 0, false, false, false);
  EXPECT_EQ(ships.FindShip(6), nullptr);
  EXPECT_EQ(ships.FindShip(7), nullptr);
}

TEST_F(SceneShips, DroppingTheHarboursHandleEmptiesTheManager) {
  {
    CSceneShipHandle handle(ships);
    handle.Add(0, 11, 0, true, false, false);
    EXPECT_NE(ships.FindShip(11), nullptr);
  }
  EXPECT_EQ(ships.Count(), 0u);
  EXPECT_EQ(Marker(11), nullptr);
}

// Every shipped harbour: each berth's ship sails in over the plot's water (or beyond the plot,
// at sea), never over its land.
TEST_F(SceneShips, ShipsSailInOverTheWaterOfEveryShippedHarbour) {
  for (uint32_t number = 0; number < NTownNames::CountTowns(); ++number) {
    CHouseMap plot;
    LoadShippedPlot(number, plot);
    SBerthLayout layout;
    for (uint32_t i = 0; i < plot.GetBerthCount(); ++i) layout.berths.emplace_back(plot.GetBerth(i).row, plot.GetBerth(i).column);
    layout.shipSide = plot.GetShipSide();
    ships.Clear();
    ships.SetBerthLayout(layout);
    int onLand = 0;
    for (uint32_t b = 0; b < plot.GetBerthCount(); ++b) {
      // One group each, so that every berth gets its ship.
      ships.Add(uint8_t(b), 100 + b, 0, false, false, true);
      CSceneShip& ship = *ships.FindShip(100 + b);
      ASSERT_GE(ship.GetBerth(), 0);
      for (int step = 0; step < 20; ++step, now += 1000) {
        ship.Update();
        float at[4];
        ship.GetPosition(at);
        int32_t column = 0, row = 0;
        CLightningView::MapPosToCell(int32_t(GetViewCamera().WorldToMapX(at[0])),
                                     int32_t(GetViewCamera().WorldToMapY(at[2])), column, row);
        // The house map's (row, column) is the view's (column, row).
        const uint8_t ground = plot.GetCodeAt(column, row);
        onLand += ground != CHouseMap::kWater && ground != CHouseMap::kOutside ? 1 : 0;
      }
    }
    EXPECT_EQ(onLand, 0) << NTownNames::GetName(number) << " of ship side " << int(plot.GetShipSide());
  }
}
}  // namespace
