// Computer trading on the convoy fixture's five towns: the trip factor, the order of purchases,
// the fleet's history of full holds and its renewal, the detour rule and the sale on arrival.

#include <gtest/gtest.h>

#include "ConvoyStepFixture.h"
#include "Simulation/ComputerTrading.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/TownFlags.h"
#include "Synchronisation/Synchronisation.h"

namespace {

using namespace NGoods;

double AsDouble(CFixed64 v) { return static_cast<double>(v.GetRaw()) / 4294967296.0; }

class ComputerTradingTest : public ConvoyStepFixture {
 protected:
  // Pensacola (0) and Tampa (1) are English, the Keys (2) French, New Orleans (3) Dutch.
  CKonvoi& TraderIn(int town, std::initializer_list<uint8_t> types) {
    CKonvoi& convoy = world->AddTraderConvoy(trader, towns[town], types);
    convoy.SetHarbourPhase(2);
    return convoy;
  }
  CSchiffHandle Offer(int town, uint8_t type) {
    const CSchiffHandle ship = CreateSchiff(towns[town], CHaendlerHandle(), type);
    ship.Get()->PutUpForSale(towns[town]);
    return ship;
  }
  static int SmallShips(const CKonvoi& convoy) {
    int small = 0;
    for (uint32_t i = 0; i < convoy.GetShipCount(); ++i) small += 2 * convoy.GetShip(i)->GetFass() < 100;
    return small;
  }
};

TEST_F(ComputerTradingTest, TheTripFactorWeighsDaysPlagueWarAndShunsAStayAway) {
  world->wars.insert({0, 1});
  const CKonvoi& convoy = TraderIn(0, {TYP_BRIGG});
  struct SCase {
    int town;
    uint32_t state;
    int32_t days;
    double factor;
  };
  const SCase cases[] = {
      {1, 0, 3, 1.0},  {1, 0, 6, 0.9}, {1, 0, 12, 0.3}, {1, 0, 13, 0.3}, {1, 0, 40, 0.3},
      {2, 0, 3, 0.5},  {2, 0, 9, 0.3},  // at war with the trader's nation
      {1, NTownState::kPlague, 2, 0.3}, {1, NTownState::kStayAway, 2, 0.0}, {2, NTownState::kStayAway, 20, 0.0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "town " << c.town << " state " << c.state << " days " << c.days);
    Town(c.town).SetStateBits(c.state);
    EXPECT_NEAR(AsDouble(CComputerTrading::TripFactor(convoy, towns[c.town], c.days)), c.factor, 1e-8);
    Town(c.town).ClearStateBits(c.state);
  }
}

TEST_F(ComputerTradingTest, AnExchangeVectorNeedsALiveConvoyRoomAndATownNotShunned) {
  CComputerTrading::CExchangeTable table{};
  try {
    CComputerTrading::AI_CalcSingleExVec(CConvoyHandle(), towns[0], towns[1], table, 1, false);
    ADD_FAILURE() << "no exception";
  } catch (const CException& e) {
    EXPECT_STREQ(e.what(), "CKonvoi::AI_CalcSingleExVec - bad convoy handle");
  }
  CKonvoi& convoy = TraderIn(0, {TYP_BRIGG});
  EXPECT_EQ(CComputerTrading::AI_CalcSingleExVec(convoy.GetHandle(), towns[0], towns[0], table, 1, false),
            CComputerTrading::kNothing);
  Town(1).SetStateBits(NTownState::kStayAway);
  EXPECT_EQ(CComputerTrading::AI_CalcSingleExVec(convoy.GetHandle(), towns[0], towns[1], table, 0, true),
            CComputerTrading::kNothing);
}

TEST_F(ComputerTradingTest, EqualValuesBuyTheLowerGoodsFirstUntilTheHoldIsFull) {
  CKonvoi& convoy = TraderIn(0, {TYP_BRIGG});  // 80 units
  for (uint8_t g : {uint8_t{2}, uint8_t{5}}) Town(0).AlterGoods(g, 200);
  CComputerTrading::CExchangeTable table{};
  for (uint8_t g = 0; g < CComputerTrading::kTradedGoods; ++g) table[g].goods = g;
  table[5].value = table[2].value = CFixed64::FromInt(7);
  table[5].amount = table[2].amount = 50;
  std::swap(table[2], table[5]);  // the order they come in does not matter
  CComputerTrading::SortTable(table);
  EXPECT_EQ(table[0].goods, 2);
  EXPECT_EQ(table[1].goods, 5);
  CComputerTrading::AI_BuyByVector(convoy, table, true);
  EXPECT_EQ(convoy.GetGoods(2), 50);
  EXPECT_EQ(convoy.GetGoods(5), 30);
  EXPECT_EQ(convoy.GetFreeCapacity(), 0);
  EXPECT_EQ(convoy.GetTradeOrder()->GetAmount(2), 50);
  EXPECT_EQ(convoy.GetTradeOrder()->GetAmount(5), 30);
}

TEST_F(ComputerTradingTest, TwoFullHoldsAmongTheLastFiveAskForNewShipsUnlessTheFleetIsTenLargeShips) {
  struct SCase {
    const char* name;
    std::vector<uint8_t> ships;
    uint8_t bits;
    bool full;
    uint32_t flags;
    uint8_t bitsAfter;
    bool renewal;
  };
  const std::vector<uint8_t> tenLarge(10, TYP_FLEUTE);
  std::vector<uint8_t> nineLargeAndABrig(9, TYP_FLEUTE);
  nineLargeAndABrig.push_back(TYP_BRIGG);
  const SCase cases[] = {
      {"second full hold", {TYP_FLEUTE}, 0x01, true, 0, 0x03, true},
      {"one full hold", {TYP_FLEUTE}, 0x01, false, 0, 0x02, false},
      {"the oldest falls out", {TYP_FLEUTE}, 0x10, true, 0, 0x01, false},
      {"upper bits kept", {TYP_FLEUTE}, 0xE8, false, 0, 0xF0, false},
      {"already chosen", {TYP_FLEUTE}, 0x01, true, CKonvoi::kFlagShipyardChosen, 0x01, false},
      {"ten large ships", tenLarge, 0x01, true, 0, 0x03, false},
      {"ten with a small ship", nineLargeAndABrig, 0x01, true, 0, 0x03, true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CKonvoi& convoy = world->AddTraderConvoy(trader, towns[0], {c.ships[0]});
    for (size_t i = 1; i < c.ships.size(); ++i) convoy.TakeShip(CreateSchiff(towns[0], trader, c.ships[i]));
    ASSERT_EQ(convoy.GetShipCount(), c.ships.size());
    convoy.SetTradeBits(c.bits);
    convoy.SetConvoyFlags(c.flags);
    if (c.full) convoy.AddGoods(0, convoy.GetFreeCapacity());
    CComputerTrading::AI_CheckFleet(convoy);
    EXPECT_EQ(convoy.GetTradeBits(), c.bitsAfter);
    EXPECT_EQ((convoy.GetConvoyFlags() & CKonvoi::kFlagWantsRenewal) != 0, c.renewal);
    CConvoyCreate::DeleteKonvoi(convoy.GetHandle());
  }
}

TEST_F(ComputerTradingTest, ARenewalSailsForTheNearestShipyardThatSellsWhatTheFleetLacks) {
  for (int t : {1, 3}) Town(t).SetStateFlags(NTownFlags::kGovernorSeat);
  Offer(1, TYP_PINASSE);
  Offer(3, TYP_KORVETTE);
  CKonvoi& convoy = TraderIn(0, {TYP_FLEUTE});
  // Not wanted: nothing happens.
  EXPECT_FALSE(CComputerTrading::AI_NeedsFleetRenewal(convoy));
  convoy.SetConvoyFlags(CKonvoi::kFlagWantsRenewal);
  EXPECT_TRUE(CComputerTrading::AI_NeedsFleetRenewal(convoy));
  EXPECT_EQ(convoy.GetTradeDestTown(), towns[1]);  // the fleet has no small ship
  EXPECT_TRUE(convoy.GetConvoyFlags() & CKonvoi::kFlagShipyardChosen);
  EXPECT_FALSE(convoy.GetConvoyFlags() & CKonvoi::kFlagWantsRenewal);

  // Ten large ships need nothing.
  CKonvoi& big = TraderIn(2, {TYP_FLEUTE});
  for (int i = 1; i < 10; ++i) big.TakeShip(CreateSchiff(towns[2], trader, TYP_FLEUTE));
  big.SetConvoyFlags(CKonvoi::kFlagWantsRenewal);
  EXPECT_FALSE(CComputerTrading::AI_NeedsFleetRenewal(big));
  EXPECT_FALSE(big.GetConvoyFlags() & (CKonvoi::kFlagWantsRenewal | CKonvoi::kFlagShipyardChosen));
}

TEST_F(ComputerTradingTest, AnAllLargeFleetTakesASmallShipAndASmallOneIsReplacedByALargeOne) {
  GetSynchronisation().GetRandom().Seed(5);
  // Two large ships and no offer: a new small ship is built for it.
  CKonvoi& large = TraderIn(0, {TYP_FLEUTE});
  large.TakeShip(CreateSchiff(towns[0], trader, TYP_KORVETTE));
  large.SetConvoyFlags(CKonvoi::kFlagShipyardChosen);
  large.SetTradeBits(0x1F);
  CComputerTrading::AI_RenewFleet(large);
  EXPECT_EQ(large.GetShipCount(), 3);
  EXPECT_EQ(SmallShips(large), 1);
  EXPECT_EQ(large.GetTradeBits(), 0);
  EXPECT_FALSE(large.GetConvoyFlags() & CKonvoi::kFlagShipyardChosen);

  // A small offer is preferred to building one.
  const CSchiffHandle offered = Offer(1, TYP_SCHALUPPE);
  CKonvoi& again = TraderIn(1, {TYP_FLEUTE});
  again.SetConvoyFlags(CKonvoi::kFlagShipyardChosen);
  CComputerTrading::AI_RenewFleet(again);
  EXPECT_TRUE(again.HasShip(offered));
  EXPECT_EQ(offered.Get()->GetOwner(), trader);
  EXPECT_FALSE(Town(1).IsForSale(offered));

  // A lone small ship: a large offer joins, the old ship goes up for sale, and the convoy is
  // never without a ship.
  const CSchiffHandle korvette = Offer(3, TYP_KORVETTE);
  CKonvoi& small = TraderIn(3, {TYP_BRIGG});
  const CSchiffHandle brigg = small.GetShipHandle(0);
  small.SetConvoyFlags(CKonvoi::kFlagShipyardChosen);
  CComputerTrading::AI_RenewFleet(small);
  EXPECT_EQ(small.GetShipCount(), 1);
  EXPECT_TRUE(small.HasShip(korvette));
  EXPECT_TRUE(Town(3).IsForSale(brigg));
}

TEST_F(ComputerTradingTest, ADetourTownAddsLessThanATenthOfTheDirectTripAndAtLeastADay) {
  CKonvoi& convoy = TraderIn(0, {TYP_BRIGG});
  const CConvoyHandle c = convoy.GetHandle();
  // From town 0 to town 3 (under four days): town 2 adds under a day, which the one-day floor
  // admits although it is more than a tenth; towns 1 and 4 add a day and a half.
  EXPECT_TRUE(CComputerTrading::IsDetour(c, towns[0], towns[3], towns[2]));
  EXPECT_FALSE(CComputerTrading::IsDetour(c, towns[0], towns[3], towns[1]));
  EXPECT_FALSE(CComputerTrading::IsDetour(c, towns[0], towns[3], towns[4]));
  // Neither end is a detour of its own trip.
  EXPECT_FALSE(CComputerTrading::IsDetour(c, towns[0], towns[3], towns[0]));
  EXPECT_FALSE(CComputerTrading::IsDetour(c, towns[0], towns[3], towns[3]));
  const auto days = [&](int a, int b) { return CalcTravelTime(towns[a], towns[b], c).GetRaw(); };
  const int32_t added = days(0, 2) + days(2, 3) - days(0, 3);
  EXPECT_GT(added, days(0, 3) / 10);
  EXPECT_LT(added, 65536);
  // A young colony is no trading town.
  Town(2).SetStateBits(NTownState::kFounded);
  EXPECT_FALSE(CComputerTrading::IsDetour(c, towns[0], towns[3], towns[2]));
}

TEST_F(ComputerTradingTest, TheSaleTakesTheOrderInTheDetourTownAndAllInTheDestination) {
  CKonvoi& convoy = TraderIn(0, {TYP_FLEUTE});
  convoy.AddGoods(3, 40);
  convoy.AddGoods(7, 20);
  // Bound elsewhere: a fault.
  convoy.SetTradeDestTown(towns[1]);
  try {
    CComputerTrading::AI_SellAll(convoy);
    ADD_FAILURE() << "no exception";
  } catch (const CException& e) {
    EXPECT_STREQ(e.what(), "CKonvoi::AI_SellAll - Convoy is in invalid town for this operation!");
  }
  // The detour town: only what was bought for it.
  CConvoyTradeOrder& order = convoy.AccessTradeOrder();
  order.SetTown(towns[0]);
  order.SetAmount(3, 15);
  const int32_t before = Town(0).GetGoods().GetUnits(3);
  CComputerTrading::AI_SellAll(convoy);
  EXPECT_EQ(convoy.GetGoods(3), 25);
  EXPECT_EQ(convoy.GetGoods(7), 20);
  EXPECT_EQ(Town(0).GetGoods().GetUnits(3), before + 15);
  EXPECT_EQ(order.GetTown(), towns[0]);
  EXPECT_EQ(order.GetAmount(3), 0);
  // The destination: everything, and the destination is forgotten.
  order.Reset();
  convoy.SetTradeDestTown(towns[0]);
  CComputerTrading::AI_SellAll(convoy);
  EXPECT_EQ(convoy.GetLoad(), 0);
  EXPECT_EQ(convoy.GetTradeDestTown(), CStadtHandle());
  // Bound nowhere: nothing.
  EXPECT_NO_THROW(CComputerTrading::AI_SellAll(convoy));
}

}  // namespace
