/*
 * Tests how a convoy's cargo moves between towns, owners' offices, other convoys and its own
 * ships, and what each move books, costs and pays. Each test builds convoys through the
 * CShipFixture helpers and checks amounts, bookings and stock levels afterwards. Average prices
 * are kept exactly as 16.16 fixed point per unit (Raw), and the third argument of AddGoodsAtPrice
 * is the total price of the units added. Arms are counted apart from goods, ammunition moves in
 * tens, and cannons take hold room and are mounted on ships up to their guns.
 */
#include <gtest/gtest.h>

#include "ShipFixture.h"
#include "Simulation/Towns/MarketPrice.h"

namespace {
using namespace NGoods;

class ConvoyGoods : public CShipFixture {
 protected:
  // The base set-up must run before the simple economy is switched on.
  void SetUp() override {
    CShipFixture::SetUp();
    UseSimpleEconomy();
  }
  // A convoy lying admitted in a town: of the owner given, else a mission convoy.
  CTestConvoy& InTown(CStadt& town, std::initializer_list<uint8_t> types, CHaendlerHandle owner = CHaendlerHandle()) {
    // Without an owner the convoy is made a mission convoy; the type or trader is set before
    // EnterTown, so the convoy is admitted as that kind.
    CTestConvoy& convoy = NewConvoy(types);
    if (owner == CHaendlerHandle())
      convoy.SetType(CONVOY_MISSION, 0);
    else
      convoy.SetTrader(owner);
    convoy.EnterTown(town.GetHandle());
    return convoy;
  }
  // Exact 16.16 average per unit: 10 units added for a total of 100 give 10 * 65536.
  static int32_t Raw(const CTestConvoy& convoy, uint8_t goods) { return convoy.GetExactAveragePrice(goods).GetRaw(); }
};

TEST_F(ConvoyGoods, AmmunitionInTensAndCannonsByRoom) {
  CStadt& town = HarbourTown();
  town.GetGoods().SetWeaponCount(MASSIVKUGELN, 500);
  town.GetGoods().SetWeaponCount(KANONEN, 50);
  CTestConvoy& convoy = InTown(town, {TYP_BRIGG});
  // Ammunition is bought in tens, so 25 rounds down to 20, and the town's stock drops by the same
  // 20.
  EXPECT_EQ(convoy.BuyArms(MASSIVKUGELN, 25), 20);
  EXPECT_EQ(convoy.GetArmsAmount(MASSIVKUGELN), 20);
  EXPECT_EQ(town.GetGoods().GetWeaponCount(MASSIVKUGELN), 480);
  convoy.AddGoods(RUM, 70);  // 10 units free of the brig's 80
  EXPECT_EQ(convoy.GetFreeCapacity(), 10);
  // Each cannon takes 3 units of hold here: 10 free units buy 3 cannons, and 70 + 9 gives the load
  // of 79.
  EXPECT_EQ(convoy.BuyArms(KANONEN, 50), 3);
  EXPECT_EQ(convoy.GetLoad(), 79);
  EXPECT_EQ(convoy.GetShip(0)->GetCannons(), 3);
  EXPECT_EQ(town.GetGoods().GetWeaponCount(KANONEN), 47);
  // Cannons beyond the ship's guns are not bought.
  convoy.RemoveGoods(RUM, 70);
  // With the hold empty, 13 more bring the brig to 16 cannons, and no more are bought.
  EXPECT_EQ(convoy.BuyArms(KANONEN, 50), 13);
  EXPECT_EQ(convoy.BuyArms(9, 5), 0);

  // Room is capped at 32767; for shot the cap is rounded down to whole tens, 32760.
  EXPECT_EQ(convoy.GetArmsRoom(STREUKUGELN, 40000), 32760);
  EXPECT_EQ(convoy.GetArmsRoom(MUSKETEN, 40000), 32767);
  EXPECT_EQ(convoy.GetArmsRoom(6, 5), 0);
  EXPECT_EQ(convoy.GetLoadRatio(), 0);  // the hold holds nothing but cannons
  convoy.AddGoods(RUM, 16);
  EXPECT_EQ(convoy.GetLoadRatio(), 128);
}

TEST_F(ConvoyGoods, OwnersPayForWhatTheyBuyAndAreBookedForWhatTheySell) {
  CStadt& town = HarbourTown();
  town.GetGoods().AlterUnits(RUM, 100);
  town.GetGoods().SetWeaponCount(MUSKETEN, 100);
  town.UpdateStockLevels();
  const CHaendlerHandle owner = AddOwner(0, 1000000);
  CTestConvoy& convoy = InTown(town, {TYP_BRIGG, TYP_BRIGG}, owner);

  // BuyGoods returns the units bought, capped by the town's stock, which UpdateStockLevels
  // refreshed after AlterUnits.
  EXPECT_EQ(convoy.BuyGoods(RUM, 500), 100);  // all the town has
  ASSERT_EQ(bookings.size(), 1u);
  EXPECT_EQ(bookings[0].what, "purchase");
  EXPECT_EQ(bookings[0].units, 100);
  // The average is the booked total over 100 units, rounded half up: (price * 2 + 100) / 200.
  EXPECT_EQ(convoy.GetAveragePrice(RUM), (bookings[0].price * 2 + 100) / 200);
  EXPECT_EQ(Trader(owner)->money, 1000000 - bookings[0].price);

  // Too little money buys what it pays for.
  EXPECT_EQ(convoy.SellGoods(RUM, 100), 100);
  EXPECT_EQ(bookings.back().what, "sale");
  Trader(owner)->money = 150;
  // With only 150 left, the purchase shrinks to what the money covers.
  const int32_t bought = convoy.BuyGoods(RUM, 50);
  EXPECT_GT(bought, 0);
  EXPECT_LT(bought, 50);
  EXPECT_LE(bookings.back().price, 150);

  Trader(owner)->money = 1000000;
  // Buying arms books with a negative price and selling them with a positive one; the goods field
  // tells the two bookings apart.
  EXPECT_EQ(convoy.BuyArms(MUSKETEN, 10), 10);
  EXPECT_EQ(bookings.back().what, "book");
  EXPECT_EQ(bookings.back().goods, 6);
  EXPECT_LT(bookings.back().price, 0);
  const int32_t muskets = convoy.GetArmsAmount(MUSKETEN);
  // SellArms returns the muskets still on board, not the number sold.
  EXPECT_EQ(convoy.SellArms(MUSKETEN, 4), muskets - 4);
  EXPECT_EQ(bookings.back().goods, 7);
  EXPECT_GT(bookings.back().price, 0);
  // An arm index of 6 gives -1, and selling zero muskets gives 0.
  EXPECT_EQ(convoy.SellArms(6, 4), -1);
  EXPECT_EQ(convoy.SellArms(MUSKETEN, 0), 0);

  // An owner who may not trade in the town's nation does nothing there.
  Owner(owner).mayTrade = false;
  const size_t booked = bookings.size();
  EXPECT_EQ(convoy.BuyGoods(RUM, 5), 0);
  EXPECT_EQ(convoy.SellGoods(RUM, 1), 0);
  EXPECT_EQ(convoy.SellArms(MUSKETEN, 1), 0);
  EXPECT_EQ(bookings.size(), booked);
  // Nor does a convoy that is not lying in the town.
  Owner(owner).mayTrade = true;
  // Trade needs the convoy lying in the town; in any other state buying returns 0.
  convoy.SetState(SHIPSTATE_LANDUNG);
  EXPECT_EQ(convoy.BuyGoods(RUM, 5), 0);
  EXPECT_EQ(convoy.BuyArms(MUSKETEN, 10), 0);
}

TEST_F(ConvoyGoods, SettlersCostNothing) {
  CStadt& town = HarbourTown();
  town.AlterGoods(SIEDLER, 30);
  CTestConvoy& convoy = InTown(town, {TYP_BRIGG}, AddPlayer());
  // Settlers are taken without a booking and at a zero average; selling them books a zero price
  // for the units.
  EXPECT_EQ(convoy.BuyGoods(SIEDLER, 50), 30);
  EXPECT_TRUE(bookings.empty());
  EXPECT_EQ(Raw(convoy, SIEDLER), 0);
  EXPECT_EQ(town.GetGoods().GetUnits(SIEDLER), 0);
  EXPECT_EQ(convoy.SellGoods(SIEDLER, 10), 10);
  EXPECT_EQ(bookings, (std::vector<SBooking>{{"settlers", SIEDLER, 0, 10}}));
  EXPECT_EQ(town.GetGoods().GetUnits(SIEDLER), 10);
}

TEST_F(ConvoyGoods, AFullTownTakesNothingAndTheLastUnitClearsTheAverage) {
  CStadt& town = HarbourTown();
  CTestConvoy& convoy = InTown(town, {TYP_BRIGG});
  convoy.AddGoodsAtPrice(TABAK, 4, 400);
  town.GetGoods().AlterAmount(TABAK, kMaxAmount);
  // A town already at its maximum takes none, and the cargo stays on board.
  EXPECT_EQ(convoy.SellGoods(TABAK, 4), 0);
  EXPECT_EQ(convoy.GetGoods(TABAK), 4);
  town.GetGoods().SetUnits(TABAK, 0);
  EXPECT_EQ(convoy.SellGoods(TABAK, 3), 3);
  // Selling part of the cargo leaves the average unchanged: a total of 400 for 4 units still gives
  // 100.
  EXPECT_EQ(convoy.GetAveragePrice(TABAK), 100);
  // Only the 1 unit left can be sold; selling the last unit sets the exact average back to 0.
  EXPECT_EQ(convoy.SellGoods(TABAK, 9), 1);
  EXPECT_EQ(Raw(convoy, TABAK), 0);
  EXPECT_EQ(convoy.GetLoad(), 0);
}

TEST_F(ConvoyGoods, AveragePricesAcrossTransfers) {
  CStadt& town = HarbourTown();
  const CHaendlerHandle owner = AddOwner();
  CTestConvoy& a = InTown(town, {TYP_FLEUTE}, owner);
  CTestConvoy& b = InTown(town, {TYP_FLEUTE}, owner);
  a.AddGoodsAtPrice(KAFFEE, 10, 100);
  EXPECT_EQ(Raw(a, KAFFEE), 10 * 65536);
  a.AddGoodsAtPrice(KAFFEE, 10, 300);
  EXPECT_EQ(Raw(a, KAFFEE), 20 * 65536);
  a.AddGoodsAtPrice(KAFFEE, 1, 0);
  // One unit at 0 dilutes the average of 20: 20 units at 20 over 21 units.
  EXPECT_EQ(Raw(a, KAFFEE), 20 * 20 * 65536 / 21);

  // Same owner, same town: the exact average goes along.
  EXPECT_EQ(a.TransferGoods(b, KAFFEE, 7), 7);
  EXPECT_EQ(Raw(b, KAFFEE), Raw(a, KAFFEE));
  EXPECT_EQ(b.GetGoods(KAFFEE), 7);
  b.AddGoodsAtPrice(KAFFEE, 7, 0);
  // 7 units at the carried average plus 7 at 0 halve it.
  EXPECT_EQ(Raw(b, KAFFEE), Raw(a, KAFFEE) / 2);

  // Another owner: nothing moves, unless both are in one battle, where it goes for nothing.
  CTestConvoy& c = InTown(town, {TYP_FLEUTE}, AddOwner());
  // Convoys of different owners exchange nothing, unless both share a battle handle; then the
  // goods go over at a zero average.
  EXPECT_EQ(a.TransferGoods(c, KAFFEE, 5), 0);
  a.SetBattle(CBattleHandle::Make(4, 1));
  c.SetBattle(CBattleHandle::Make(4, 1));
  EXPECT_EQ(a.TransferGoods(c, KAFFEE, 5), 5);
  EXPECT_EQ(Raw(c, KAFFEE), 0);
  a.AddArms(KANONEN, 10);
  // The transfer is capped at the 10 cannons held, and the cannons arrive mounted on c's ship.
  EXPECT_EQ(a.TransferArms(c, KANONEN, 30), 10);
  EXPECT_EQ(c.GetShip(0)->GetCannons(), 10);
  // After the cannons leave, a's load is its coffee alone.
  EXPECT_EQ(a.GetLoad(), a.GetGoods(KAFFEE));

  // Merged cargo weighs both averages.
  c.AddGoodsAtPrice(KAFFEE, 5, 1000);  // 10 units at 100.0
  b.MergeCargo(c);
  EXPECT_EQ(b.GetGoods(KAFFEE), 24);
  EXPECT_EQ(Raw(c, KAFFEE), 0);
  // The merged average weighs b's 14 units at half of a's average against c's 10 units at 100.0
  // over all 24; c is left empty, and its arms move too.
  EXPECT_EQ(Raw(b, KAFFEE), (int64_t{Raw(a, KAFFEE) / 2} * 14 + 100 * 65536 * 10) / 24);
  EXPECT_EQ(c.GetLoad(), 0);
  EXPECT_EQ(c.GetGoods(KAFFEE), 0);
  EXPECT_EQ(b.GetArmsAmount(KANONEN), 10);
}

TEST_F(ConvoyGoods, ShipSharesOfTheCargo) {
  CTestConvoy& single = NewConvoy({TYP_BRIGG});
  single.AddGoods(RUM, 30);
  single.AddArms(MUSKETEN, 9);
  // Shares are indexed by goods number, with arms following from CARDWAREN.
  int32_t share[CConvoyGoods::kShareCounts];
  EXPECT_TRUE(single.GetShipShare(single.GetShipHandle(0), share, true));
  EXPECT_EQ(share[RUM], 30);
  EXPECT_EQ(share[CARDWAREN + MUSKETEN], 9);

  // Two brigs and a fighting barque: the other ships carry the goods first.
  CTestConvoy& convoy = NewConvoy({TYP_BRIGG, TYP_BRIGG, TYP_BARKE});
  convoy.GetShip(2)->SetBattleShip(true);
  convoy.AddGoods(RUM, 100);
  convoy.AddGoods(WEIN, 60);
  convoy.AddArms(MASSIVKUGELN, 200);
  // A ship handle from another convoy gives false.
  EXPECT_FALSE(convoy.GetShipShare(single.GetShipHandle(0), share, true));
  ASSERT_TRUE(convoy.GetShipShare(convoy.GetShipHandle(0), share, true));
  // The brig's 80 units of room are half of the 160 units, so it takes half of each good, rounded
  // up: 50 of 100 rum and 30 of 60 wine.
  EXPECT_EQ(share[RUM], 50);  // 80 of 160 units: half of each, rounded up
  EXPECT_EQ(share[WEIN], 30);
  EXPECT_EQ(share[CARDWAREN + MASSIVKUGELN], 0);
  ASSERT_TRUE(convoy.GetShipShare(convoy.GetShipHandle(2), share, true));
  EXPECT_EQ(share[RUM], 0);  // the others hold all 160 units
  // Shot goes to the fighting barque alone, by the ratio 80 / 240.
  EXPECT_EQ(share[CARDWAREN + MASSIVKUGELN], 200 * 80 / 240);

  // Removing the brig's share takes its 80 units of goods off the convoy, leaving 50 rum.
  const CConvoyGoods::SLost lost = convoy.RemoveShipShare(convoy.GetShipHandle(0));
  EXPECT_EQ(lost.goods, 80);
  EXPECT_EQ(convoy.GetGoods(RUM), 50);
}

TEST_F(ConvoyGoods, TrimmingArmingAndMerging) {
  CTestConvoy& convoy = NewConvoy({TYP_BRIGG, TYP_BRIGG});
  convoy.AddGoods(RUM, 100);
  convoy.AddGoods(WEIN, 60);
  convoy.RemoveShip(convoy.GetShipHandle(1));  // 80 units of room are left for 160
  // Trimming brings the 160 units down to the 80 of room left, to within 2 units, and keeps more
  // rum than wine.
  convoy.TrimCargo();
  EXPECT_LE(convoy.GetLoad(), convoy.GetCargoCapacity());
  EXPECT_GE(convoy.GetLoad(), convoy.GetCargoCapacity() - 2);
  EXPECT_GT(convoy.GetGoods(RUM), convoy.GetGoods(WEIN));
  // Cannons alone overfilling the hold end the trim with the goods thrown over.
  CTestConvoy& gunned = NewConvoy({TYP_BRIGG, TYP_BRIGG});
  gunned.AddGoods(RUM, 10);
  gunned.AddArms(KANONEN, 40);
  gunned.RemoveShip(gunned.GetShipHandle(1));
  // The load is recounted first so that the cannons' 120 units are in it; trimming then throws all
  // the goods over, but the cannons stay.
  gunned.RecountLoad();
  gunned.TrimCargo();
  EXPECT_EQ(gunned.GetGoods(RUM), 0);
  EXPECT_EQ(gunned.GetLoad(), 120);

  // A full outfit: crew, cannons up to the guns, and arms by crew and cannons.
  CTestConvoy& outfit = NewConvoy({TYP_FREGATTE, TYP_PINASSE});
  // Frigate and pinnace: 130 crew, 34 cannons taking 102 units, one cutlass per sailor, muskets
  // from a tenth to under a fifth of the crew, and 50 solid and 30 chain shot per cannon.
  outfit.FullyEquip();
  EXPECT_EQ(outfit.GetCrew(), 130);
  EXPECT_EQ(outfit.GetArmsAmount(KANONEN), 34);
  EXPECT_EQ(outfit.GetLoad(), 102);
  EXPECT_EQ(outfit.GetArmsAmount(ENTERMESSER), 130);
  EXPECT_GE(outfit.GetArmsAmount(MUSKETEN), 13);
  EXPECT_LT(outfit.GetArmsAmount(MUSKETEN), 26);
  EXPECT_EQ(outfit.GetArmsAmount(MASSIVKUGELN), 50 * 34);
  EXPECT_EQ(outfit.GetArmsAmount(KETTENKUGELN), 30 * 34);
  // With false the grapeshot is 15 per cannon; with true it falls between 6/4 and 21/4 per cannon.
  outfit.InitAmmunition(false);
  EXPECT_EQ(outfit.GetArmsAmount(STREUKUGELN), 15 * 34);
  outfit.InitAmmunition(true);
  EXPECT_GE(outfit.GetArmsAmount(STREUKUGELN), 6 * 34 / 4);
  EXPECT_LE(outfit.GetArmsAmount(STREUKUGELN), 21 * 34 / 4);

  // Merged counts stay within the arms' range.
  CTestConvoy& other = NewConvoy({TYP_PINASSE});
  outfit.AddArms(MASSIVKUGELN, 30000);
  other.AddArms(MASSIVKUGELN, 30000);
  outfit.MergeCargo(other);
  // 60000 solid shot merged are capped at 32767, and the other convoy is emptied.
  EXPECT_EQ(outfit.GetArmsAmount(MASSIVKUGELN), 32767);
  EXPECT_EQ(other.GetArmsAmount(MASSIVKUGELN), 0);
  outfit.ClearCargo();
  EXPECT_EQ(outfit.GetLoad(), 0);
  EXPECT_EQ(outfit.GetArmsAmount(KANONEN), 0);
}

TEST_F(ConvoyGoods, TheOwnersOfficeAndTheTownWithoutMoney) {
  CStadt& town = HarbourTown();
  const CHaendlerHandle owner = AddOwner();
  CTestConvoy& convoy = InTown(town, {TYP_BRIGG}, owner);
  try {
    // Storing without the owner's office in the town throws.
    convoy.StoreGoods(RUM, 1);
    ADD_FAILURE();
  } catch (const CException& e) {
    EXPECT_STREQ(e.what(), "CConvoyGoods::StoreGoods - bad parameters");
  }
  CTestOffice& office = Office(owner, town.GetHandle());
  office.store.AlterUnits(RUM, 30);
  office.goodsPrice[RUM] = 12;
  office.store.SetWeaponCount(STREUKUGELN, 47);
  office.weaponPrice[STREUKUGELN] = 2;
  // Taking is capped at the office's 30 units and carries the office price of 12 as the average.
  EXPECT_EQ(convoy.TakeFromKontor(RUM, 50), 30);
  EXPECT_EQ(convoy.GetAveragePrice(RUM), 12);
  EXPECT_EQ(office.store.GetUnits(RUM), 0);
  EXPECT_THROW(convoy.StoreGoods(SIEDLER, 1), CException);
  // Storing books the office value: 30 units at 12 give 360.
  EXPECT_EQ(convoy.StoreGoods(RUM, 30), 30);
  EXPECT_EQ(office.stored, (std::vector<SBooking>{{"goods", RUM, 360, 30}}));
  EXPECT_EQ(convoy.TakeArmsFromKontor(STREUKUGELN, 100), 47);
  EXPECT_EQ(convoy.GetArmsAveragePrice(STREUKUGELN), 2);
  // Only whole tens of shot are stored: 40 go at 2 each (booked 80), and the 7 left on board are
  // returned.
  EXPECT_EQ(convoy.StoreArms(STREUKUGELN, 47), 7);  // shot is stored in tens
  EXPECT_EQ(office.stored.back(), (SBooking{"weapons", STREUKUGELN, 80, 40}));

  // Moves to and from the town's store cost nothing.
  town.GetGoods().AlterUnits(HOLZ, 20);
  town.GetGoods().SetWeaponCount(KETTENKUGELN, 35);
  // The town holds 20 of the 25 asked for; goods from the town's store come at a zero average and
  // book nothing.
  EXPECT_EQ(convoy.TakeGoodsFromTown(town.GetHandle(), HOLZ, 25), 20);
  EXPECT_EQ(Raw(convoy, HOLZ), 0);
  EXPECT_EQ(convoy.GiveGoodsToTown(town.GetHandle(), HOLZ, 5), 5);
  EXPECT_EQ(town.GetGoods().GetUnits(HOLZ), 5);
  // Only whole tens are taken, 30 of 35; giving 99 gives back all 30 held, which restores the
  // town's 35.
  EXPECT_EQ(convoy.TakeArmsFromTown(town.GetHandle(), KETTENKUGELN, 35), 30);
  EXPECT_EQ(convoy.GiveArmsToTown(town.GetHandle(), KETTENKUGELN, 99), 30);
  EXPECT_EQ(town.GetGoods().GetWeaponCount(KETTENKUGELN), 35);
  EXPECT_TRUE(bookings.empty());
}

}  // namespace
