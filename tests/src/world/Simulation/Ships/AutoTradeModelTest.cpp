// The route model: stations, goods states and orders, and switching a route on.

#include "AutoTradeFixture.h"

namespace {
// Tests of the route model on the fixture's world: which convoys have a route, how removing a
// station moves the current index, how the route-wide goods mask meets per-station orders, the
// order in which a station processes goods, how the station array grows, and the skill check when
// a route is switched on. Each test builds its route with MakeRoute. Where a test needs a running
// state, SetRunning writes it into the save block before the model is called.
class AutoTradeModel : public AutoTradeFixture {};

// The player convoy has a route and an AI trader's convoy has none; once the cargo is cleared,
// FindAutoTradeRoute returns null for the player convoy too.
TEST_F(AutoTradeModel, OnlyPlayerConvoysHaveARoute) {
  EXPECT_NE(Convoy().GetAutoTradeRoute(), nullptr);
  CKonvoi& other = world->AddTraderConvoy(world->AddTrader(0).GetHandle(), towns[1], {TYP_FLEUTE});
  EXPECT_EQ(other.GetAutoTradeRoute(), nullptr);
  Convoy().ClearCargo();
  EXPECT_EQ(Convoy().FindAutoTradeRoute(), nullptr);
}

TEST_F(AutoTradeModel, RemovingAStationKeepsTheCurrentOneDesignated) {
  struct SCase {
    uint8_t removed, expected;
  };
  // The current station is 2 of four. Removing 0 shifts it to 1, removing 2 itself leaves kNone,
  // and removing 3 leaves it at 2; in each case the town that was at index 2 must still be the
  // current one.
  for (const SCase c : {SCase{0, 1}, SCase{2, CAutoTradeLogic::kNone}, SCase{3, 2}}) {
    Route().ClearRoute();
    MakeRoute({0, 1, 2, 3});
    // With active false, SetRunning only places the current station, so RemoveStation acts on a
    // route that is not running.
    SetRunning(2, AUTOTRADE_STATE_SAILING, CAutoTradeLogic::kNone, false);
    const CStadtHandle before = Route().GetStation(2)->GetTown();
    Route().RemoveStation(c.removed);
    EXPECT_EQ(Route().GetCurrentStation(), c.expected) << int(c.removed);
    EXPECT_EQ(Route().GetStationCount(), 3);
    if (c.expected != CAutoTradeLogic::kNone) {
      EXPECT_EQ(Route().GetStation(c.expected)->GetTown(), before);
    }
  }
  // An index past the end (7 of 3) is ignored, so the count stays 3.
  Route().RemoveStation(7);
  EXPECT_EQ(Route().GetStationCount(), 3);
}

TEST_F(AutoTradeModel, DisablingAGoodsSparesOrderedStations) {
  CAutoTradeLogic& route = MakeRoute({0, 1, 2});
  route.GetStation(1)->SetLoadOrder(6, 30, 40);
  // Disabling goods 6 route-wide makes it EXCLUDED at stations 0 and 2, while station 1 keeps its
  // load order with amount 30 and price 40.
  route.SetGoodEnabled(6, false);
  EXPECT_EQ(route.GetStation(0)->GetGoodState(6), AUTOTRADE_GOOD_EXCLUDED);
  EXPECT_EQ(route.GetStation(2)->GetGoodState(6), AUTOTRADE_GOOD_EXCLUDED);
  EXPECT_EQ(route.GetStation(1)->GetGoodState(6), AUTOTRADE_GOOD_ORDERED);
  EXPECT_EQ(route.GetStation(1)->GetOrderValues(6).loadAmount, 30);
  EXPECT_EQ(route.GetStation(1)->GetOrderValues(6).loadPrice, 40);
  // While the route mask lacks goods 6, a request for AUTOMATIC at station 0 is refused;
  // re-enabling the goods restores AUTOMATIC.
  route.GetStation(0)->SetGoodState(6, AUTOTRADE_GOOD_AUTOMATIC, route.GetGoodsMask());
  EXPECT_EQ(route.GetStation(0)->GetGoodState(6), AUTOTRADE_GOOD_EXCLUDED);
  route.SetGoodEnabled(6, true);
  EXPECT_EQ(route.GetStation(0)->GetGoodState(6), AUTOTRADE_GOOD_AUTOMATIC);
}

TEST_F(AutoTradeModel, OrderedGoodsLeadTheProcessingOrder) {
  CAutoTradeStation station;
  const auto front = [&station](int n) {
    std::vector<int> goods;
    for (uint8_t i = 0; i < n; ++i) goods.push_back(station.GetGoodAt(i));
    return goods;
  };
  // Goods with orders come first, in the order they were set (5, 2, 9), and the remaining goods
  // follow from 0 upward.
  station.SetLoadOrder(5, 10, 20);
  station.SetUnloadOrder(2, 10, 20);
  station.SetLoadFromOffice(9, 10);
  EXPECT_EQ(front(5), (std::vector<int>{5, 2, 9, 0, 1}));
  // Once 2 is automatic again it falls behind the still-ordered 5 and 9, yet stays ahead of 0.
  station.SetGoodState(2, AUTOTRADE_GOOD_AUTOMATIC, ~0u);
  EXPECT_EQ(front(4), (std::vector<int>{5, 9, 2, 0}));
  // MoveGood returns the new slot: 9 to 0 gives 0, goods 2 has no order and gives kNoGoods, and a
  // target of 12 ends at 1, the last ordered slot.
  EXPECT_EQ(station.MoveGood(9, 0), 0);
  EXPECT_EQ(front(3), (std::vector<int>{9, 5, 2}));
  EXPECT_EQ(station.MoveGood(2, 0), CAutoTradeStation::kNoGoods);
  EXPECT_EQ(station.MoveGood(9, 12), 1);
  EXPECT_EQ(front(3), (std::vector<int>{5, 9, 2}));

  int16_t amount = -5;
  int32_t price = -5;
  // GetOrder overwrites amount and price: the office order reports 10 and price 0, goods 7 without
  // an order reports ORDER_BUY, and goods 20 reports ORDER_NONE.
  EXPECT_EQ(station.GetOrder(9, CAutoTradeStation::kLoad, amount, price), CAutoTradeStation::ORDER_FROM_OFFICE);
  EXPECT_EQ(price, 0);
  EXPECT_EQ(amount, 10);
  EXPECT_EQ(station.GetOrder(7, CAutoTradeStation::kLoad, amount, price), CAutoTradeStation::ORDER_BUY);
  EXPECT_EQ(price, 0);
  EXPECT_EQ(station.GetOrder(20, CAutoTradeStation::kLoad, amount, price), CAutoTradeStation::ORDER_NONE);
  uint8_t goods = 0;
  // GetOrderAt reads by processing slot: slot 0 holds goods 5, and slot 20 leaves the goods
  // argument untouched.
  EXPECT_EQ(station.GetOrderAt(0, CAutoTradeStation::kUnload, goods, amount, price), CAutoTradeStation::ORDER_SELL);
  EXPECT_EQ(goods, 5);
  goods = 77;
  EXPECT_EQ(station.GetOrderAt(20, CAutoTradeStation::kUnload, goods, amount, price), CAutoTradeStation::ORDER_NONE);
  EXPECT_EQ(goods, 77);
}

TEST_F(AutoTradeModel, TheStationArrayGrowsByFourUpTo255Stations) {
  CAutoTradeLogic& route = Route();
  // An empty town handle is refused. Capacity is 20 after twenty adds, grows by four on the 21st,
  // and stops at 255, where any further add fails.
  EXPECT_EQ(route.AddStation(CStadtHandle()), CAutoTradeLogic::kInvalidTown);
  for (int i = 0; i < 20; ++i) route.AddStation(towns[i % 5]);
  EXPECT_EQ(route.GetCapacity(), 20);
  EXPECT_EQ(route.AddStation(towns[0]), 20);
  EXPECT_EQ(route.GetCapacity(), 24);
  while (route.GetStationCount() < 255) route.AddStation(towns[1]);
  EXPECT_EQ(route.GetCapacity(), 255);
  EXPECT_EQ(route.AddStation(towns[2]), CAutoTradeLogic::kInvalidTown);
  EXPECT_EQ(route.GetStationCount(), 255);
}

TEST_F(AutoTradeModel, AnUnskilledCaptainCannotRunARoute) {
  CAutoTradeLogic& route = MakeRoute({0, 1, 2});
  // At navigation 1 the route stays off without any stop message; at navigation 2 it starts.
  SetSkills(1, 1, 1);
  route.SetActive(true, 0);
  EXPECT_FALSE(route.IsActive());
  EXPECT_EQ(CountMessages(CAutoTradeLogic::kStopMessage), 0);
  SetSkills(2, 1, 1);
  route.SetActive(true, 0);
  EXPECT_TRUE(route.IsActive());
  // The convoy lies at the first station: it arrives there at once.
  EXPECT_EQ(route.GetCurrentStation(), 0);
  EXPECT_EQ(route.GetState(), AUTOTRADE_STATE_UNLOADING);
  // Off by hand: one stop message, with the reasons given.
  route.SetActive(false, CAutoTradeLogic::kStopEdited);
  EXPECT_FALSE(route.IsActive());
  ASSERT_EQ(CountMessages(CAutoTradeLogic::kStopMessage), 1);
  EXPECT_EQ(world->messages.back().b, CAutoTradeLogic::kStopEdited);
  EXPECT_EQ(world->messages.back().a, static_cast<int32_t>(convoy.GetValue()));
}
}  // namespace
