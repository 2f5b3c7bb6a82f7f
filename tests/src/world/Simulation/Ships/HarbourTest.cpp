#include <gtest/gtest.h>

#include "ShipFixture.h"
#include "Simulation/Ships/HandleListIterator.h"
#include "Simulation/Ships/TownHarbour.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "support/DamagedImages.h"

namespace {

class Harbour : public CShipFixture {
 protected:
  // A convoy of brigs lying admitted in the town, its first ship damaged by `percent`.
  CTestConvoy& Damaged(CStadt& town, int32_t percent, CHaendlerHandle owner = CHaendlerHandle()) {
    CTestConvoy& convoy = NewConvoy({TYP_BRIGG, TYP_BRIGG});
    if (owner == CHaendlerHandle())
      convoy.SetType(CONVOY_MISSION, 0);
    else
      convoy.SetTrader(owner);
    convoy.EnterTown(town.GetHandle());
    CSchiff& ship = *convoy.GetShip(0);
    ship.SetHull(static_cast<int32_t>(ship.GetMaxHull() - int64_t{ship.GetMaxHull()} * percent / 100));
    convoy.RecomputeTotals();
    return convoy;
  }
  static CStadt& SizeClass(CStadt& town, uint8_t level) {
    town.AlterAlq(75 * 256 - town.GetAlq());
    town.UpdateWealthLevel(3000);
    EXPECT_EQ(town.GetWealthLevel(), level);
    return town;
  }
};

TEST_F(Harbour, RepairTimesAndPrices) {
  uint32_t ticks = 0, days = 0;
  CHarbour::RepairTime(25 * 65536, 5, ticks, days);
  EXPECT_EQ(ticks, 2560u);
  EXPECT_EQ(days, 10u);
  CHarbour::RepairTime(0, 0, ticks, days);
  EXPECT_EQ(ticks + days, 0u);
  EXPECT_EQ(CHarbour::RepairPrice(655360, 0), 3000);
  EXPECT_EQ(CHarbour::RepairPrice(655360, 3), 1875);
  EXPECT_EQ(CHarbour::RepairPrice(0, 0), 2000);
}

TEST_F(Harbour, ConvoyQuotes) {
  CStadt& town = SizeClass(HarbourTown(1), 5);
  // Condition 99 gets no quote; 98 does.
  EXPECT_EQ(town.QuoteConvoyRepair(Damaged(town, 2).GetConvoyHandle()), SRepairQuote());
  const SRepairQuote free = town.QuoteConvoyRepair(Damaged(town, 4).GetConvoyHandle());
  EXPECT_TRUE(free.possible);  // no owner: free
  EXPECT_EQ(free.price, 0);
  EXPECT_GT(free.ticks, 0u);

  // 25 % of one ship at size class 5: ten days, priced by the owner's standing.
  const CHaendlerHandle owner = AddOwner(1, 100000, 0);
  CTestConvoy& convoy = Damaged(town, 25, owner);
  SRepairQuote quote = town.QuoteConvoyRepair(convoy.GetConvoyHandle());
  EXPECT_EQ(quote.ticks, 2560u);
  EXPECT_EQ(quote.days, 10u);
  EXPECT_EQ(quote.price, CHarbour::RepairPrice(convoy.GetShip(0)->GetMaxHull() / 4, 0));
  EXPECT_TRUE(quote.possible);
  Trader(owner)->money = quote.price - 1;
  EXPECT_FALSE(town.QuoteConvoyRepair(convoy.GetConvoyHandle()).possible);
  Trader(owner)->repLevel = 3;
  EXPECT_EQ(town.QuoteConvoyRepair(convoy.GetConvoyHandle()).price, CHarbour::RepairPrice(convoy.GetShip(0)->GetMaxHull() / 4, 3));

  // The player's convoy is repaired free in a town of the player's founding.
  CTestConvoy& players = Damaged(town, 25, AddPlayer(0));
  EXPECT_FALSE(town.QuoteConvoyRepair(players.GetConvoyHandle()).possible);
  town.SetStateBits(NTownState::kFounded);
  quote = town.QuoteConvoyRepair(players.GetConvoyHandle());
  EXPECT_TRUE(quote.possible);
  EXPECT_EQ(quote.price, 0);

  // No shipyard, or a convoy at sea: nothing.
  players.SetAtSea();
  EXPECT_FALSE(town.QuoteConvoyRepair(players.GetConvoyHandle()).possible);
  CStadt& noYard = NewTown();
  EXPECT_FALSE(noYard.QuoteConvoyRepair(Damaged(noYard, 25).GetConvoyHandle()).possible);
}

TEST_F(Harbour, ShipQuotes) {
  CStadt& town = HarbourTown();
  CTestIsland& island = NewIsland();
  CSchiff& ship = Ship(CreateSchiff(town.GetHandle(), CHaendlerHandle(), TYP_PINASSE));
  ship.SetHull(ship.GetMaxHull() - ship.GetMaxHull() / 100);  // 1 % of 3,276,800
  EXPECT_FALSE(town.QuoteShipRepair(ship.GetHandle()).possible);
  ship.LieAtIsland(island.m_Self);
  const SRepairQuote atIsland = island.QuoteShipRepair(ship.GetHandle());
  EXPECT_TRUE(atIsland.possible);
  EXPECT_EQ(atIsland.price, 0);
  EXPECT_EQ(atIsland.ticks, 512u);  // the root of 4.0 days over 256
  EXPECT_EQ(atIsland.days, 2u);

  ship.LieInTown(town.GetHandle());
  ship.SetHull(ship.GetMaxHull() / 2);
  const SRepairQuote inTown = town.QuoteShipRepair(ship.GetHandle());
  EXPECT_TRUE(inTown.possible);
  EXPECT_EQ(inTown.price, 0);
  EXPECT_GT(inTown.days, 0u);
  ship.SetOwner(AddOwner(0, 10));
  EXPECT_FALSE(town.QuoteShipRepair(ship.GetHandle()).possible);  // too little money
  EXPECT_EQ(town.QuoteShipRepair(ship.GetHandle()).price, CHarbour::RepairPrice(ship.GetMaxHull() / 2, 1));
  EXPECT_FALSE(town.QuoteShipRepair(CSchiffHandle()).possible);
}

TEST_F(Harbour, ShipsForSaleUpkeep) {
  CStadt& town = HarbourTown();
  const auto forSale = [&] {
    std::vector<uint8_t> types;
    CSchiffListIterator it;
    it.Begin(town.GetForSale());
    while (const CSchiff* ship = it.Next()) types.push_back(ship->GetType());
    return types;
  };
  town.EnsureShipForSale(TYP_BRIGG);
  town.EnsureShipForSale(TYP_BRIGG);  // an intact one is there already
  EXPECT_EQ(forSale(), std::vector<uint8_t>{TYP_BRIGG});
  const CSchiffHandle first = *town.GetForSale().begin();
  EXPECT_EQ(Ship(first).GetState(), SHIPSTATE_SALE);
  EXPECT_FALSE(town.GetShips().Contains(first));

  // Two intact ships of one type: the second goes at the next upkeep.
  const CSchiffHandle second = CreateSchiff(town.GetHandle(), CHaendlerHandle(), TYP_BRIGG);
  Ship(second).PutUpForSale(town.GetHandle());
  // A damaged one ahead of an intact one is repaired by 2 % a day instead.
  const CSchiffHandle damaged = CreateSchiff(town.GetHandle(), CHaendlerHandle(), TYP_FLEUTE);
  Ship(damaged).PutUpForSale(town.GetHandle());
  Ship(damaged).SetHull(Ship(damaged).GetMaxHull() / 2);
  const CSchiffHandle intact = CreateSchiff(town.GetHandle(), CHaendlerHandle(), TYP_FLEUTE);
  Ship(intact).PutUpForSale(town.GetHandle());
  // Type 17 is never sold.
  const CSchiffHandle gunship = CreateSchiff(town.GetHandle(), CHaendlerHandle(), TYP_KANONENSCHIFF);
  Ship(gunship).PutUpForSale(town.GetHandle());

  town.DailyUpdate();  // the town's day runs the upkeep through its harbour seam
  EXPECT_EQ(forSale(), (std::vector<uint8_t>{TYP_BRIGG, TYP_FLEUTE, TYP_FLEUTE}));
  EXPECT_EQ(second.Get(), nullptr);
  // The town's yard asks its seam for a ship of a type in full condition: the damaged one does
  // not count.
  ITownHarbour& seam = GetTownHarbourSeam();
  EXPECT_EQ(seam.FindIntactShipOfType(town.GetHandle(), TYP_FLEUTE), intact);
  EXPECT_EQ(seam.FindIntactShipOfType(town.GetHandle(), TYP_KORVETTE), CSchiffHandle());
  EXPECT_EQ(gunship.Get(), nullptr);
  EXPECT_EQ(Ship(damaged).GetHull(), Ship(damaged).GetMaxHull() / 2 + Ship(damaged).GetMaxHull() / 50);
  // Once repaired it counts as the intact one of its type, and the other goes.
  for (int day = 0; day < 30; ++day) town.ForSaleUpkeep();
  EXPECT_EQ(Ship(damaged).GetHull(), Ship(damaged).GetMaxHull());
  EXPECT_EQ(intact.Get(), nullptr);
  EXPECT_EQ(forSale(), (std::vector<uint8_t>{TYP_BRIGG, TYP_FLEUTE}));

  // What the town reads through its seam.
  EXPECT_EQ(seam.FindIntactShipOfType(town.GetHandle(), TYP_FLEUTE), damaged);
  const std::vector<SShipForSale> listed = seam.GetShipsForSale(town.GetHandle());
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].ship, first);
  EXPECT_TRUE(listed[0].fullHull);
  SShipFigures figures;
  ASSERT_TRUE(seam.GetShipFigures(first, figures));
  EXPECT_EQ(figures.priceThousands, 27);
  EXPECT_EQ(figures.hullFigure, 40);
  EXPECT_EQ(figures.hull, 40 * 131072);
  seam.OfferShip(town.GetHandle(), TYP_KORVETTE);
  EXPECT_EQ(forSale().back(), TYP_KORVETTE);
  seam.RemoveShip(first);
  EXPECT_EQ(forSale(), (std::vector<uint8_t>{TYP_FLEUTE, TYP_KORVETTE}));
}

TEST_F(Harbour, PlayerShipsLyingInTheHarbour) {
  CStadt& town = HarbourTown();
  ITownHarbour& seam = GetTownHarbourSeam();
  const CSchiffHandle ship = CreateSchiff(town.GetHandle(), AddPlayer(), TYP_BRIGG);
  EXPECT_TRUE(seam.HasPlayerShipInHarbour(town.GetHandle()));
  EXPECT_TRUE(Ship(ship).StartRepair(100));
  EXPECT_FALSE(seam.HasPlayerShipInHarbour(town.GetHandle()));  // being repaired
  Ship(ship).StopRepair();
  Ship(ship).SetOwner(AddOwner());
  EXPECT_FALSE(seam.HasPlayerShipInHarbour(town.GetHandle()));
}

TEST_F(Harbour, PruningWalksKeepOnlyLiveHandles) {
  CStadt& town = HarbourTown();
  std::vector<CConvoyHandle> handles;
  for (int i = 0; i < 5; ++i) {
    CTestConvoy& convoy = NewConvoy();
    convoy.SetType(CONVOY_MISSION, 0);
    convoy.EnterTown(town.GetHandle());
    handles.push_back(convoy.GetConvoyHandle());
  }
  ForgetConvoy(handles[0]);
  ForgetConvoy(handles[2]);
  ForgetConvoy(handles[4]);
  CKonvoiListIterator it;
  it.Begin(town.GetConvoys());
  EXPECT_EQ(it.Next()->GetConvoyHandle(), handles[1]);  // a plain walk skips the dead
  EXPECT_EQ(it.Next()->GetConvoyHandle(), handles[3]);
  EXPECT_EQ(it.Next(), nullptr);
  EXPECT_EQ(town.GetConvoys().GetCount(), 5u);
  it.Rewind();
  int live = 0;
  while (it.NextPrune()) ++live;
  EXPECT_EQ(live, 2);
  EXPECT_EQ(std::vector<CConvoyHandle>(town.GetConvoys().begin(), town.GetConvoys().end()),
            (std::vector<CConvoyHandle>{handles[1], handles[3]}));
}

TEST_F(Harbour, TheViewFollowsArrivalsRepairsAndDepartures) {
  CStadt& town = HarbourTown(2);
  AddPlayer();
  CTestConvoy& players = NewConvoy({TYP_FREGATTE});
  players.SetTrader(player);
  players.EnterTown(town.GetHandle());
  CTestConvoy& military = NewConvoy({TYP_MILITAERFREGATTE});
  military.SetType(CONVOY_MILITARY, 2);
  military.EnterTown(town.GetHandle());
  const CSchiffHandle lying = CreateSchiff(town.GetHandle(), player, TYP_PINASSE);
  Ship(lying).SetHull(Ship(lying).GetMaxHull() / 3);
  CreateSchiff(town.GetHandle(), CHaendlerHandle(), TYP_BRIGG);  // not the player's: not shown
  EXPECT_TRUE(scene.empty());  // no view while the town is not shown

  SBerthLayout layout;
  layout.berths = {{1, 2}, {3, 4}};
  layout.shipSide = 3;
  town.BuildView(layout);
  const uint32_t p = players.GetConvoyHandle().GetValue(), m = military.GetConvoyHandle().GetValue();
  // Each entry is given its own ship type: the scene takes the type at adding as its group only.
  EXPECT_EQ(scene, (std::vector<SSceneCall>{{"berths", 0, 2, 3},
                                            {"add", p, TYP_FREGATTE, 5, 1, 0},
                                            {"type", p, TYP_FREGATTE},
                                            {"condition", p, 0},
                                            {"add", lying.GetValue(), TYP_PINASSE, 5, 0, 0},
                                            {"type", lying.GetValue(), TYP_PINASSE},
                                            {"condition", lying.GetValue(), 3},
                                            {"add", m, TYP_MILITAERFREGATTE, 2, 1, 0},
                                            {"type", m, TYP_MILITAERFREGATTE},
                                            {"condition", m, 0}}));
  scene.clear();
  players.AddShip(lying);  // the ship leaves the harbour for the convoy
  EXPECT_EQ(scene, (std::vector<SSceneCall>{{"remove", lying.GetValue(), 1}}));
  scene.clear();
  military.GetShip(0)->SetHull(military.GetShip(0)->GetMaxHull() / 2);
  military.RecomputeTotals();
  town.UpdateConvoyEntry(military.GetConvoyHandle());
  EXPECT_EQ(scene, (std::vector<SSceneCall>{{"type", m, TYP_MILITAERFREGATTE}, {"condition", m, 2}, {"flag", m, 2, 9}}));
  scene.clear();
  military.SetAtSea();  // sails out
  players.SetBattle(CBattleHandle::Make(1, 1));  // leaves at once
  EXPECT_EQ(scene, (std::vector<SSceneCall>{{"remove", m, 0}, {"remove", p, 1}}));
  scene.clear();
  // A convoy of a battle shows as the player's, fighting.
  CTestConvoy& fighting = NewConvoy({TYP_GALEONE});
  fighting.SetType(CONVOY_TEMPORARY, 1);
  fighting.SetState(SHIPSTATE_BATTLE);
  fighting.EnterTown(town.GetHandle());
  EXPECT_EQ(scene[0], (SSceneCall{"add", fighting.GetConvoyHandle().GetValue(), TYP_GALEONE, 5, 3, 0}));
  town.ClearView();
  EXPECT_EQ(scene.back().what, "clear");
  scene.clear();
  town.UpdateConvoyEntry(players.GetConvoyHandle());
  EXPECT_TRUE(scene.empty());

  // Without a town view there is no list, and nothing is shown.
  withScenes = false;
  town.BuildView(layout);
  EXPECT_FALSE(town.HasView());
  EXPECT_EQ(CHarbour::ConditionClass(99, 100), 0);
  EXPECT_EQ(CHarbour::ConditionClass(80, 100), 0);
  EXPECT_EQ(CHarbour::ConditionClass(79, 100), 1);
  EXPECT_EQ(CHarbour::ConditionClass(0, 100), 4);
  EXPECT_EQ(CHarbour::ConditionClass(5, 0), 0);
}

TEST_F(Harbour, TownsWithHarbourListsSaveLoadAndSaveTheSameImage) {
  CStadt& town = HarbourTown(1);
  AddPlayer();
  CTestConvoy& guard = NewConvoy({TYP_KORVETTE});
  guard.SetType(CONVOY_MILITARY, 1);
  guard.EnterTown(town.GetHandle());
  guard.GetShip(0)->SetBattleShip(true);
  guard.SetGuard(true);
  CreateSchiff(town.GetHandle(), player, TYP_BRIGG);
  town.EnsureShipForSale(TYP_GALEONE);
  town.BuildView({});
  ExpectSameImageAfterLoad([&](MemStream& s) { town.Save(s); }, [&](MemStream& s) { town.Load(s, 2000); });
  EXPECT_FALSE(town.HasView());  // the view is rebuilt when the town is shown again
  EXPECT_EQ(town.GetGuard(), guard.GetConvoyHandle());
  EXPECT_EQ(town.GetShips().GetCount(), 1u);
  EXPECT_EQ(town.GetForSale().GetCount(), 1u);

  const std::vector<uint8_t> valid = MemStream::SaveTwoPass([&](MemStream& s) { town.Save(s); });
  CRandom random;
  random.Seed(4116);
  ExpectDamagedImagesLoadOrAreRefused(valid, 3000, random, [&](std::vector<uint8_t>& image) {
    MemStream in(image.data(), image.size());
    NewTown().Load(in, 2000);
  });
}

// After a load every town whose guard post is taken elects its guard again.
TEST_F(Harbour, GuardsAreElectedAgainAfterALoad) {
  SimuArrayFixed<CStadt, CStadtHandle>& world = GetWelt().Towns().Install<SimuArrayFixed<CStadt, CStadtHandle>>();
  CStadt& town = *world.Insert().Get();
  town.AddToNation(1, false);
  CTestConvoy& first = NewConvoy({TYP_KORVETTE});
  CTestConvoy& second = NewConvoy({TYP_KORVETTE});
  for (CTestConvoy* convoy : {&first, &second}) {
    convoy->SetType(CONVOY_MILITARY, 1);
    convoy->EnterTown(town.GetHandle());
    convoy->GetShip(0)->SetBattleShip(true);
  }
  first.SetGuard(true);
  second.SetState(SHIPSTATE_GUARD);  // as a save might hold it
  ElectGuardsAfterLoad();
  EXPECT_EQ(town.GetGuard(), first.GetConvoyHandle());
  EXPECT_EQ(second.GetState(), SHIPSTATE_TOWN);
  first.SetState(SHIPSTATE_TOWN);
  ElectGuardsAfterLoad();
  EXPECT_EQ(town.GetGuard(), CConvoyHandle());
  GetWelt().Towns().Uninstall();
  CStadtHandle::SetTable(&towns);
}

}  // namespace
