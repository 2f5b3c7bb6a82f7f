/*
 * Exercises ship records and their pool through the ship fixture. The tests cover creating and
 * freeing ships by handle, and the owner, place and convoy bookkeeping each ship keeps in step
 * with towns, islands and test convoys. They also check the rules for speed, battle flags, crew,
 * arms and repairs, and the pool's save image. Each test builds its world from the fixture's
 * helpers, acts on one ship or convoy, and reads the results back from the ship records, the
 * fixture's recorded lists and the test convoy's counters. Save tests write an image, damage or
 * reload it, and compare the bytes or the line a load error reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "ShipFixture.h"
#include "Simulation/Welt.h"
#include "support/DamagedImages.h"

namespace {

// The fixture is used unchanged; the subclass only gives these tests their suite name.
class Ships : public CShipFixture {};

TEST_F(Ships, PoolRecordsGetHandlesThatGoStaleWhenFreed) {
  const CSchiffHandle first = CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_BRIGG);
  ASSERT_NE(first.Get(), nullptr);
  EXPECT_EQ(first.GetSerial(), 1);
  EXPECT_EQ(ships.GetCapacity(), 32);  // grown by one step
  const CSchiff& ship = Ship(first);
  EXPECT_EQ(ship.GetHandle(), first);
  EXPECT_EQ(ship.GetType(), TYP_BRIGG);
  EXPECT_EQ(ship.GetMaxHull(), 40 * 131072);
  EXPECT_EQ(ship.GetHull(), ship.GetMaxHull());
  EXPECT_EQ(ship.GetSails(), ship.GetMaxHull());
  EXPECT_EQ(ship.GetFlags(), CSchiff::kInUse);
  EXPECT_EQ(ship.GetState(), SHIPSTATE_UNPLACED);
  EXPECT_EQ(ship.GetPlace(), CSchiff::kNowhere);

  // Freeing makes the old handle resolve to null. The next create reuses the same index with
  // serial 2, so the first handle stays null because its serial no longer matches.
  DeleteSchiff(first);
  EXPECT_EQ(first.Get(), nullptr);
  const CSchiffHandle again = CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_PINASSE);
  EXPECT_EQ(again.GetIndex(), first.GetIndex());
  EXPECT_EQ(again.GetSerial(), 2);
  EXPECT_EQ(first.Get(), nullptr);
  // A type the tables do not have makes no ship.
  EXPECT_EQ(CreateSchiff(CStadtHandle(), CHaendlerHandle(), CARDKLASSEN), CSchiffHandle());

  // A record not in use is one byte.
  EXPECT_EQ(MemStream::SaveTwoPass([](MemStream& s) { CSchiff().Save(s); }).size(), 1u);
}

TEST_F(Ships, OwnersKeepTheirShipLists) {
  const CHaendlerHandle owner = AddOwner(2);
  const CHaendlerHandle other = AddOwner(1);
  const CSchiffHandle ship = CreateSchiff(CStadtHandle(), owner, TYP_FLEUTE);
  EXPECT_EQ(Ship(ship).GetOwner(), owner);
  EXPECT_EQ(Owner(owner).ships, std::vector<CSchiffHandle>{ship});
  EXPECT_EQ(Ship(ship).GetNation(), 2);

  // SetOwner moves the handle from the old owner's list to the new owner's, so only the current
  // owner lists the ship.
  Ship(ship).SetOwner(other);
  EXPECT_TRUE(Owner(owner).ships.empty());
  EXPECT_EQ(Owner(other).ships, std::vector<CSchiffHandle>{ship});
  // A trader who is not present leaves the ship without one.
  Trader(owner)->present = false;
  Ship(ship).SetOwner(owner);
  EXPECT_EQ(Ship(ship).GetOwner(), CHaendlerHandle());
  EXPECT_TRUE(Owner(other).ships.empty());
  // Creating a ship for an absent trader also leaves it without an owner.
  EXPECT_EQ(Ship(CreateSchiff(CStadtHandle(), owner, TYP_FLEUTE)).GetOwner(), CHaendlerHandle());

  Ship(ship).SetOwner(other);
  // Deleting a ship also takes it out of its owner's list.
  DeleteSchiff(ship);
  EXPECT_TRUE(Owner(other).ships.empty());
}

TEST_F(Ships, PlacesTownSaleIslandAndNowhere) {
  const CHaendlerHandle owner = AddPlayer();
  CStadt& town = HarbourTown(3);
  CTestIsland& island = NewIsland();
  const CSchiffHandle ship = CreateSchiff(town.GetHandle(), owner, TYP_BARKE);
  CSchiff& record = Ship(ship);
  EXPECT_EQ(record.GetPlace(), town.GetHandle().GetValue());
  EXPECT_EQ(record.GetState(), SHIPSTATE_TOWN);
  EXPECT_TRUE(town.GetShips().Contains(ship));
  EXPECT_EQ(record.GetTown(), town.GetHandle());
  EXPECT_EQ(record.GetNation(), 0);  // the owner's

  record.LieAtIsland(island.m_Self);
  EXPECT_FALSE(town.GetShips().Contains(ship));
  EXPECT_TRUE(island.GetShips().Contains(ship));
  EXPECT_EQ(record.GetState(), SHIPSTATE_ISLAND);
  EXPECT_EQ(record.GetIsland(), island.m_Self);
  EXPECT_EQ(record.GetTown(), CStadtHandle());

  // Putting a ship up for sale clears its owner and switches its nation from the owner's, 0 for
  // the player, to the town's, 3.
  record.PutUpForSale(town.GetHandle());
  EXPECT_FALSE(island.GetShips().Contains(ship));
  EXPECT_TRUE(town.GetForSale().Contains(ship));
  EXPECT_EQ(record.GetState(), SHIPSTATE_SALE);
  EXPECT_EQ(record.GetOwner(), CHaendlerHandle());  // a ship for sale has no owner
  EXPECT_TRUE(Owner(owner).ships.empty());
  EXPECT_EQ(record.GetNation(), 3);  // the town's

  // Detach takes the ship off the sale list and leaves it nowhere, flying the pirates' nation.
  record.Detach();
  EXPECT_FALSE(town.GetForSale().Contains(ship));
  EXPECT_EQ(record.GetPlace(), CSchiff::kNowhere);
  EXPECT_EQ(record.GetNation(), PIRATEN_NATION);
  // A dead place leaves the ship nowhere.
  record.LieInTown(CStadtHandle());
  EXPECT_EQ(record.GetPlace(), CSchiff::kNowhere);
}

TEST_F(Ships, JoiningAndLeavingAConvoy) {
  const CHaendlerHandle owner = AddOwner(1);
  CStadt& town = HarbourTown();
  CTestConvoy& convoy = NewConvoy();
  convoy.SetTrader(owner);
  const CSchiffHandle ship = CreateSchiff(town.GetHandle(), CHaendlerHandle(), TYP_KORVETTE);
  // Joining moves the ship from the town's list into the convoy, puts it at sea and gives it the
  // convoy's owner; the convoy's ship count and cargo capacity then include it.
  Ship(ship).JoinConvoy(convoy.GetConvoyHandle());
  EXPECT_TRUE(convoy.HasShip(ship));
  EXPECT_FALSE(town.GetShips().Contains(ship));
  EXPECT_EQ(Ship(ship).GetConvoy(), convoy.GetConvoyHandle());
  EXPECT_EQ(Ship(ship).GetOwner(), owner);  // takes the convoy's owner
  EXPECT_EQ(Ship(ship).GetState(), SHIPSTATE_ONSEA);
  convoy.nation = 3;
  EXPECT_EQ(Ship(ship).GetNation(), 1);  // the owner's nation comes first
  EXPECT_EQ(convoy.GetShipCount(), 1);
  EXPECT_EQ(convoy.GetCargoCapacity(), 140);

  // A ship of a convoy that is gone is detached when it is told to join it.
  Ship(ship).JoinConvoy(CConvoyHandle::Make(77, 1));
  EXPECT_TRUE(convoy.HasShip(ship));
  // Once its last ship is detached, the convoy reports 0 ships and a speed of 0xFFFFFFFF.
  Ship(ship).Detach();
  EXPECT_FALSE(convoy.HasShip(ship));
  EXPECT_EQ(convoy.GetShipCount(), 0);
  EXPECT_EQ(convoy.GetSpeed(), 0xFFFFFFFFu);
}

// Speed factors by hull, and by sails in battle; maximum hull M = 4,000 units here.
TEST_F(Ships, SpeedFactorTable) {
  // Each case gives hull and sails as parts of 4000, a state of 0 or 9, and the expected factor.
  // The cases sit on both sides of each threshold: for example, hull 2401 gives 100 and hull 2400
  // gives 90.
  struct Case {
    int32_t hull, sails, state, factor;
  } cases[] = {
      {4000, 4000, 0, 100}, {2401, 4000, 0, 100}, {2400, 4000, 0, 90},  // exactly 60 %: 90
      {1601, 0, 0, 90},     {1600, 4000, 0, 80}, {800, 4000, 0, 70},    {0, 4000, 0, 70},
      {4000, 0, 9, 60},                                                  // no sails
      {4000, 999, 9, 70},                                                // q = 0
      {4000, 1960, 9, 80},                                               // sails at 49 %: capped at 80
      {1000, 1960, 9, 80},  {700, 1960, 9, 70},  {4000, 2000, 9, 90}, {4000, 3000, 9, 100}, {4000, 1960, 0, 100},
  };
  CSchiff& ship = Ship(CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_LINIENSCHIFF));
  const int32_t m = ship.GetMaxHull();
  for (const Case& c : cases) {
    // The product of a case value and the maximum hull can exceed the int32 range, so it is formed
    // in 64 bits before dividing by 4000.
    ship.SetHull(static_cast<int32_t>(int64_t{c.hull} * m / 4000));
    ship.SetSails(static_cast<int32_t>(int64_t{c.sails} * m / 4000));
    ship.SetState(c.state);
    EXPECT_EQ(ship.GetSpeedFactor(), c.factor) << c.hull << " " << c.sails << " " << c.state;
  }
  // With a full hull at sea, the speed, rating and size are checked against the type's values as
  // the expected expressions spell them out.
  ship.SetHull(m);
  ship.SetState(SHIPSTATE_ONSEA);
  EXPECT_EQ(ship.GetSpeed(), 14);
  EXPECT_NEAR(ship.GetTypeRating(), 14 * 170 * 3 * 0.00018604651f, 1e-4);
  EXPECT_EQ(ship.GetSize(), 130 + 130 + 50);
  EXPECT_EQ(Ship(CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_BONUSSCHIFF)).GetSize(), 0x3FFFFFFF);
}

TEST_F(Ships, IslandShipsComeFromTheBandOfTheValue) {
  struct Case {
    uint32_t value;
    std::set<uint8_t> types;
  } cases[] = {
      {0, {0, 1, 2, 3, 4}},
      {999, {0, 1, 2, 3, 4}},
      {1000, {4, 7, 8}},
      {2500, {4, 7, 8, 12, 13}},
      {4000, {4, 7, 8, 9, 10, 12, 13, 14}},
      {255000, {4, 5, 7, 8, 9, 10, 11, 12, 13, 14}},
      {256000, {0, 1, 2, 3, 4}},  // the thousands are taken as a byte
  };
  CTestIsland& island = NewIsland();
  for (const Case& c : cases) {
    std::map<uint8_t, int> drawn;
    // Each band gets 700 draws, and each drawn ship is deleted again, so the island ends empty as
    // the final check expects.
    for (int i = 0; i < 700; ++i) {
      const CSchiffHandle ship = CreateSchiffForIsland(island.m_Self, c.value);
      ++drawn[Ship(ship).GetType()];
      EXPECT_EQ(Ship(ship).GetState(), SHIPSTATE_ISLAND);
      DeleteSchiff(ship);
    }
    std::set<uint8_t> seen;
    for (const auto& [type, n] : drawn) seen.insert(type);
    // The types seen must equal the band's set exactly. For 256000, the 256 thousands taken as a
    // byte become 0, so it draws from the same band as 0.
    EXPECT_EQ(seen, c.types) << c.value;
    // The pirates' bark weighs three times.
    const double share = 3.0 / (c.types.size() + 2);
    // With n types, where the bark counts three and each other type once, the total weight is n +
    // 2. For five types, the bark's expected share is 3/7 ≈ 0.43, allowed 0.08 either way.
    EXPECT_NEAR(drawn[TYP_PIRATENBARKE] / 700.0, share, 0.08) << c.value;
  }
  EXPECT_TRUE(island.GetShips().GetCount() == 0);
}

TEST_F(Ships, TypesForANation) {
  const std::set<uint8_t> expected[4] = {{5, 7, 8, 10}, {5, 7, 8, 9}, {5, 6, 7, 8}, {5, 7, 8, 11}};
  for (uint8_t nation = 0; nation < 4; ++nation) {
    std::set<uint8_t> large, small;
    // 200 draws per nation and size are enough to see every type of each set. The large types
    // depend on the nation; the small ones do not.
    for (int i = 0; i < 200; ++i) {
      large.insert(RandomShipTypeForNation(nation, false));
      small.insert(RandomShipTypeForNation(nation, true));
    }
    EXPECT_EQ(large, expected[nation]);
    EXPECT_EQ(small, (std::set<uint8_t>{0, 1, 2, 3}));
  }
  EXPECT_EQ(RandomShipTypeForNation(4, false), TYP_SCHALUPPE);
}

TEST_F(Ships, BattleShipFlag) {
  CTestConvoy& convoy = NewConvoy({1, 1, 1, 1, 1, 1, 1});
  // Six of the seven ships are asked for the flag, but the convoy accepts five, so the sixth stays
  // unflagged. Only the five accepted changes reach the redistribution counter.
  for (uint32_t i = 0; i < 6; ++i) convoy.GetShip(i)->SetBattleShip(true);
  EXPECT_EQ(convoy.CountBattleShips(), 5);  // a sixth is refused
  EXPECT_FALSE(convoy.GetShip(5)->IsBattleShip());
  EXPECT_EQ(convoy.redistributions, 5);

  // In battle no flag changes; a temporary convoy of a battle changes them still.
  convoy.SetState(SHIPSTATE_BATTLE);
  convoy.GetShip(0)->SetBattleShip(false);
  EXPECT_TRUE(convoy.GetShip(0)->IsBattleShip());
  // Once the convoy is temporary, the seventh ship takes the flag while in battle, giving six.
  convoy.SetType(CONVOY_TEMPORARY, 0);
  convoy.GetShip(6)->SetBattleShip(true);
  EXPECT_EQ(convoy.CountBattleShips(), 6);

  // Outside a convoy a ship loses the flag on any call.
  CSchiff& loose = *convoy.GetShip(0);
  convoy.RemoveShip(loose.GetHandle());
  EXPECT_FALSE(loose.IsBattleShip());
  loose.SetBattleShip(true);
  EXPECT_FALSE(loose.IsBattleShip());
}

TEST_F(Ships, CrewAndArmsFromTheConvoy) {
  CTestConvoy& convoy = NewConvoy({TYP_BRIGG});
  CSchiff& ship = *convoy.GetShip(0);
  // Of the 80 sailors offered, the brig holds 50.
  convoy.AddSailors(80);
  EXPECT_EQ(ship.GetSailors(), 50);  // its Crew
  convoy.AddArms(NGoods::ENTERMESSER, 30);
  EXPECT_EQ(ship.GetCutlasses(), 0);  // cutlasses are handed out by their own distribution
  convoy.DistributeCutlasses(convoy.GetArmsAmount(NGoods::ENTERMESSER));
  EXPECT_EQ(ship.GetCutlasses(), 30);
  convoy.AddArms(NGoods::KANONEN, 12);
  EXPECT_EQ(ship.GetCannons(), 12);

  // Removing 20 sailors and 25 cutlasses from the ship also lowers the convoy's totals: 50 − 20 =
  // 30 sailors and 30 − 25 = 5 cutlasses.
  ship.RemoveCrew(20, 25);
  EXPECT_EQ(ship.GetSailors(), 30);
  EXPECT_EQ(convoy.GetCrew(), 30);
  EXPECT_EQ(convoy.GetArmsAmount(NGoods::ENTERMESSER), 5);
  EXPECT_EQ(ship.GetCutlasses(), 5);
  // The convoy's cannons drop with the ship's: 12 − 5 = 7.
  ship.RemoveCannons(5);
  EXPECT_EQ(convoy.GetArmsAmount(NGoods::KANONEN), 7);
  EXPECT_EQ(convoy.GetLoad(), 21);

  CSchiff& loose = Ship(CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_BRIGG));
  // A ship outside any convoy ends at 0 sailors after a removal.
  loose.RemoveCrew(1, 1);
  EXPECT_EQ(loose.GetSailors(), 0);
}

TEST_F(Ships, RepairsAndTheirEvents) {
  CStadt& town = HarbourTown();
  CSchiff& ship = Ship(CreateSchiff(town.GetHandle(), CHaendlerHandle(), TYP_BRIGG));
  EXPECT_TRUE(ship.StartRepair(512));
  EXPECT_EQ(ship.GetState(), SHIPSTATE_TOWNREP);
  EXPECT_EQ(ship.GetRepairTicksLeft(), 512u);
  GetWelt().SetTime(GetWelt().GetGameTime() + 600);
  EXPECT_EQ(ship.GetRepairTicksLeft(), 1u);  // overdue: at least one
  EXPECT_FALSE(ship.StartRepair(10));        // only in states 2 and 7
  ship.StopRepair();
  EXPECT_EQ(ship.GetState(), SHIPSTATE_TOWN);
  // The recorded events are cleared, so the count below holds only the events that
  // RestoreShipRepairEvents posts.
  repairEvents.clear();
  EXPECT_EQ(ship.GetRepairTicksLeft(), 0u);

  // After a load, ships in repair outside a convoy get back a missing event.
  CSchiff& atIsland = Ship(CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_BRIGG));
  atIsland.SetState(SHIPSTATE_ISLANDREP);
  ship.SetState(SHIPSTATE_TOWNREP);
  CTestConvoy& convoy = NewConvoy({TYP_BRIGG});
  convoy.SetState(SHIPSTATE_TOWNREP);
  // Both ships in repair outside a convoy, in town and at the island, get an event; the convoy's
  // ship gets none. The island ship's event falls due 2560 ticks after the current time.
  RestoreShipRepairEvents();
  EXPECT_EQ(repairEvents.size(), 2u);
  EXPECT_EQ(repairEvents.at(atIsland.GetHandle().GetValue()), GetWelt().GetGameTime() + 2560);
  EXPECT_EQ(repairEvents.count(convoy.GetShipHandle(0).GetValue()), 0u);
  // In a convoy the convoy tells.
  convoy.repairTicks = 77;
  EXPECT_EQ(convoy.GetShip(0)->GetRepairTicksLeft(), 77u);
}

TEST_F(Ships, CopiesForATakeOver) {
  const CHaendlerHandle owner = AddOwner();
  CTestConvoy& convoy = NewConvoy({TYP_GALEONE});
  convoy.SetTrader(owner);
  convoy.AddSailors(50);
  convoy.GetShip(0)->SetBattleShip(true);
  convoy.GetShip(0)->SetHull(1234);
  // Copies move the pool's records as it grows: one of 40 is taken from a grown pool.
  CSchiffHandle copy;
  // Forty copies of the same galleon exceed the first 32 slots, so some copies are made while the
  // pool grows; only the last handle is checked.
  for (int i = 0; i < 40; ++i) copy = CopyForTakeOver(convoy.GetShipHandle(0));
  const CSchiff& c = Ship(copy);
  EXPECT_EQ(c.GetCopyOf(), convoy.GetShipHandle(0));
  EXPECT_EQ(c.GetHull(), 1234);
  EXPECT_EQ(c.GetSailors(), 50);
  EXPECT_EQ(c.GetOwner(), owner);
  EXPECT_EQ(c.GetType(), TYP_GALEONE);
  EXPECT_EQ(c.GetPlace(), CSchiff::kNowhere);
  EXPECT_EQ(c.GetFlags(), CSchiff::kInUse);  // not a battle ship outside a convoy
  // An unset source handle gives no copy.
  EXPECT_EQ(CopyForTakeOver(CSchiffHandle()), CSchiffHandle());
}

TEST_F(Ships, RepairAfterALoadDetachesShipsOfGoneConvoys) {
  CTestConvoy& kept = NewConvoy({TYP_BRIGG});
  CTestConvoy& gone = NewConvoy({TYP_BRIGG});
  CTestConvoy& forgetful = NewConvoy({TYP_BARKE});
  const CSchiffHandle inKept = kept.GetShipHandle(0), inGone = gone.GetShipHandle(0), stray = forgetful.GetShipHandle(0);
  ForgetConvoy(gone.GetConvoyHandle());
  // A convoy read from a save that does not hold its ship any more.
  const std::vector<uint8_t> empty = MemStream::SaveTwoPass([&](MemStream& s) { NewConvoy().Save(s); });
  std::vector<uint8_t> image = empty;
  MemStream in(image.data(), image.size());
  // forgetful is loaded from an empty convoy's image, so the convoy drops stray without the ship
  // being told.
  forgetful.Load(in, 2000);
  ASSERT_FALSE(forgetful.HasShip(stray));

  // The repair keeps ships that their convoy still lists, and leaves ships of a forgotten or
  // forgetful convoy nowhere.
  RepairShipPoolAfterLoad();
  EXPECT_EQ(Ship(inKept).GetConvoy(), kept.GetConvoyHandle());
  EXPECT_EQ(Ship(inGone).GetPlace(), CSchiff::kNowhere);
  EXPECT_EQ(Ship(stray).GetPlace(), CSchiff::kNowhere);
}

TEST_F(Ships, PoolSavesLoadsAndSavesTheSameImage) {
  const CHaendlerHandle owner = AddOwner();
  CStadt& town = HarbourTown();
  CTestConvoy& convoy = NewConvoy({TYP_BRIGG, TYP_FREGATTE});
  convoy.SetTrader(owner);
  convoy.AddSailors(60);
  convoy.AddArms(NGoods::KANONEN, 20);
  convoy.GetShip(1)->SetBattleShip(true);
  // Five more ships of types 0 to 4 are made in town and one of them is deleted, so the image also
  // holds a freed slot next to a take-over copy.
  for (int i = 0; i < 5; ++i) CreateSchiff(town.GetHandle(), owner, static_cast<uint8_t>(i));
  DeleteSchiff(town.GetShips().begin() == town.GetShips().end() ? CSchiffHandle() : *town.GetShips().begin());
  CopyForTakeOver(convoy.GetShipHandle(0));
  ExpectSameImageAfterLoad([&](MemStream& s) { ships.Save(s); }, [&](MemStream& s) { ships.Load(s, 2000); });
  // The second ship's battle flag survives the reload.
  EXPECT_TRUE(convoy.GetShip(1)->IsBattleShip());
}

TEST_F(Ships, DamagedPoolImagesFailOnlyWithLoadErrors) {
  CStadt& town = HarbourTown();
  for (int i = 0; i < 12; ++i) CreateSchiff(town.GetHandle(), CHaendlerHandle(), static_cast<uint8_t>(i));
  DeleteSchiff(*town.GetShips().begin());
  const std::vector<uint8_t> valid = MemStream::SaveTwoPass([&](MemStream& s) { ships.Save(s); });
  CRandom random;
  // A fixed seed makes the 3000 damaged images the same on every run. Each image must either load
  // into a fresh pool or fail with a load error.
  random.Seed(1611);
  ExpectDamagedImagesLoadOrAreRefused(valid, 3000, random, [&](std::vector<uint8_t>& image) {
    CShipPool pool;
    MemStream in(image.data(), image.size());
    pool.Load(in, 2000);
  });
}

// A record of a type the tables do not have, or one that names another slot, is refused.
TEST_F(Ships, LoadRefusesUnknownTypesAndForeignHandles) {
  CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_BRIGG);
  CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_BARKE);
  const std::vector<uint8_t> valid = MemStream::SaveTwoPass([&](MemStream& s) { ships.Save(s); });
  // Slot 0's record follows the four header words and 32 slot words: flags, handle, type.
  const size_t first = 8 + 32 * 4;
  ASSERT_EQ(valid[first], CSchiff::kInUse);
  // Returns the line reported by CLoadExeption, or 0 when the image loads.
  const auto refusedAt = [](std::vector<uint8_t> image) {
    CShipPool pool;
    MemStream in(image.data(), image.size());
    try {
      pool.Load(in, 2000);
    } catch (const CLoadExeption& e) {
      return e.GetLine();
    }
    return 0;
  };
  // Types 18, 200 and 254 are all missing from the tables, and each is refused at kLineBadType.
  for (uint8_t type : {uint8_t{18}, uint8_t{200}, uint8_t{254}}) {
    std::vector<uint8_t> image = valid;
    image[first + 5] = type;
    EXPECT_EQ(refusedAt(image), CSchiff::kLineBadType) << int{type};
  }
  std::vector<uint8_t> foreign = valid;
  foreign[first + 1] = 1;  // its own handle names slot 1
  EXPECT_EQ(refusedAt(foreign), 97);
  std::vector<uint8_t> stale = valid;
  stale[first + 4] ^= 0x20;  // another serial
  EXPECT_EQ(refusedAt(stale), 97);
  // The untouched image loads without error.
  EXPECT_EQ(refusedAt(valid), 0);
}

}  // namespace
