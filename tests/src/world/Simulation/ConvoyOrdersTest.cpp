// The player's orders reach real convoys: the action queue of the synchronisation step sends
// them along routes of the real chart; and the sea chart's visibility pass looks out from
// the player's convoys.

#include <gtest/gtest.h>

#include <vector>

#include "Battles/TestBattle.h"
#include "ConvoyFixture.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Map/PosList.h"
#include "Simulation/Ships/Schiff.h"
#include "Synchronisation/Synchronisation.h"
#include "support/PlayerOrders.h"

namespace {

class ConvoyOrdersTest : public ConvoyFixture {
 protected:
  void SetUp() override {
    ConvoyFixture::SetUp();
    GetSynchronisation().SetClockSource([this] { return now; });
  }
  void TearDown() override {
    GetSynchronisation().Pause();
    GetSynchronisation().SetSpeed(0);
    GetSynchronisation().SetClockSource(nullptr);
    ConvoyFixture::TearDown();
  }
  static CAction Order(int32_t type, uint32_t first, uint32_t second, int16_t x = 0, int16_t y = 0) {
    return PlayerOrder(type, first, second, x, y);
  }
  // Submits the orders and runs one step of the stopped game (orders run anyway).
  void Run(std::initializer_list<CAction> orders) {
    for (const CAction& order : orders) order.Submit();
    GetSynchronisation().Step();
  }
  // Every point of the course lies at sea, and it ends at the goal.
  static void ExpectSeaCourse(const CKonvoi& convoy, CMapPos goal) {
    ASSERT_NE(convoy.GetCourse(), nullptr);
    const CPosList& course = *convoy.GetCourse();
    ASSERT_GT(course.GetCount(), 1);
    EXPECT_EQ(course.Back(), goal);
    for (uint16_t i = 0; i < course.GetCount(); ++i) EXPECT_TRUE(NavData().IsSea(course[i])) << i;
  }

  uint32_t now = 10000;
};

TEST_F(ConvoyOrdersTest, MoveOrdersSendConvoysToTownsAndPositions) {
  CKonvoi& toTown = world->AddTraderConvoy(player, towns[0], {TYP_BRIGG});
  CKonvoi& toSea = world->AddTraderConvoy(player, towns[0], {TYP_FLEUTE});
  const CMapPos open(2100, 1500);
  ASSERT_TRUE(NavData().IsSea(open));
  Run({Order(CAction::kMoveTo, toTown.GetHandle().GetValue(), towns[1].GetValue()),
       Order(CAction::kMoveTo, toSea.GetHandle().GetValue(), CStadtHandle().GetValue(), open.x, open.y)});
  EXPECT_EQ(toTown.GetState(), SHIPSTATE_ONSEA);
  ExpectSeaCourse(toTown, Town(1).GetPos());
  ExpectSeaCourse(toSea, open);
  EXPECT_EQ(toTown.GetSeen(), 1);  // it left town: marked visible
}

TEST_F(ConvoyOrdersTest, AnAttackOrderTakesAVisibleConvoyOfAnotherOwner) {
  CKonvoi& mine = world->AddSeaConvoy(CONVOY_PLAYER, 5, Town(1).GetPos(), {TYP_KORVETTE});
  mine.SetTrader(player);
  CKonvoi& theirs = world->AddTraderConvoy(trader, towns[1], {TYP_FLEUTE});
  ASSERT_TRUE(theirs.SailTo(Town(2).GetPos()));
  const CAction attack = Order(CAction::kAttack, mine.GetHandle().GetValue(), theirs.GetHandle().GetValue());
  Run({attack});
  EXPECT_EQ(mine.GetAttackTarget(), CConvoyHandle());  // not seen this tick
  theirs.MarkVisible();
  Run({attack});
  EXPECT_EQ(mine.GetAttackTarget(), theirs.GetHandle());
}

TEST_F(ConvoyOrdersTest, WaypointOrdersLayACourseThroughThePoints) {
  CKonvoi& convoy = world->AddTraderConvoy(player, towns[0], {TYP_BRIGG});
  const CMapPos a(1700, 700), b(2100, 1500);
  ASSERT_TRUE(NavData().IsSea(a));
  Run({Order(CAction::kWaypoint, convoy.GetHandle().GetValue(), player.GetValue(), a.x, a.y),
       Order(CAction::kWaypoint, convoy.GetHandle().GetValue(), player.GetValue(), b.x, b.y),
       Order(CAction::kWaypoint, convoy.GetHandle().GetValue(), player.GetValue(), -1, -1)});
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_ONSEA);
  ExpectSeaCourse(convoy, b);
  bool passesA = false;
  for (uint16_t i = 0; i < convoy.GetCourse()->GetCount(); ++i) passesA = passesA || (*convoy.GetCourse())[i] == a;
  EXPECT_TRUE(passesA);
  EXPECT_EQ(player.Get()->GetWaypoints().GetCount(), 0);

  // A list laid before is used for another convoy of the player (type 3).
  CKonvoi& second = world->AddTraderConvoy(player, towns[1], {TYP_BRIGG});
  player.Get()->GetWaypoints().Append(b);
  Run({Order(CAction::kUseWaypointList, player.GetValue(), second.GetHandle().GetValue())});
  ExpectSeaCourse(second, b);
}

TEST_F(ConvoyOrdersTest, AConvoySunkEarlierInTheFrameIsSkipped) {
  CKonvoi& convoy = world->AddTraderConvoy(player, towns[0], {TYP_BRIGG});
  const CConvoyHandle handle = convoy.GetHandle();
  // The frame's tick runs a battle that sinks the convoy before the orders run.
  struct CSinking : CTestBattle {
    CConvoyHandle victim;
    bool Step() override {
      CConvoyCreate::DeleteKonvoi(victim);
      return false;
    }
  };
  auto* battle = new CSinking;
  battle->victim = handle;
  AddBattle(battle);
  Order(CAction::kMoveTo, handle.GetValue(), towns[1].GetValue()).Submit();
  Order(CAction::kAttack, handle.GetValue(), handle.GetValue()).Submit();
  GetSynchronisation().SetSpeed(3);
  GetSynchronisation().Resume();
  now += 40;
  GetSynchronisation().Step();
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_EQ(GetSynchronisation().GetActionQueue().GetCount(), 0);
}

TEST_F(ConvoyOrdersTest, ThePlayersConvoysSeeWhatLiesWithinAHundredUnits) {
  CKonvoi& mine = world->AddSeaConvoy(CONVOY_PLAYER, 5, CMapPos(2100, 1500), {TYP_BRIGG});
  mine.SetTrader(player);
  CKonvoi& near = world->AddSeaConvoy(CONVOY_MISSION, 0, CMapPos(2100, 1590), {TYP_BRIGG});
  CKonvoi& far = world->AddSeaConvoy(CONVOY_MISSION, 0, CMapPos(2100, 1620), {TYP_BRIGG});
  near.SnapTo(CMapPos(2100, 1590));
  far.SnapTo(CMapPos(2100, 1620));
  std::vector<CConvoyHandle> announced;
  sigc::connection link = GetConvoyVisibleSignal().connect([&](CConvoyHandle h) { announced.push_back(h); });
  GetConvoyServices().UpdateVisibility();
  EXPECT_EQ(mine.GetSeen(), 1);
  EXPECT_EQ(near.GetSeen(), 1);
  EXPECT_EQ(far.GetSeen(), 0);
  EXPECT_EQ(announced, (std::vector<CConvoyHandle>{mine.GetHandle(), near.GetHandle()}));
  GetConvoyServices().UpdateVisibility();  // still in sight: not announced again
  EXPECT_EQ(announced.size(), 2u);
  link.disconnect();
  // A convoy lying in town looks out from nowhere.
  mine.EnterTown(towns[0]);
  mine.TakeOffChart();
  GetConvoyServices().UpdateVisibility();
  EXPECT_EQ(near.GetSeen(), 0);
}

}  // namespace

namespace {
TEST_F(ConvoyOrdersTest, ATownInSightIsSeenThisTickAndSavedSo) {
  // A player convoy off the first town; the fourth lies far away.
  const CMapPos at = Town(0).GetPos();
  CKonvoi& mine = world->AddSeaConvoy(CONVOY_PLAYER, 5, CMapPos(at.x + 60, at.y), {TYP_BRIGG});
  mine.SetTrader(player);
  mine.SnapTo(CMapPos(at.x + 60, at.y));
  GetConvoyServices().UpdateVisibility();
  EXPECT_EQ(Town(0).GetSeen(), 1);
  EXPECT_TRUE(Town(0).IsKnown());
  EXPECT_EQ(Town(3).GetSeen(), 0);
  EXPECT_FALSE(Town(3).IsKnown());
  // The record keeps it: a town read back is seen as it was saved.
  const std::vector<uint8_t> bytes = MemStream::SaveTwoPass([&](MemStream& s) { Town(0).Save(s); });
  CStadt& copy = world->AddTown(0);
  MemStream in(const_cast<uint8_t*>(bytes.data()), bytes.size());
  copy.Load(in, 2000);
  EXPECT_EQ(copy.GetSeen(), 1);
  copy.RemoveFromList();
  // Out of sight on the next pass: no longer seen, still known.
  mine.SnapTo(CMapPos(at.x + 400, at.y + 400));
  GetConvoyServices().UpdateVisibility();
  EXPECT_EQ(Town(0).GetSeen(), 0);
  EXPECT_TRUE(Town(0).IsKnown());
}
}  // namespace
