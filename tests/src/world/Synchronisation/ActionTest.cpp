#include <gtest/gtest.h>

#include "support/PlayerOrders.h"
#include "support/SyncFixture.h"

namespace {
class ActionTest : public SyncFixture {
 protected:
  static CAction Order(int32_t type, uint32_t first, uint32_t second, int16_t x = 0, int16_t y = 0) {
    return PlayerOrder(type, first, second, x, y);
  }
  // Submits the orders and runs one step (the game stays stopped: orders run anyway).
  std::vector<std::string> Run(std::initializer_list<CAction> orders) {
    fake.Take();
    for (const CAction& order : orders) order.Submit();
    sync.Step();
    return fake.Take();
  }
  std::vector<std::pair<int16_t, int16_t>>& Points(CHaendlerHandle trader) {
    return fake.waypoints[trader.GetValue()].points;
  }
};

using Log = std::vector<std::string>;
}  // namespace

TEST_F(ActionTest, TheQueueGrowsByBlocksOf52AndIsEmptiedByTheStep) {
  const CActionBlock& queue = sync.GetActionQueue();
  CAction unset;
  for (int i = 0; i < 52; ++i) unset.Submit();
  EXPECT_EQ(queue.GetCount(), 52);
  EXPECT_EQ(queue.GetNext(), nullptr);
  unset.Submit();
  ASSERT_NE(queue.GetNext(), nullptr);
  EXPECT_EQ(queue.GetNext()->GetCount(), 1);
  sync.Step();  // unset orders are skipped
  EXPECT_EQ(queue.GetCount(), 0);
  EXPECT_EQ(queue.GetNext(), nullptr);

  CActionBlock fresh;
  EXPECT_EQ(fresh.GetRecord(51).m_iType, -1);
  EXPECT_EQ(fresh.GetRecord(51).m_uFirst, 0xFFFFFFFFu);
}

TEST_F(ActionTest, OrdersRunInTheirOrderAfterTheFramesTicks) {
  const CConvoyHandle convoy = fake.AddConvoy();
  sync.SetSpeed(3);
  sync.Resume();
  fake.Take();
  Order(CAction::kMoveTo, convoy.GetValue(), 0, 100, 200).Submit();
  Order(CAction::kMoveTo, convoy.GetValue(), 0, 300, 400).Submit();
  Order(7, convoy.GetValue(), 0).Submit();  // an unknown type does nothing
  RunFrame(40);
  EXPECT_EQ(fake.Take(), (Log{"visibility", "convoy 0", "autotrade off 0", "sail 0 to 100,200", "visible 0",
                              "autotrade off 0", "sail 0 to 300,400", "visible 0"}));
}

TEST_F(ActionTest, AnOrderQueuedWhileOrdersRunRunsInTheSameStep) {
  const CConvoyHandle a = fake.AddConvoy(), b = fake.AddConvoy();
  Order(CAction::kMoveTo, a.GetValue(), 0, 1, 1).Submit();
  for (int i = 0; i < 51; ++i) CAction().Submit();  // the first block is full
  // The sail order queues another order (into a new block), as a screen reacting to it might.
  fake.onSail = [&] { Order(CAction::kAttack, a.GetValue(), b.GetValue()).Submit(); };
  EXPECT_EQ(Run({}), (Log{"autotrade off 0", "sail 0 to 1,1", "visible 0", "attack 0 1"}));
  EXPECT_EQ(sync.GetActionQueue().GetNext(), nullptr);
}

TEST_F(ActionTest, MoveOrders) {
  const CStadtHandle town = fake.AddTown(5, 5);
  struct Case {
    SFakeConvoy convoy;
    bool toTown;
    Log log;
  } cases[] = {
      {{}, true, {"autotrade off 0", "sail 0 to town 0", "visible 0"}},
      {{}, false, {"autotrade off 0", "sail 0 to 100,200", "visible 0"}},
      {{.accepts = false}, false, {"autotrade off 0", "sail 0 to 100,200"}},
      {{.inTown = true, .accepts = false}, false, {"autotrade off 0", "sail 0 to 100,200", "visible 0"}},
      {{.ready = false}, true, {}},
      {{.state = IWorldConvoys::kStateInBattle}, true, {}},
      {{.state = IWorldConvoys::kStateRepairing}, true, {}},
  };
  for (const auto& c : cases) {
    fake.convoyTable->Clear();
    const CConvoyHandle convoy = fake.AddConvoy(c.convoy);
    fake.questions.clear();
    const uint32_t target = c.toTown ? town.GetValue() : CStadtHandle().GetValue();
    EXPECT_EQ(Run({Order(CAction::kMoveTo, convoy.GetValue(), target, 100, 200)}), c.log);
    // A convoy under repair asks whether to stop it, with the order's target and position.
    const std::vector<SFakeQuestion> asked = {{35, convoy.GetValue(), target, 100u << 16 | 200}};
    EXPECT_EQ(fake.questions, c.convoy.state == IWorldConvoys::kStateRepairing ? asked : std::vector<SFakeQuestion>{});
  }
  // A stale handle (the slot now holds another convoy) and a handle of another type do nothing.
  fake.convoyTable->Clear();
  const CConvoyHandle gone = fake.AddConvoy();
  fake.convoyTable->Remove(gone);
  fake.AddConvoy();
  EXPECT_TRUE(Run({Order(CAction::kMoveTo, gone.GetValue(), 0), Order(CAction::kMoveTo, town.GetValue(), 0)}).empty());
}

TEST_F(ActionTest, AttackOrdersForConvoysThatAreGoneAreSkipped) {
  const CConvoyHandle a = fake.AddConvoy(), b = fake.AddConvoy();
  EXPECT_EQ(Run({Order(CAction::kAttack, a.GetValue(), b.GetValue())}), (Log{"attack 0 1"}));
  fake.convoyTable->Remove(b);  // sunk by this frame's ticks
  EXPECT_EQ(Run({Order(CAction::kAttack, a.GetValue(), b.GetValue()), Order(CAction::kMoveTo, a.GetValue(), 0, 9, 9)}),
            (Log{"autotrade off 0", "sail 0 to 9,9", "visible 0"}));
}

TEST_F(ActionTest, WaypointsBuildTheTradersListAndAPointOutsideTheMapSails) {
  const CHaendlerHandle trader = fake.AddTrader(), other = fake.AddTrader();
  const CConvoyHandle convoy = fake.AddConvoy({.owner = trader});
  const CConvoyHandle foreign = fake.AddConvoy({.owner = other});
  auto point = [&](CConvoyHandle c, int16_t x, int16_t y) {
    return Order(CAction::kWaypoint, c.GetValue(), trader.GetValue(), x, y);
  };

  Run({point(convoy, 100, 10), point(convoy, 200, 20)});
  EXPECT_EQ(Points(trader).size(), 2u);
  EXPECT_EQ(fake.waypoints[trader.GetValue()].convoy, convoy);
  // A point on land is dropped; the list stays.
  EXPECT_TRUE(Run({point(convoy, 50, 10)}).empty());
  EXPECT_EQ(Points(trader).size(), 2u);
  // A convoy being repaired is asked about the repair and keeps its list.
  fake.convoyData[convoy.GetValue()].state = IWorldConvoys::kStateRepairing;
  Run({point(convoy, -1, 0)});
  EXPECT_EQ(fake.questions, (std::vector<SFakeQuestion>{{35, convoy.GetValue(), trader.GetValue(), 0}}));
  EXPECT_EQ(Points(trader).size(), 2u);
  // The end of the list starts the voyage and empties the list.
  fake.convoyData[convoy.GetValue()].state = 0;
  EXPECT_EQ(Run({point(convoy, 4864, 0)}), (Log{"route 0 of 2"}));
  EXPECT_TRUE(Points(trader).empty());
  // A list that fails the departure check is emptied all the same.
  fake.convoyData[convoy.GetValue()].ready = false;
  EXPECT_TRUE(Run({point(convoy, 300, 3), point(convoy, 0, 3840)}).empty());
  EXPECT_TRUE(Points(trader).empty());

  // A point for another convoy restarts the list; one for a convoy of another owner empties it.
  fake.convoyData[convoy.GetValue()].ready = true;
  Run({point(convoy, 300, 3)});
  const CConvoyHandle second = fake.AddConvoy({.owner = trader});
  Run({point(second, 400, 4)});
  EXPECT_EQ(fake.waypoints[trader.GetValue()].convoy, second);
  EXPECT_EQ(Points(trader).size(), 1u);
  Run({point(foreign, 500, 5)});
  EXPECT_TRUE(Points(trader).empty());
  // An order of a trader that is gone is skipped.
  fake.traderTable->Remove(trader);
  EXPECT_TRUE(Run({point(convoy, 300, 3), point(convoy, -1, -1)}).empty());
}

TEST_F(ActionTest, AWaypointListIsUsedByItsOwnersConvoysOnly) {
  const CHaendlerHandle trader = fake.AddTrader();
  const CConvoyHandle own = fake.AddConvoy({.owner = trader});
  const CConvoyHandle foreign = fake.AddConvoy();
  auto use = [&](CConvoyHandle c) { return Order(CAction::kUseWaypointList, trader.GetValue(), c.GetValue()); };
  EXPECT_TRUE(Run({use(own)}).empty());  // an empty list
  Points(trader) = {{100, 1}, {200, 2}};
  EXPECT_EQ(Run({use(own), use(foreign), use(own)}), (Log{"route 0 of 2", "route 0 of 2"}));
  EXPECT_EQ(Points(trader).size(), 2u);  // the list is kept
  fake.convoyTable->Remove(own);
  EXPECT_TRUE(Run({use(own)}).empty());
}
