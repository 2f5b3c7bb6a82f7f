/*
 * Checks the per-town trade counters, the licences they unlock, the pricing, buying and selling of
 * buildings, and selling a licence back, in a world built by CBuildingWorld with two towns of
 * nation 0 and one player. Each test reaches a counter through the town's GetTradeCounter
 * reference and moves it with Alter. It then compares value, limit and licence state after calls
 * on the town such as GrantLicence, BuyHouse, SellHouse and SellLicence. The player is reached
 * through the global player handle, so a test that clears it sees the counter stay at zero. Money
 * is checked after each step to show what each operation booked.
 */
#include <gtest/gtest.h>

#include "Simulation/MissionSeams.h"
#include "Simulation/Welt.h"
#include "support/BuildingWorld.h"

namespace {
using namespace NBuildings;

// Two towns of nation 0 and the player with 30,000 gold and reputation 50 (level 2).
class Licences : public ::testing::Test {
 protected:
  // Difficulty level 0 gives the counter limit of 3 that the first test expects; the difficulty
  // test then rescales it with SetLevel.
  void SetUp() override {
    world.level = 0;
    a = &world.AddPlotTown(20, 0);
    b = &world.AddPlotTown(25, 0);
    world.AddPlayer(30000);
  }
  // Scales to 16.16 fixed point and truncates, e.g. 1.5 → raw 98304; the values used here are
  // whole or halves, so nothing is lost.
  static CFixed16 Fixed(double v) { return CFixed16::FromRaw(static_cast<int32_t>(v * 65536)); }

  CBuildingWorld world;
  // Set in SetUp from the references AddPlotTown returns.
  CStadt* a = nullptr;
  CStadt* b = nullptr;
};
}  // namespace

// Counter A at 1.5 is half its limit. When B's licence lifts the limit from 3 to 5, A keeps that
// fraction (2.5), while B, now holding, reads the limit itself.
TEST_F(Licences, CountersGrowToALimitThatLicencesRaise) {
  CTradeCounter& counterA = a->GetTradeCounter();
  CTradeCounter& counterB = b->GetTradeCounter();
  EXPECT_EQ(counterA.GetLimit(), CFixed16::FromInt(3));
  EXPECT_EQ(counterA.GetLicencePrice(0), 1);  // no licence held: the product is 0
  counterA.Alter(Fixed(1.5));
  // Counter B is still at 0, below what a licence needs.
  EXPECT_EQ(counterB.CanBuyLicence(0), CTradeCounter::kCounterLow);
  // A step of 100 stops at the limit of 3.
  counterB.Alter(CFixed16::FromInt(100));
  EXPECT_EQ(counterB.GetValue(), CFixed16::FromInt(3));
  EXPECT_EQ(counterB.CanBuyLicence(0), CTradeCounter::kCanBuy);
  // The first licence costs 1 gold, so 29999 remain.
  b->GrantLicence(counterB.GetLicencePrice(0));
  EXPECT_EQ(GetPlayerHandle().Get()->GetMoney(), 30000 - 1);
  EXPECT_EQ(counterB.CanBuyLicence(0), CTradeCounter::kHeld);
  // One licence held raises the limit from 3 to 5 for the other counter too, and A's 1.5 scales by
  // the same 5/3 to 2.5.
  EXPECT_EQ(counterA.GetLimit(), CFixed16::FromInt(5));
  EXPECT_EQ(counterA.GetValue(), Fixed(2.5));
  EXPECT_EQ(counterB.GetValue(), CFixed16::FromInt(5));  // a held licence reads the limit
  EXPECT_EQ(GetPlayerHandle().Get()->GetNumLicences(), 1);
  EXPECT_TRUE(GetMissionSeams().licences->PlayerHoldsLicence(b->GetHandle()));
  EXPECT_EQ(world.chronicle.size(), 1u);
  EXPECT_EQ(world.CountMessages(46), 1u);

  // A large negative step stops the value at zero instead of going below it.
  counterA.Alter(CFixed16::FromInt(-30000));
  EXPECT_EQ(counterA.GetValue(), CFixed16());
  counterA.Alter(CFixed16::FromInt(5));
  // The second licence: (4 − 2) × 1 × 11 × 1000 gold, more than the player has.
  EXPECT_EQ(counterA.GetLicencePrice(0), 22000);
  // Booking −20000 leaves 9999 of the 29999 gold, below the 22000 price.
  GetPlayerHandle().Get()->GetAccount().Book(-20000, CAccount::kOther);
  EXPECT_EQ(counterA.CanBuyLicence(0), CTradeCounter::kTooExpensive);
  // Granting at a price the player cannot pay leaves the licence unheld and adds no second
  // message.
  a->GrantLicence(22000);
  EXPECT_FALSE(counterA.HoldsLicence());
  EXPECT_EQ(world.CountMessages(46), 1u);
}

// Level 2 triples the limit from 3 to 9, and the value 1.5 scales to 4.5. Returning to level 0
// gives back 1.5, so the counter keeps its fraction of the limit.
TEST_F(Licences, TheDifficultyMovesEveryCounterWithItsLimit) {
  a->GetTradeCounter().Alter(Fixed(1.5));
  GetWelt().SetLevel(2);
  EXPECT_EQ(a->GetTradeCounter().GetLimit(), CFixed16::FromInt(9));
  EXPECT_EQ(a->GetTradeCounter().GetValue(), Fixed(4.5));
  GetWelt().SetLevel(0);
  EXPECT_EQ(a->GetTradeCounter().GetValue(), Fixed(1.5));
}

// A town marked kFounded takes a licence at price 0 without a chronicle entry or message, and
// values both a rum building and the first residential building at 0.
TEST_F(Licences, AFoundedTownValuesNothingAndAnnouncesNothing) {
  CStadt& founded = world.AddPlotTown(62, 0, true);
  founded.SetStateBits(NTownState::kFounded);
  founded.GrantLicence(0);
  EXPECT_TRUE(founded.GetTradeCounter().HoldsLicence());
  EXPECT_TRUE(world.chronicle.empty());
  EXPECT_EQ(world.CountMessages(46), 0u);
  for (uint8_t type : {uint8_t(NGoods::RUM), kFirstResidential}) EXPECT_EQ(founded.GetBuildingValue(type), 0);
}

TEST_F(Licences, BuildingsArePricedAndTraded) {
  CHaendler& merchant = world.AddTrader(0);
  merchant.SetHomeTown(a->GetHandle());
  // The merchant's office alone gives the player no price.
  CreateKontor(merchant.GetHandle(), a->GetHandle());
  // Nothing to price for a player without an office; with one and no house anywhere the
  // residential price counts one house in the town: 2 × 1500 × (0 + 5 + 100 × 1 / 1).
  EXPECT_EQ(a->GetBuildingPrice(kFirstResidential), 0);
  CKontor& office = *CreateKontor(GetPlayerHandle(), a->GetHandle());
  // 2 × 1500 × 105 = 315000 once the player has an office in town a.
  EXPECT_EQ(a->GetBuildingPrice(kFirstResidential), 2 * 1500 * 105);
  EXPECT_GT(a->GetBuildingPrice(NGoods::RUM), 0);
  EXPECT_GT(a->GetBuildingValue(NGoods::RUM), 0);
  EXPECT_EQ(a->GetBuildingValue(kChurch), 0);

  // The merchant's rum distillery bought, then sold back.
  ASSERT_EQ(a->CreateBuilding(merchant.GetHandle(), NGoods::RUM, false), 1);
  const CHouseHandle rum = a->GetHouseList().FindFirst(NGoods::RUM);
  // 1000000 exceeds the player's 30000, so BuyHouse refuses and nothing changes.
  EXPECT_FALSE(a->BuyHouse(rum, 1000000));  // more than the player has
  // Paying 10000 takes the money from 30000 to 20000 and moves the house to the player's office as
  // one enterprise.
  EXPECT_TRUE(a->BuyHouse(rum, 10000));
  EXPECT_EQ(a->GetHouseList().Get(rum)->GetOffice(), office.GetHandle());
  EXPECT_EQ(a->GetHouseList().Get(rum)->GetOwnerClass(), CHouse::kPlayerOffice);
  EXPECT_EQ(GetPlayerHandle().Get()->GetMoney(), 20000);
  EXPECT_EQ(office.GetBuilding().GetEnterprises(), 1);
  // Selling for 4000 brings the money to 24000 and puts the house under a computer office.
  EXPECT_TRUE(a->SellHouse(rum, 4000));
  EXPECT_EQ(GetPlayerHandle().Get()->GetMoney(), 24000);
  EXPECT_EQ(a->GetHouseList().Get(rum)->GetOwnerClass(), CHouse::kComputerOffice);
  // Public buildings and warehouses are not for sale; with no other office nobody buys.
  a->CreateBuilding(CHaendlerHandle(), kChurch, false);
  EXPECT_FALSE(a->BuyHouse(a->GetHouseList().FindFirst(kChurch), 0));
  // Town b has only the player's office, so selling its house fails, and both the residential
  // count and the money stay.
  CKontor& lone = *CreateKontor(GetPlayerHandle(), b->GetHandle());
  ASSERT_EQ(b->CreateBuilding(GetPlayerHandle(), kFirstResidential, false), 1);
  EXPECT_FALSE(b->SellHouse(b->GetHouseList().FindFirst(kFirstResidential), 500));
  EXPECT_EQ(lone.GetBuilding().GetResidential(), 1);
  EXPECT_EQ(GetPlayerHandle().Get()->GetMoney(), 24000);
}

// Selling b's licence hands the player's office, with its 12 rum, to the merchant whose home town
// is b and pays 5000. Counter a falls from 2.5 back to 1.5 as the limit drops from 5 to 3.
TEST_F(Licences, ALicenceSoldBackGivesTheOfficeToTheMerchant) {
  CHaendler& merchant = world.AddTrader(0);
  merchant.SetHomeTown(b->GetHandle());
  CKontor& office = *CreateKontor(GetPlayerHandle(), b->GetHandle());
  office.AddGoodsUnits(NGoods::RUM, 12);
  b->GrantLicence(0);
  a->GetTradeCounter().Alter(Fixed(2.5));
  // With no buildings of the player in b, the sell-back value is 0.
  EXPECT_EQ(b->GetTradeCounter().GetSellBackValue(*b), 0);
  ASSERT_EQ(b->CreateBuilding(GetPlayerHandle(), kFirstResidential, false), 1);
  ASSERT_EQ(b->CreateBuilding(GetPlayerHandle(), kWarehouse, false), 1);
  EXPECT_EQ(b->GetTradeCounter().GetSellBackValue(*b), 2000 + 2000);  // each at least 2000
  b->GetTradeCounter().SellLicence(b->GetHandle(), 5000);
  EXPECT_FALSE(b->GetTradeCounter().HoldsLicence());
  EXPECT_EQ(FindKontor(GetPlayerHandle(), b->GetHandle()), nullptr);
  const CKontor* taken = FindKontor(merchant.GetHandle(), b->GetHandle());
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->GetUnits(NGoods::RUM), 12);
  // 30000, since the licence cost 0, plus the 5000 sale.
  EXPECT_EQ(GetPlayerHandle().Get()->GetMoney(), 35000);
  EXPECT_EQ(a->GetTradeCounter().GetValue(), Fixed(1.5));
  // Without a licence there is nothing to sell.
  b->GetTradeCounter().SellLicence(b->GetHandle(), 5000);
  EXPECT_EQ(GetPlayerHandle().Get()->GetMoney(), 35000);
}

// With an empty player handle the counter ignores Alter and reports a zero limit, kNoPlayer and a
// price of −1.
TEST_F(Licences, WithoutAPlayerNothingMoves) {
  SetPlayerHandle(CHaendlerHandle());
  CTradeCounter& counter = a->GetTradeCounter();
  counter.Alter(CFixed16::FromInt(2));
  EXPECT_EQ(counter.GetValue(), CFixed16());
  EXPECT_EQ(counter.GetLimit(), CFixed16());
  EXPECT_EQ(counter.CanBuyLicence(0), CTradeCounter::kNoPlayer);
  EXPECT_EQ(counter.GetLicencePrice(0), -1);
}
