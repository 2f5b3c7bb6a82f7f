// Where convoys come from and how they go: the set-ups for every situation, the navies'
// sizes and ship types, and the deletion with what it releases.

#include <gtest/gtest.h>

#include <vector>

#include "ConvoyFixture.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Welt.h"

namespace {

class ConvoyCreateTest : public ConvoyFixture {};

// Walks every one of the kMaxShips slots rather than GetShipCount(), so empty slots are skipped
// and ships after a gap are still counted.
int CountType(const CKonvoi& convoy, uint8_t type) {
  int n = 0;
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
    if (const CSchiff* ship = convoy.GetShip(i); ship && ship->GetType() == type) ++n;
  return n;
}

// A trader's ship in town becomes a CONVOY_AI_TRADER convoy. It leaves the town's ship list and
// joins the town's and the owner's convoy lists, and a new captain record points back at the
// convoy.
TEST_F(ConvoyCreateTest, ATradersShipInTownBecomesItsConvoy) {
  const CSchiffHandle ship = CreateSchiff(towns[0], trader, TYP_FLEUTE);
  const CConvoyHandle handle = CConvoyCreate::NewKonvoiFromShip(ship, CCaptainHandle());
  CKonvoi& convoy = Convoy(handle);
  EXPECT_EQ(convoy.GetType(), CONVOY_AI_TRADER);
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_TOWN);
  EXPECT_EQ(convoy.GetTraderStartByte(), 1);
  EXPECT_EQ(convoy.GetHarbourPhase(), 0);
  EXPECT_FALSE(convoy.IsOnChart());
  EXPECT_EQ(convoy.GetPos(), Town(0).GetPos());
  EXPECT_TRUE(Town(0).GetConvoys().Contains(handle));
  EXPECT_FALSE(Town(0).GetShips().Contains(ship));
  EXPECT_TRUE(trader.Get()->GetConvoys().Contains(handle));
  // The captain record is looked up by its handle's raw value, and its convoy field must name this
  // very convoy.
  EXPECT_EQ(world->captains.records.at(convoy.GetCaptainHandle().GetValue()).convoy, handle);

  // The player's, with a captain of his own; no convoy without a live owner or town.
  const CCaptainHandle captain = world->captains.CreateForConvoy(CConvoyHandle());
  // The captain is created for an empty convoy handle first and only attached when the player's
  // convoy is made from the brig.
  const CConvoyHandle mine = CConvoyCreate::NewKonvoiFromShip(CreateSchiff(towns[1], player, TYP_BRIGG), captain);
  EXPECT_EQ(Convoy(mine).GetType(), CONVOY_PLAYER);
  EXPECT_EQ(Convoy(mine).GetTraderStartByte(), 0);
  EXPECT_EQ(Convoy(mine).GetCaptainHandle(), captain);
  // A ship with an empty owner handle yields an empty convoy handle.
  EXPECT_EQ(CConvoyCreate::NewKonvoiFromShip(CreateSchiff(towns[1], CHaendlerHandle(), TYP_BRIGG), captain),
            CConvoyHandle());
  // The same holds for a ship with an empty town handle, even with a live owner.
  EXPECT_EQ(CConvoyCreate::NewKonvoiFromShip(CreateSchiff(CStadtHandle(), trader, TYP_BRIGG), captain),
            CConvoyHandle());
  // Creating a convoy at sea with an empty ship handle yields an empty handle as well.
  EXPECT_EQ(CConvoyCreate::NewKonvoiAtSea(Town(0).GetPos(), CSchiffHandle(), CONVOY_MISSION, 0), CConvoyHandle());
}

TEST_F(ConvoyCreateTest, AConvoyMadeOnLandMovesToTheNearestWater) {
  const CMapPos land(2050, 518);  // Florida, east of Tampa
  ASSERT_FALSE(NavData().IsSea(land));
  CKonvoi& convoy = world->AddSeaConvoy(CONVOY_MISSION, 2, land, {TYP_BRIGG});
  EXPECT_TRUE(NavData().IsSea(convoy.GetPos()));
  // Compared as a squared distance, so the convoy must lie within 200 map units of the land point
  // (200 * 200 = 40000).
  EXPECT_LT(convoy.GetPos().DistanceSq(land), 200 * 200);
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_ONSEA);
  EXPECT_TRUE(convoy.IsOnChart());
  EXPECT_EQ(convoy.GetType(), CONVOY_MISSION);
  EXPECT_EQ(convoy.GetNationByte(), 2);
}

TEST_F(ConvoyCreateTest, ConvoysOfEveryKindAtSea) {
  // 0x21 is read back at the end of this test as the pirate's target mask; the island is otherwise
  // arbitrary.
  world->islands.Add(CMapPos(2000, 1300)).hostility = 0x21;
  struct SCase {
    int32_t type;
    uint8_t nation, wantNation;
    int32_t wantType;
    uint8_t phase;
  };
  // Both pirate kinds get PIRATEN_NATION whatever nation is passed (9 here). Pirates and treasure
  // fleets start in harbour phase 3 and all other kinds in phase 0.
  for (const SCase& c : {SCase{CONVOY_PIRATE, 9, PIRATEN_NATION, CONVOY_PIRATE, 3},
                         SCase{CONVOY_ISLAND_PIRATE, 9, PIRATEN_NATION, CONVOY_ISLAND_PIRATE, 3},
                         SCase{CONVOY_MILITARY, 1, 1, CONVOY_MILITARY, 0},
                         SCase{CONVOY_TRANSPORT, 2, 2, CONVOY_TRANSPORT, 0},
                         SCase{CONVOY_TREASURE, 3, 3, CONVOY_TREASURE, 3},
                         SCase{CONVOY_MISSION, 0, 0, CONVOY_MISSION, 0},
                         SCase{CONVOY_BUCCANEER, 1, 1, CONVOY_BUCCANEER, 0}}) {
    SCOPED_TRACE(c.type);
    CKonvoi& convoy = world->AddSeaConvoy(c.type, c.nation, CMapPos(1900, 1200), {TYP_KORVETTE});
    EXPECT_EQ(convoy.GetType(), c.wantType);
    EXPECT_EQ(convoy.GetNationByte(), c.wantNation);
    EXPECT_EQ(convoy.GetHarbourPhase(), c.phase);
    EXPECT_TRUE(world->captains.Exists(convoy.GetCaptainHandle()));
  }
  // A pirate takes the nearest island and its hostility; a treasure fleet its treasure.
  CKonvoi& pirate = world->AddSeaConvoy(CONVOY_PIRATE, 4, CMapPos(1900, 1200), {TYP_BRIGG});
  EXPECT_EQ(pirate.GetTargetMask(), 0x21);
  // The island added at the top of this test is expected as the pirate's owner island.
  EXPECT_EQ(pirate.GetOwnerIsland(), world->islands.islands.begin()->second->self);
  CKonvoi& fleet = world->AddSeaConvoy(CONVOY_TREASURE, 3, CMapPos(1900, 1200), {TYP_GALEONE});
  // The treasure is a whole multiple of 2500 and at least 5 * 2500 = 12500.
  EXPECT_EQ(fleet.GetSpecialValue() % 2500, 0u);
  EXPECT_GE(fleet.GetSpecialValue(), 5u * 2500);
}

TEST_F(ConvoyCreateTest, ANavyGrowsWithThePlayersRank) {
  struct SCase {
    uint8_t nation;
    int rank;  // -1: no player
    int ships, big;
    uint8_t bigType;
  };
  // For nation 2, rank 0 gives two ships and rank 3 gives three; rank 5 (or 9) gives five, and
  // having no player gives two like rank 0.
  for (const SCase& c : {SCase{0, 5, 5, 2, TYP_LINIENSCHIFF}, SCase{1, 5, 5, 3, TYP_KARAVELLE},
                         SCase{3, 9, 5, 2, TYP_KRIEGSGALEONE}, SCase{2, 0, 2, 1, TYP_KARACKE},
                         SCase{2, 3, 3, 2, TYP_KARACKE}, SCase{0, -1, 2, 1, TYP_LINIENSCHIFF}}) {
    SCOPED_TRACE(testing::Message() << int(c.nation) << " at rank " << c.rank);
    // An empty player handle removes the player for this case, and the handle is restored below so
    // the next case has a player again.
    if (c.rank < 0)
      SetPlayerHandle(CHaendlerHandle());
    else
      player.Get()->SetRank(static_cast<uint32_t>(c.rank));
    // The town's raw value is passed in and comes back as the navy's trade destination.
    const CConvoyHandle handle = CConvoyCreate::NewKonvoiMilitary(c.nation, CMapPos(2200, 1500), towns[3].GetValue());
    CKonvoi& convoy = Convoy(handle);
    EXPECT_EQ(convoy.GetShipCount(), c.ships);
    EXPECT_EQ(CountType(convoy, c.bigType), c.big);
    EXPECT_TRUE(convoy.GetShip(0)->IsBattleShip());
    EXPECT_EQ(convoy.GetTradeDestTown(), towns[3]);
    // Complete unless a galleon, a Spanish table's ship but no warship, made up the numbers.
    EXPECT_EQ(CConvoyCreate::IsMilitaryConvoyComplete(handle), CountType(convoy, TYP_GALEONE) == 0);
    SetPlayerHandle(player);
  }
  // Nation 4 gets no navy, and once the nations no longer exist not even nation 0 does; an empty
  // town handle throws instead.
  EXPECT_EQ(CConvoyCreate::NewKonvoiMilitary(4, CMapPos(2200, 1500), 0), CConvoyHandle());
  world->nations.exist = false;
  EXPECT_EQ(CConvoyCreate::NewKonvoiMilitary(0, CMapPos(2200, 1500), 0), CConvoyHandle());
  EXPECT_THROW(CConvoyCreate::NewKonvoiMilitaryForTown(CStadtHandle()), CException);
}

TEST_F(ConvoyCreateTest, ANavyReformsToItsSize) {
  // At rank 5 the navy is five ships with two ships of the line, as in the table above.
  player.Get()->SetRank(5);
  const CConvoyHandle handle = CConvoyCreate::NewKonvoiMilitaryForTown(towns[0]);
  CKonvoi& convoy = Convoy(handle);
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_TOWN);  // admitted in its own nation's town
  EXPECT_EQ(convoy.GetShipCount(), 5);
  // A brig with no town or owner is added and the first warship deleted, so the count stays at
  // five but one ship is no warship.
  convoy.AddShip(CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_BRIGG));
  DeleteSchiff(convoy.GetShipHandle(0));
  EXPECT_FALSE(CConvoyCreate::IsMilitaryConvoyComplete(handle));  // four warships and a brig
  // The 40 cannons are loaded before the reform and must survive it unchanged.
  convoy.AddArms(NGoods::KANONEN, 40);
  // The reform replaces the brig so that two ships of the line are restored and the convoy counts
  // as complete again.
  CConvoyCreate::ReformMilitaryConvoy(handle);
  EXPECT_EQ(convoy.GetShipCount(), 5);
  EXPECT_EQ(CountType(convoy, TYP_LINIENSCHIFF), 2);
  EXPECT_EQ(CountType(convoy, TYP_BRIGG), 0);
  EXPECT_EQ(convoy.GetArmsAmount(NGoods::KANONEN), 40);
  EXPECT_TRUE(convoy.HasBattleShip());
  EXPECT_TRUE(CConvoyCreate::IsMilitaryConvoyComplete(handle));
}

TEST_F(ConvoyCreateTest, DeletingReleasesEverythingOnceAndTellsWhoListens) {
  CKonvoi& convoy = world->AddTraderConvoy(trader, towns[0], {TYP_BRIGG, TYP_FLEUTE});
  const CConvoyHandle handle = convoy.GetHandle();
  const CSchiffHandle ship = convoy.GetShipHandle(1);
  const CCaptainHandle captain = convoy.GetCaptainHandle();
  convoy.AccessTradeOrder().SetTown(towns[1]);
  convoy.SetTradeDestTown(towns[2]);
  ASSERT_TRUE(convoy.StarteFahrtZu(towns[2]));
  EXPECT_TRUE(Town(2).GetIncomingConvoys().Contains(handle));
  std::vector<CConvoyHandle> removed;
  // The connection is cut right after the deletions, so the lambda holding a reference to the
  // local vector cannot run after the test ends.
  sigc::connection link = GetConvoyRemovedSignal().connect([&](CConvoyHandle h) { removed.push_back(h); });
  // Cleared so that only the events raised by the deletion are counted.
  world->missions.events.clear();
  // The second call on the already deleted handle must change nothing: one signal, one "destroy"
  // event.
  for (int i = 0; i < 2; ++i) CConvoyCreate::DeleteKonvoi(handle);
  link.disconnect();
  EXPECT_EQ(removed, std::vector<CConvoyHandle>{handle});
  ASSERT_EQ(world->missions.events.size(), 1u);
  EXPECT_EQ(world->missions.events[0].name, "destroy");
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_EQ(ship.Get(), nullptr);
  EXPECT_FALSE(world->captains.Exists(captain));
  EXPECT_FALSE(trader.Get()->GetConvoys().Contains(handle));
  EXPECT_FALSE(Town(2).GetIncomingConvoys().Contains(handle));
  EXPECT_FALSE(Town(0).GetConvoys().Contains(handle));
  // The deleted convoy was the only one in this test, so none may remain.
  EXPECT_EQ(world->CountConvoys(), 0u);
}

TEST_F(ConvoyCreateTest, ACopyCarriesCopiesOfTheShipsGoodsAndArms) {
  CKonvoi& convoy = world->AddTraderConvoy(trader, towns[0], {TYP_BRIGG, TYP_FLEUTE});
  convoy.AddGoods(NGoods::RUM, 30);
  convoy.AddArms(NGoods::KANONEN, 4);
  convoy.AddArms(NGoods::MUSKETEN, 12);
  // The copy is a CONVOY_TEMPORARY convoy whose ships refer back to the originals through
  // GetCopyOf, carrying the same goods and arms.
  const CConvoyHandle copy = CConvoyCreate::CopyKonvoi(convoy.GetHandle());
  CKonvoi& c = Convoy(copy);
  EXPECT_EQ(c.GetType(), CONVOY_TEMPORARY);
  EXPECT_EQ(c.GetShipCount(), 2);
  EXPECT_EQ(c.GetShip(0)->GetCopyOf(), convoy.GetShipHandle(0));
  EXPECT_EQ(c.GetGoods(NGoods::RUM), 30);
  EXPECT_EQ(c.GetArmsAmount(NGoods::KANONEN), 4);
  EXPECT_EQ(c.GetArmsAmount(NGoods::MUSKETEN), 12);
  EXPECT_EQ(convoy.GetShipCount(), 2);  // the original keeps its own
  // Copying an empty handle returns an empty handle instead of failing.
  EXPECT_EQ(CConvoyCreate::CopyKonvoi(CConvoyHandle()), CConvoyHandle());
}

}  // namespace
