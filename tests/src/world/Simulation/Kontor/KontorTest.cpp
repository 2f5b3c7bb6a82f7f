/*
 * Tests a trading office's stock, prices, trade and chaining. A fixture gives one town, a player
 * with 100,000 in money and the player's office there, plus the barrel size most amounts are
 * counted in. HousesOf counts the town's houses that belong to a given office. The tests buy and
 * sell goods and weapons against the town and check storage capacity and overload. They also run
 * automatic trade and computer supply, take buildings by expropriation and read the letter it
 * sends, walk and edit office chains, transfer an office and book rent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RealNews.h"
#include "support/TraderWorld.h"

namespace {
using namespace NGoods;

class Offices : public ::testing::Test {
 protected:
  CTraderWorld world;
  CStadt& town = world.AddTown(0);
  CHaendler& player = world.AddPlayer(100000);
  CKontor& office = *CreateKontor(player.GetHandle(), town.GetHandle());
  // AddGoods amounts are given as multiples of this, so 10 * barrel is ten barrels' worth.
  const int32_t barrel = GetBarrelSize();
};

// How many of the town's houses belong to an office.
size_t HousesOf(const CTraderWorld& world, const CKontor& office) {
  std::vector<STownHouse> houses;
  world.GetHouses(office.GetTown(), houses);
  size_t n = 0;
  // The bool comparison adds 1 for each house whose office is this one.
  for (const STownHouse& house : houses) n += house.office == office.GetHandle();
  return n;
}
}  // namespace

TEST_F(Offices, AveragePricesFollowWhatWasPaid) {
  // 100 paid for 10 barrels averages 10 a barrel; adding 10 more at 300 gives 400 over 20, so 20.
  EXPECT_EQ(office.AddGoods(HOLZ, 10 * barrel, 100), CFixed16::FromInt(10));
  EXPECT_EQ(office.AddGoods(HOLZ, 10 * barrel, 300), CFixed16::FromInt(20));
  office.RemoveGoods(HOLZ, 20 * barrel);
  // Removing all the stock clears the average to zero.
  EXPECT_EQ(office.GetAverageFixed(HOLZ), CFixed16());

  office.AddGoodsUnitsWithPrice(RUM, 10, 200);
  office.AddGoodsUnits(RUM, 10);
  // The 10 units added without a price count as free, so 200 over 20 units gives 10.
  EXPECT_EQ(office.GetAverageFixed(RUM), CFixed16::FromInt(10));

  // Whole gold rounds half up.
  office.AddGoodsUnitsWithPrice(ZUCKER, 2, 25);  // 12.5
  EXPECT_EQ(office.GetAveragePrice(ZUCKER), 13);
  office.AddGoodsUnitsWithPrice(KAFFEE, 100, 1249);  // 12.49
  EXPECT_EQ(office.GetAveragePrice(KAFFEE), 12);
  // Goods 20 lies outside the range, so it has no average.
  EXPECT_EQ(office.GetAveragePrice(20), 0);

  // Nothing for no amount or a goods beyond 19; what is removed to the last barrel clears it.
  EXPECT_EQ(office.AddGoods(20, barrel, 10), CFixed16());
  EXPECT_EQ(office.AddGoods(HOLZ, 0, 10), CFixed16());
  // Removing 30 of the 20 stored units returns 0 and clears the average.
  EXPECT_EQ(office.RemoveGoodsUnits(RUM, 30), 0);
  EXPECT_EQ(office.GetAveragePrice(RUM), 0);

  office.AddWeaponsWithPrice(MUSKETEN, 4, 100);
  office.AddWeaponsWithPrice(MUSKETEN, 4, 300);
  // 400 paid for 8 muskets averages 50.
  EXPECT_EQ(office.GetAverageWeaponPrice(MUSKETEN).ToInt(), 50);
}

TEST_F(Offices, WeaponPurchasesTakeShotInTens) {
  town.GetGoods().AlterWeapons(STREUKUGELN, 100);
  // Shot is bought in tens, so 25 asked for becomes 20. The 20 move from the town's 100 to the
  // office, and the player pays for them.
  EXPECT_EQ(office.BuyWeaponsFromTown(STREUKUGELN, 25), 20);
  EXPECT_EQ(office.GetStore().GetWeaponCount(STREUKUGELN), 20);
  EXPECT_EQ(town.GetGoods().GetWeaponCount(STREUKUGELN), 80);
  EXPECT_LT(player.GetMoney(), 100000);
  EXPECT_EQ(office.SellWeaponsToTown(STREUKUGELN, 20), 0);
  // Selling the 20 back returns 0, and weapon kind 6 returns -1.
  EXPECT_EQ(office.SellWeaponsToTown(6, 1), -1);
}

TEST_F(Offices, OverloadAndStorage) {
  world.AddHouse(office, CKontorGewerbe::kWarehouse);
  world.AddHouse(office, CKontorGewerbe::kWarehouse);
  // Two warehouses give 1,600 units of capacity.
  EXPECT_EQ(office.GetBuilding().GetCapacity(), 1600);
  office.AddGoodsUnits(HOLZ, 1700);
  CHaendler& trader = world.AddTrader();
  CKontor& computer = *CreateKontor(trader.GetHandle(), town.GetHandle());
  world.AddHouse(computer, CKontorGewerbe::kWarehouse);
  world.AddHouse(computer, CKontorGewerbe::kWarehouse);
  computer.AddGoodsUnits(HOLZ, 1700);
  // 1,700 units in 1,600 of space is an overload of 100, for the player and the computer alike.
  EXPECT_EQ(office.GetOverload(), 100);
  EXPECT_EQ(computer.GetOverload(), 100);
  town.SetStateBits(NTownState::kFounded);
  EXPECT_EQ(office.GetOverload(), 0);  // the player's office in a founded town
  EXPECT_EQ(computer.GetOverload(), 100);

  // An office opened in a town being founded stores 1,000 barrels without warehouses; one
  // opened in another town stores nothing until it has a warehouse.
  CStadt& other = world.AddTown(1);
  CKontor& plain = *CreateKontor(player.GetHandle(), other.GetHandle());
  // The plain office was opened in a town without the founded state.
  EXPECT_EQ(plain.GetBuilding().GetCapacity(), 0);
  CHaendler& second = world.AddTrader();
  CKontor& founded = *CreateKontor(second.GetHandle(), town.GetHandle());
  // Opened in the town now marked founded, the second trader's office stores 1,000 without any
  // warehouse.
  EXPECT_EQ(founded.GetBuilding().GetCapacity(), 1000);
}

TEST_F(Offices, AutomaticTradeKeepsItsStock) {
  office.CreateTradeSettings();
  office.EnableTrade(CKontor::kSell, RUM, true);
  office.SetTradeLimits(CKontor::kSell, RUM, 1, 50);
  office.AddGoodsUnits(RUM, 40);
  office.AutoTrade();
  // Selling keeps 50 units: at 40 nothing is sold, and at 60 the extra 10 go.
  EXPECT_EQ(office.GetUnits(RUM), 40);
  office.AddGoodsUnits(RUM, 20);
  office.AutoTrade();
  EXPECT_EQ(office.GetUnits(RUM), 50);

  // Limits with the top bit set are refused; the keep-at-least holds back from convoys only
  // with settings flag 2.
  office.SetTradeLimits(CKontor::kSell, RUM, 0x8000, 5);
  // The refused limits leave the keep at 50.
  EXPECT_EQ(office.GetTradeSettings()->keep[RUM], 50);
  EXPECT_EQ(office.GetAvailableUnits(RUM), 50);
  office.SetSettingsFlags(CKontor::kKeepFromConvoys);
  // With the flag set, all 50 units are held back, so none are offered to convoys.
  EXPECT_EQ(office.GetAvailableUnits(RUM), 0);

  office.EnableTrade(CKontor::kBuy, HOLZ, true);
  office.SetTradeLimits(CKontor::kBuy, HOLZ, 1000, 15);
  town.AlterGoods(HOLZ, 100);
  office.AutoTrade();
  // Buying up to 15: the town has 100, so the office buys 15.
  EXPECT_EQ(office.GetUnits(HOLZ), 15);
  int32_t wanted = 40;
  office.LimitToBuyAmount(wanted, HOLZ);
  // The office already holds its 15, so a wish to buy 40 more is cut to 0.
  EXPECT_EQ(wanted, 0);

  // A player whose reputation with the town's nation is below 25 may not trade there.
  player.SetReputationRaw(0, CFixed16::FromInt(24));
  // At 24 with the town's nation the purchase is refused and no rum is offered.
  EXPECT_EQ(office.BuyGoodsFromTown(HOLZ, 10), 0);
  EXPECT_EQ(office.GetAvailableUnits(RUM), 0);
}

TEST_F(Offices, PurchasesAreLoweredToWhatTheMoneyPays) {
  town.AlterGoods(KAFFEE, 200);
  // The account holds exactly the price of 10 units of coffee.
  player.GetAccount().Init(GetBuyPrice(KAFFEE, town.GetHandle(), 10, player.GetHandle(), CConvoyHandle()), true);
  const int32_t bought = office.BuyGoodsFromTown(KAFFEE, 50);
  // The wish for 50 is lowered to the 10 the money pays for, which leaves the player nothing.
  EXPECT_EQ(bought, 10);
  EXPECT_EQ(player.GetMoney(), 0);
  EXPECT_EQ(office.GetUnits(KAFFEE), 10);
  EXPECT_EQ(office.BuyGoodsFromTown(KAFFEE, 50), 0);
}

TEST_F(Offices, AComputerOfficeBuysFifteenDaysOfRawMaterial) {
  CHaendler& trader = world.AddTrader();
  CKontor& computer = *CreateKontor(trader.GetHandle(), town.GetHandle());
  // The office needs two barrels of wood a day.
  computer.GetStore().SetDailyRawMaterials(HOLZ, 2 * barrel);
  town.UpdateStockLevels();
  // The town's reserve is a fifth of its first stock threshold; it must be above zero for the
  // second purchase to show it.
  const int32_t reserve = static_cast<int32_t>(town.GetStockLevel(HOLZ, 0) / 5);
  ASSERT_GT(reserve, 0);
  town.AlterGoods(HOLZ, 100);
  computer.SupplyFromTown();
  // Fifteen days of two barrels is 30, bought from the town's 100.
  EXPECT_EQ(computer.GetUnits(HOLZ), 30);

  // The town keeps a fifth of its first threshold.
  computer.RemoveGoodsUnits(HOLZ, 30);
  // Adds the difference so the town holds exactly reserve + 5.
  town.AlterGoods(HOLZ, reserve + 5 - town.GetGoods().GetUnits(HOLZ));
  computer.SupplyFromTown();
  EXPECT_EQ(computer.GetUnits(HOLZ), 5);
  // The office gets only the 5 above the reserve.
  EXPECT_EQ(town.GetGoods().GetUnits(HOLZ), reserve);
  EXPECT_EQ(trader.GetMoney(), 1000000);  // a computer account does not move
}

TEST_F(Offices, ExpropriationTakesATenth) {
  CHaendler& trader = world.AddTrader();
  CKontor& taker = *CreateKontor(trader.GetHandle(), town.GetHandle());
  const struct {
    int enterprises, houses, warehouses;
    size_t taken;
  } cases[] = {{5, 4, 2, 1}, {0, 0, 1, 0}, {0, 0, 2, 1}, {10, 8, 3, 2}};
  for (const auto& c : cases) {
    // Houses are cleared and both offices recounted so each case starts empty.
    world.houses.clear();
    office.UpdateEnterprises();
    taker.UpdateEnterprises();
    for (int i = 0; i < c.enterprises; ++i) world.AddHouse(office, ZUCKER);
    for (int i = 0; i < c.houses; ++i) world.AddHouse(office, 16);
    for (int i = 0; i < c.warehouses; ++i) world.AddHouse(office, CKontorGewerbe::kWarehouse);
    const size_t before = HousesOf(world, office);
    // Expropriate reports true exactly when something is taken, and the taken houses now belong to
    // the taker.
    EXPECT_EQ(office.Expropriate(), c.taken > 0);
    EXPECT_EQ(HousesOf(world, taker), c.taken);
    EXPECT_EQ(HousesOf(world, office), before - c.taken);
    // The office keeps a warehouse.
    if (c.warehouses) {
      EXPECT_GE(office.GetBuilding().GetWarehouses(), 1);
    }
  }
  // Three of the four cases take something, and each of those sends one message of type 16 and one
  // letter of type 43.
  EXPECT_EQ(world.CountMessages(16), 3u);
  EXPECT_EQ(world.CountLetters(43), 3u);
}

// The player hears by letter from the town how many buildings were taken.
TEST_F(Offices, AnExpropriationIsALetterFromTheTownCountingWhatWasTaken) {
  CKontor& taker = *CreateKontor(world.AddTrader().GetHandle(), town.GetHandle());
  // Six sugar houses, six of kind 16 and one warehouse make 13 houses, of which the taker receives
  // 2.
  for (int i = 0; i < 12; ++i) world.AddHouse(office, i < 6 ? ZUCKER : 16);
  world.AddHouse(office, CKontorGewerbe::kWarehouse);
  CRealNews news;
  ASSERT_TRUE(office.Expropriate());
  const std::vector<const CLetterBase*> mailbox = CRealNews::Mailbox(player.GetHandle());
  ASSERT_EQ(CRealNews::Types(mailbox), std::vector<int32_t>{NLetterType::kBuildingLost});
  // The letter's source is the town.
  EXPECT_EQ(mailbox[0]->GetSourceValue(), town.GetHandle().GetValue());
  const std::string taken = std::to_string(HousesOf(world, taker));
  EXPECT_EQ(taken, "2");
  EXPECT_TRUE(CRealNews::Text(mailbox[0]).starts_with("ID_LETTER_BUILDING_LOST_00{")) << CRealNews::Text(mailbox[0]);
  // The taken count appears in the text as "|2}".
  EXPECT_TRUE(CRealNews::Text(mailbox[0]).find("|" + taken + "}") != std::string::npos) << CRealNews::Text(mailbox[0]);
  // Nothing is written to the chronicle.
  EXPECT_TRUE(CRealNews::Chronicle().empty());
}

TEST_F(Offices, ChainsAndSearches) {
  CStadt& second = world.AddTown(1);
  CStadt& third = world.AddTown(0);
  CKontor& office2 = *CreateKontor(player.GetHandle(), second.GetHandle());
  CKontor& office3 = *CreateKontor(player.GetHandle(), third.GetHandle());
  // Creating again for the same trader and town returns the existing office.
  EXPECT_EQ(CreateKontor(player.GetHandle(), second.GetHandle()), &office2);
  // The newest office heads the player's chain.
  EXPECT_EQ(player.GetFirstKontor(), office3.GetHandle());
  EXPECT_EQ(FindKontor(player.GetHandle(), second.GetHandle()), &office2);

  world.AddHouse(office2, 16);
  world.AddHouse(office3, 16);
  world.AddHouse(office3, CKontorGewerbe::kWarehouse);
  // The second argument matches the number each town was added with. office3, with two houses,
  // outranks the fixture office in a town of 0, and office2 is the only one in a town of 1. None
  // is in 2, and 255 picks the largest of all.
  EXPECT_EQ(CKontor::FindLargestOffice(player.GetFirstKontor(), 0), &office3);
  EXPECT_EQ(CKontor::FindLargestOffice(player.GetFirstKontor(), 1), &office2);
  EXPECT_EQ(CKontor::FindLargestOffice(player.GetFirstKontor(), 2), nullptr);
  EXPECT_EQ(CKontor::FindLargestOffice(player.GetFirstKontor(), 255), &office3);

  office2.AddGoodsUnitsWithPrice(RUM, 10, 150);
  // Expected value: the 150 paid for rum plus 2 × 516.
  EXPECT_EQ(GetOfficesValue(player.GetFirstKontor()), 150 + 2 * 516);

  // Taken out of the middle of the trader's chain and out of the town's.
  CHaendler& trader = world.AddTrader();
  CKontor& local = *CreateKontor(trader.GetHandle(), second.GetHandle());
  // Deleting office2 unlinks it from the player's chain and from the second town's chain, where
  // local becomes the first.
  DeleteKontor(office2.GetHandle());
  EXPECT_EQ(FindKontor(player.GetHandle(), second.GetHandle()), nullptr);
  EXPECT_EQ(second.GetFirstKontorHandle(), local.GetHandle());
  int count = 0;
  player.ForEachKontor([&](CKontor&) { ++count; });
  // Only the fixture office and office3 remain.
  EXPECT_EQ(count, 2);

  // A chain that comes back to an office already met ends there.
  office3.GetBuilding().Link(player.GetHandle(), third.GetHandle());
  count = 0;
  player.ForEachKontor([&](CKontor&) { ++count; });
  // The walk stops at the repeated office after counting only office3.
  EXPECT_EQ(count, 1);
}

TEST_F(Offices, ATransferHandsEverythingToTheReceivingTrader) {
  world.AddHouse(office, 16);
  world.AddHouse(office, CKontorGewerbe::kWarehouse);
  office.AddGoodsUnits(RUM, 30);
  CHaendler& trader = world.AddTrader();
  // The whole office, goods and buildings, moves from the player to the trader.
  TransferKontor(player.GetHandle(), town.GetHandle(), trader.GetHandle());
  EXPECT_EQ(FindKontor(player.GetHandle(), town.GetHandle()), nullptr);
  CKontor* received = FindKontor(trader.GetHandle(), town.GetHandle());
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(received->GetUnits(RUM), 30);
  EXPECT_EQ(received->GetBuilding().GetResidential(), 1);
  EXPECT_EQ(received->GetBuilding().GetWarehouses(), 1);
  // The player's chain is left empty.
  EXPECT_EQ(player.GetFirstKontor(), CKontorHandle());
  // A computer trader holds 1,000,000, as the supply test also shows, so that exact sum is
  // affordable and one more is not; an unset trader handle affords nothing.
  EXPECT_TRUE(CanTraderAfford(trader.GetHandle(), 1000000));
  EXPECT_FALSE(CanTraderAfford(trader.GetHandle(), 1000001));
  EXPECT_FALSE(CanTraderAfford(CHaendlerHandle(), 0));
}

TEST_F(Offices, ADailyStepBooksTheRentOfTheResidents) {
  world.AddHouse(office, 16);
  uint32_t pool = 50;
  // All 50 waiting residents move into the office's house, emptying the pool.
  office.GetBuilding().AddResidents(pool, 1, 1);
  EXPECT_EQ(pool, 0u);
  office.DailyUpdate();
  // The day's rent is booked as deferred and equals the number of residents.
  EXPECT_EQ(CAccount::GetSheet().deferred, office.GetResidents());
  office.WeeklyUpdate();
  // After the weekly update the figure at 0 reads 0.
  EXPECT_EQ(office.GetWeeklyFigure(0, true), 0);
}
