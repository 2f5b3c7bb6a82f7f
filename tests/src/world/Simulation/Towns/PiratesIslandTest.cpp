// The pirates' islands on a world of real convoys and ships: creation at the nests, names,
// activity and discovery, growth, buildings, ships, raids, loot, destruction and the save
// record.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "Simulation/ConvoyCreate.h"
#include "Simulation/Events/EventPiratesIsland.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Globals.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Random.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/HouseMap.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/PiratesIslands.h"
#include "Simulation/Towns/TownSignals.h"
#include "Synchronisation/Synchronisation.h"
#include "Simulation/Towns/TownNames.h"
#include "support/BuildTree.h"
#include "support/ConvoyWorld.h"
#include "support/IslandsScope.h"
#include "support/PlanPicture.h"

namespace {
using NBuildings::kCannonTower;

// The fixture joins gtest with CConvoyWorld, so each test has convoys, ships and a world clock;
// m_Islands is a CIslandsScope member.
class PiratesIslandTest : public ::testing::Test, public CConvoyWorld {
 protected:
  // Both nest tables get eight entries with matching indices. Table A is at (200 + 400·i, 1000)
  // with kind i, and table B is offset by (10, 10) with kind 0, so nest 3 lies at (1400, 1000).
  // The clock starts at 100 × 256, and the tests step it by 256 per day.
  PiratesIslandTest() {
    // Eight nests along the chart, one of each kind, 400 map units apart.
    for (uint16_t i = 0; i < 8; ++i) {
      NestTableA().Add(CMapPos(static_cast<int16_t>(200 + 400 * i), 1000), static_cast<uint8_t>(i));
      NestTableB().Add(CMapPos(static_cast<int16_t>(210 + 400 * i), 1010), 0);
    }
    GetWelt().SetTime(100 * 256);
  }

  CIslandsScope m_Islands;

  // An ordinary island at a nest (without the table's choice).
  CPiratesIsland& MakeIsland(uint16_t nest) {
    // Bypasses ChooseNest so the test picks the nest; a nest already in use moves the island, as
    // the setup test shows.
    const CIslandHandle handle = CIslandHandle::GetTable()->Insert();
    handle.Get()->Setup(CStadtHandle(), nest, 255);
    return *handle.Get();
  }
  // A ship of a type lying ready at the island.
  CSchiffHandle LayShip(CPiratesIsland& island, uint8_t type) {
    // Created without town or trader, then laid at the island so it counts among the island's
    // lying ships.
    const CSchiffHandle ship = CreateSchiff(CStadtHandle(), CHaendlerHandle(), type);
    ship.Get()->LieAtIsland(island.GetHandle());
    return ship;
  }
  // A convoy of the island at sea with ships of the types.
  CKonvoi& IslandConvoy(CPiratesIsland& island, std::initializer_list<uint8_t> types, CMapPos pos) {
    // SetPirateIsland links the convoy to the island, so the island's convoy list and its count,
    // trimming and destruction see it.
    CKonvoi& convoy = AddSeaConvoy(CONVOY_PIRATE, 4, pos, types);
    convoy.SetPirateIsland(island.GetHandle());
    return convoy;
  }
  // Counts the entries of one kind in the global message system, to check how many news items an
  // action raised.
  static int CountMessages(int32_t kind) {
    int n = 0;
    for (size_t i = 0; i < GetMessageSystem().GetCount(); ++i) n += GetMessageSystem().GetAt(i).kind == kind;
    return n;
  }
  // Counts the chronicle letters of a type; a handle that GetElement cannot resolve counts as
  // nothing.
  static int CountChronicle(int32_t type) {
    int n = 0;
    for (CLetterHandle h : GetLetterHandler().GetChronicle()) {
      const CLetterBase* entry = GetLetterHandler().GetElement(h);
      n += entry && entry->GetType() == type;
    }
    return n;
  }
  // Saves twice: first into an unbacked MemStream to learn the size from its offset, then into a
  // buffer of exactly that size.
  static std::vector<uint8_t> SaveTable() {
    MemStream measure;
    GetWelt().Islands().Save(measure);
    std::vector<uint8_t> bytes(measure.GetOffset());
    MemStream stream(bytes.data(), bytes.size());
    GetWelt().Islands().Save(stream);
    return bytes;
  }
  // Clears the table first, so the loaded records replace the live ones instead of adding to them.
  static void LoadTable(std::vector<uint8_t> bytes) {
    GetWelt().Islands().Clear();
    MemStream stream(bytes.data(), bytes.size());
    GetWelt().Islands().Load(stream, 2000);
  }
};

// The island at nest 0 turns active at 171 and the one at nest 3 at 177, so the threshold differs
// between nests. Clearing the pirates global deactivates them. A flagged island at strength 0 is
// inactive while pirates are off and active once they are on again.
TEST_F(PiratesIslandTest, ActiveAboveItsThresholdOnlyWithPiratesOn) {
  std::vector<CPiratesIsland*> islands;
  for (uint16_t i = 0; i < 4; ++i) islands.push_back(&MakeIsland(i));
  struct {
    size_t index;
    uint32_t strength;
    bool active;
  } const cases[] = {{0, 0, false}, {0, 170, false}, {0, 171, true}, {3, 176, false}, {3, 177, true}};
  for (const auto& c : cases) {
    islands[c.index]->SetStrength(c.strength);
    EXPECT_EQ(islands[c.index]->IsActive(), c.active) << c.index << " " << c.strength;
  }
  GetGlobals().Set(CGlobals::kPirates, false);
  EXPECT_FALSE(islands[3]->IsActive());
  islands[1]->MakeFlagged(0, 1, 50);
  EXPECT_FALSE(islands[1]->IsActive());
  GetGlobals().Set(CGlobals::kPirates, true);
  EXPECT_TRUE(islands[1]->IsActive());
}

// PickIslandName hands out each of the 30 indices once and marks them in a 30-bit mask
// (0x3FFFFFFF). The 31st pick starts the mask again with only the new bit set.
TEST_F(PiratesIslandTest, NamesRepeatOnlyAfterAllThirty) {
  std::set<uint8_t> names;
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(names.insert(PickIslandName()).second);
  EXPECT_EQ(*names.rbegin(), 29);
  EXPECT_EQ(GetPirateNameBits(), 0x3FFFFFFFu);
  const uint8_t next = PickIslandName();
  EXPECT_LT(next, 30);
  EXPECT_EQ(GetPirateNameBits(), 1u << next);
}

// On an empty table EnsurePiratesIslandCount(4) makes two islands. With one ordinary and one
// flagged island it adds only one, so the flagged one does not count toward the target.
TEST_F(PiratesIslandTest, CreationKeepsTheCountForTheRankAndSkipsFlagged) {
  ::EnsurePiratesIslandCount(4);
  size_t count = 0;
  GetWelt().Islands().WalkTakingNextFirst([&](CIslandHandle) { ++count; });
  EXPECT_EQ(count, 2u);
  GetWelt().Islands().Clear();
  MakeIsland(0);
  MakeIsland(1).MakeFlagged(0, 0, 10);
  ::EnsurePiratesIslandCount(4);
  count = 0;
  GetWelt().Islands().WalkTakingNextFirst([&](CIslandHandle) { ++count; });
  EXPECT_EQ(count, 3u);
  // Five ordinary islands are the most.
  ::EnsurePiratesIslandCount(16);
  // At the cap of five ordinary islands CreatePiratesIsland returns an empty handle.
  EXPECT_EQ(CreatePiratesIsland(), CIslandHandle());
  // Each nest holds one island; its entries are taken in both tables.
  GetWelt().Islands().WalkTakingNextFirst([&](CIslandHandle h) {
    EXPECT_EQ(NestTableA().GetUse(h.Get()->GetNestIndex()), 1);
    EXPECT_EQ(NestTableB().GetUse(h.Get()->GetNestIndex()), 1);
    EXPECT_NE(CEventPiratesIsland::Create(h), CEventHandle());
  });
}

TEST_F(PiratesIslandTest, SetupTakesTheNestAndPicksThePlotBySide) {
  CPiratesIsland& first = MakeIsland(0);
  EXPECT_EQ(first.GetPos(), CMapPos(200, 1000));
  EXPECT_EQ(first.GetNestPos(), CMapPos(210, 1010));
  EXPECT_FALSE(first.IsActive());
  // Kind 6 (west) chooses the west plots: P + 12 .. P + 15.
  CPiratesIsland& west = MakeIsland(6);
  EXPECT_EQ(west.GetNestKind(), 6);
  EXPECT_GE(west.GetPlotNumber(), TownNumberListLength() + 12);
  EXPECT_LE(west.GetPlotNumber(), TownNumberListLength() + 15);
  // A nest already taken moves a new island to the highest free one.
  CPiratesIsland& moved = MakeIsland(0);
  // Nest 0 is in use by first, so the island goes to nest 7, the highest free one.
  EXPECT_EQ(moved.GetNestIndex(), 7);
}

// After the tables are replaced by four nests at x = 100..400 and an island sits at nest 0,
// ChooseNest picks nest 3, the farthest from it.
TEST_F(PiratesIslandTest, ChooseNestTakesTheFarthest) {
  SeaMarkerPosTables_Clear();
  // Four nests within the distance cap, kinds 0..3.
  for (uint16_t i = 0; i < 4; ++i) {
    NestTableA().Add(CMapPos(static_cast<int16_t>(100 + 100 * i), 500), static_cast<uint8_t>(i));
    NestTableB().Add(CMapPos(static_cast<int16_t>(100 + 100 * i), 510), 0);
  }
  MakeIsland(0);
  uint32_t count[8] = {};
  EXPECT_EQ(ChooseNest(count), 3);
  // The count of islands of a nest's kind adds to its score.
  MakeIsland(2);
  count[1] = 300;
  // With islands at nests 0 and 2, a count of 300 for kind 1 tips the choice to nest 1, whose kind
  // is 1.
  EXPECT_EQ(ChooseNest(count), 1);
}

// Raising the rank to 4 creates two islands through the rank change. While the cap is not reached,
// FindNearestPiratesIsland creates and returns a new island rather than one of those two.
TEST_F(PiratesIslandTest, NearestIslandIsNewWhileThePlayerRankAllowsMore) {
  CHaendler& player = AddPlayer();
  player.SetRank(4);  // the rank rise makes two islands
  std::vector<CIslandHandle> before;
  GetWelt().Islands().WalkTakingNextFirst([&](CIslandHandle h) { before.push_back(h); });
  ASSERT_EQ(before.size(), 2u);
  const CIslandHandle found = FindNearestPiratesIsland(before[0].Get()->GetPos());
  EXPECT_TRUE(std::find(before.begin(), before.end(), found) == before.end());
  EXPECT_TRUE(found.Get());
  // With five ordinary islands the nearest one is given.
  ::EnsurePiratesIslandCount(16);
  const CIslandHandle again = FindNearestPiratesIsland(before[1].Get()->GetPos());
  // Once the cap is reached it returns the existing island at the given position.
  EXPECT_EQ(again, before[1]);
}

// An island of strength 500 becomes known after 191 days active but not after 190. One above 1000
// is known at once, and EnableAutoDiscovery(false) keeps even strength 5000 hidden. Discovery
// fires the signal and one message.
TEST_F(PiratesIslandTest, DiscoveryWaitsByStrength) {
  std::vector<CIslandHandle> known;
  sigc::connection connection = GetIslandDiscoveredSignal().connect([&](CIslandHandle h) { known.push_back(h); });
  CPiratesIsland& island = MakeIsland(0);
  island.SetStrength(500);
  island.SetActiveSince(GetWelt().GetGameTime());
  GetWelt().SetTime(island.GetActiveSince() + 190 * 256);
  island.CheckBecomesKnown();
  EXPECT_FALSE(island.IsKnown());
  GetWelt().SetTime(island.GetActiveSince() + 191 * 256);
  island.CheckBecomesKnown();
  EXPECT_TRUE(island.IsKnown());
  EXPECT_EQ(known, std::vector<CIslandHandle>{island.GetHandle()});
  EXPECT_EQ(CountMessages(MessageSystem::kPirateIslandKnown), 1);

  CPiratesIsland& strong = MakeIsland(1);
  strong.SetStrength(1001);
  strong.SetActiveSince(GetWelt().GetGameTime());
  strong.CheckBecomesKnown();
  EXPECT_TRUE(strong.IsKnown());
  // Automatic discovery off: never.
  CPiratesIsland& hidden = MakeIsland(2);
  hidden.SetStrength(5000);
  hidden.EnableAutoDiscovery(false);
  hidden.CheckBecomesKnown();
  EXPECT_FALSE(hidden.IsKnown());
  // Disconnected before known goes out of scope, because the lambda holds a reference to it.
  connection.disconnect();
}

// Strength 250 from zero yields one tower, five ships lying in the harbour and size 500. It also
// activates the island with one news item and one chronicle entry and sets the active-since time
// to now.
TEST_F(PiratesIslandTest, GrowthTurnsStrengthIntoTowersShipsAndSize) {
  CPiratesIsland& island = MakeIsland(0);
  island.AddStrength(250);
  EXPECT_EQ(island.GetTowers(), 1);
  EXPECT_EQ(island.CountTowers(), 1);
  EXPECT_EQ(island.GetShipCount(), 5);
  EXPECT_EQ(island.CHarbour::GetShips().GetCount(), 5u);
  EXPECT_EQ(island.GetSize(), 500u);
  EXPECT_EQ(island.GetStrength(), 250u);
  EXPECT_TRUE(island.IsActive());
  EXPECT_EQ(CountMessages(MessageSystem::kPirateIslandNew), 1);
  EXPECT_EQ(CountChronicle(NLetterType::kChroniclePirateIslandNew), 1);
  EXPECT_EQ(island.GetActiveSince(), GetWelt().GetGameTime());

  // The delay strength swallows gains first.
  CPiratesIsland& delayed = MakeIsland(1);
  delayed.SetDelayStrength(100);
  // The gain of 30 is swallowed by the delay of 100, leaving 70 and no strength. The next 80 pays
  // off those 70 and adds the remaining 10.
  delayed.AddStrength(30);
  EXPECT_EQ(delayed.GetStrength(), 0u);
  EXPECT_EQ(delayed.GetShipCount(), 0);
  EXPECT_EQ(delayed.GetDelayStrength(), 70);
  delayed.AddStrength(80);
  EXPECT_EQ(delayed.GetStrength(), 10u);
  EXPECT_EQ(delayed.GetDelayStrength(), 0);

  // Never more than 30 ships or 10 towers.
  for (int i = 0; i < 20; ++i) island.AddStrength(2000);
  EXPECT_EQ(island.GetShipCount(), 30);
  EXPECT_LE(island.CHarbour::GetShips().GetCount(), 30u);
  EXPECT_EQ(island.CountTowers(), 10);
}

// Growth news needs two new ships and at least thirty days since the last news. From 300, a gain
// of 50 adds a first ship without news and 100 adds two more with news. A gain after 29 more days
// is silent, and one after 31 days brings the second news.
TEST_F(PiratesIslandTest, GrowthNewsAtMostOnceInThirtyDaysWithTwoShips) {
  CPiratesIsland& island = MakeIsland(0);
  island.SetStrength(300);
  GetWelt().SetTime(GetWelt().GetGameTime() + 31 * 256);
  island.AddStrength(50);  // the first ship: no news yet
  EXPECT_EQ(CountMessages(MessageSystem::kPirateIslandGrowth), 0);
  island.AddStrength(100);  // two more: one news
  EXPECT_EQ(CountMessages(MessageSystem::kPirateIslandGrowth), 1);
  EXPECT_EQ(CountChronicle(NLetterType::kChroniclePirateIslandGrowth), 1);
  GetWelt().SetTime(GetWelt().GetGameTime() + 29 * 256);
  island.AddStrength(50);
  EXPECT_EQ(CountMessages(MessageSystem::kPirateIslandGrowth), 1);
  GetWelt().SetTime(GetWelt().GetGameTime() + 2 * 256);
  island.AddStrength(50);
  EXPECT_EQ(CountMessages(MessageSystem::kPirateIslandGrowth), 2);
}

// Loot becomes strength at one per ten, and the remainder is kept. 25 gives 2 and leaves 5; the
// next 25 makes 30, adding 3 for a strength of 5 and a remainder of 0.
TEST_F(PiratesIslandTest, LootFeedsStrengthAndTheFlaggedShare) {
  CPiratesIsland& island = MakeIsland(0);
  island.TakeLoot(25);
  EXPECT_EQ(island.GetStrength(), 2u);
  EXPECT_EQ(island.GetLootRemainder(), 5);
  island.TakeLoot(25);
  EXPECT_EQ(island.GetStrength(), 5u);
  EXPECT_EQ(island.GetLootRemainder(), 0);
  EXPECT_EQ(island.GetLootTotal(), 50u);

  CPiratesIsland& flagged = MakeIsland(1);
  // On this flagged island a loot of 7 raises the owed booty to 3500 and adds no strength.
  flagged.MakeFlagged(2, 3, 50);
  flagged.TakeLoot(7);
  EXPECT_EQ(flagged.GetBootyOwed(), 3500u);
  EXPECT_EQ(flagged.GetStrength(), 0u);
  // The share is figured in 64 bits and the owed sum stops at the top.
  flagged.TakeLoot(0xFFFFFFF0u);
  EXPECT_EQ(flagged.GetBootyOwed(), 0xFFFFFFFFu);
  CHaendler& player = AddPlayer(0);
  // With a player present, PayOutBooty moves the whole owed sum to paid and credits the player's
  // account.
  flagged.PayOutBooty();
  EXPECT_EQ(flagged.GetBootyOwed(), 0u);
  EXPECT_EQ(flagged.GetBootyPaid(), 0xFFFFFFFFu);
  EXPECT_GT(player.GetAccount().GetMoney(), 0);
}

// Needs the real chart so the convoy can sail for its island. The flagged island takes the free
// nest near the convoy, has share 100, and turns the convoy into an island-pirate convoy at full
// crew with name indices 11 and 4.
TEST_F(PiratesIslandTest, AConvoyTurnedPirateGetsAFlaggedIslandNearIt) {
  const CRealChart chart;  // the convoy sails for its island
  ASSERT_TRUE(chart.loaded);
  CHaendler& player = AddPlayer();
  CStadt& town = AddTownAt(0, CMapPos(2000, 2000));
  CKonvoi& convoy = AddSeaConvoy(CONVOY_AI_TRADER, 0, CMapPos(1000, 1100), {TYP_BRIGG, TYP_BARKE});
  convoy.SetTrader(player.GetHandle());
  const CIslandHandle handle = CreateFlaggedIsland(convoy.GetHandle(), town.GetHandle(), 0xFF, 150, 4, 11);
  const CPiratesIsland* island = handle.Get();
  ASSERT_NE(island, nullptr);
  // The nest within 200 of the convoy: entry 2 at (1000, 1000).
  EXPECT_EQ(island->GetNestIndex(), 2);
  EXPECT_TRUE(island->IsFlagged());
  EXPECT_EQ(island->GetSharePercent(), 100);
  EXPECT_EQ(island->GetMarks() & CPiratesIsland::kCreationMask, 0x3F);
  EXPECT_EQ(island->GetNameIndex(), 11);
  EXPECT_EQ(island->GetFirstNameIndex(), 4);
  EXPECT_EQ(convoy.GetType(), CONVOY_ISLAND_PIRATE);
  EXPECT_TRUE(island->GetIslandConvoys().Contains(convoy.GetHandle()));
  EXPECT_EQ(convoy.GetCrew(), convoy.GetMaxCrew());
  // No convoy, no island; no free nest near, none either.
  EXPECT_EQ(CreateFlaggedIsland(CConvoyHandle(), town.GetHandle(), 0, 10, 0, 0), CIslandHandle());
  // Bounties: points gathered, credited by the player's reward factor.
  CPiratesIsland& other = MakeIsland(5);
  // Points gathered without crediting add up. The crediting call pays all 5 at (reward factor × 30
  // + 100) each and clears them.
  other.AddBountyPoints(3, false);
  EXPECT_EQ(other.GetBountyPoints(), 3);
  other.AddBountyPoints(2, true);
  EXPECT_EQ(other.GetBountyPoints(), 0);
  EXPECT_EQ(player.GetAccount().GetBounty(other.GetNameIndex()), (player.GetRewardFactor(0) * 30 + 100) * 5);
  other.SetStrength(100);
  // The reward's integer part lies in the high 32 bits of the raw value: 100 × 500 × (reward
  // factor / 2 + 5) at strength 100.
  EXPECT_EQ(other.GetDestructionReward().GetRaw() >> 32, 100 * 500 * (player.GetRewardFactor(0) / 2 + 5));
}

// Islands at successive nests with strength 1000 get ready ships in a fixed type order. Seven
// ready send six, three send three, two send none, and one ship under repair stops the raid. Each
// raid counts one ship fewer than it sends as battle ships.
TEST_F(PiratesIslandTest, RaidsSendTheBestShipsByGunsAndTheLargestByCargo) {
  const auto& types = ShipTypes();
  struct {
    int ready, repairing;
    int sent;
  } const cases[] = {{3, 0, 3}, {3, 1, 0}, {7, 0, 6}, {2, 0, 0}};
  uint16_t nest = 0;
  for (const auto& c : cases) {
    CPiratesIsland& island = MakeIsland(nest++);
    island.SetStrength(1000);
    const uint8_t order[] = {TYP_FREGATTE, TYP_PINASSE, TYP_KARACKE, TYP_BRIGG, TYP_SCHALUPPE, TYP_KORVETTE, TYP_BARKE};
    for (int i = 0; i < c.ready; ++i) LayShip(island, order[i]);
    for (int i = 0; i < c.repairing; ++i) LayShip(island, TYP_BARKE).Get()->SetState(SHIPSTATE_ISLANDREP);
    island.LaunchRaid();
    const size_t convoys = island.GetIslandConvoys().GetCount();
    if (c.sent == 0) {
      EXPECT_EQ(convoys, 0u) << c.ready;
      continue;
    }
    ASSERT_EQ(convoys, 1u) << c.ready;
    const CKonvoi& raid = *island.GetIslandConvoys().begin()->Get();
    EXPECT_EQ(raid.GetShipCount(), c.sent) << c.ready;
    EXPECT_EQ(raid.CountBattleShips(), c.sent - 1) << c.ready;
    if (c.ready == 3) {
      // Frigate and carrack fight (most guns); the pinnace is the only one left as cargo.
      std::multiset<uint8_t> kinds;
      for (uint32_t i = 0; i < 3; ++i) kinds.insert(raid.GetShip(i)->GetType());
      EXPECT_EQ(kinds, (std::multiset<uint8_t>{TYP_FREGATTE, TYP_PINASSE, TYP_KARACKE}));
      EXPECT_GE(types.guns[TYP_KARACKE], types.guns[TYP_PINASSE]);
    }
    EXPECT_GT(raid.GetArmsAmount(NGoods::KANONEN), 0);
    // Each raid carries cannons and ten solid shot per cannon.
    EXPECT_EQ(raid.GetArmsAmount(NGoods::MASSIVKUGELN), 10 * raid.GetArmsAmount(NGoods::KANONEN));
  }
}

TEST_F(PiratesIslandTest, DwellingsFollowTheSizeOnTheHouseMap) {
  CPiratesIsland& island = MakeIsland(0);
  // Three towers and size 2000 give 16 dwellings on the house map. The shipyard goes on site
  // record 2 and each built tower on the tower site of its number.
  island.SetCannonTowers(3);
  EXPECT_EQ(island.CountTowers(), 3);
  island.SetSize(2000);
  CHouseMap* map = island.AccessBauplatz();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(island.GetDwellings(), 16);
  const CHouse* yard = island.GetHouses().Get(island.GetHouses().FindFirst(NBuildings::kShipyard));
  ASSERT_NE(yard, nullptr);
  EXPECT_EQ(yard->GetRow(), map->GetSiteRecord(2).row);
  EXPECT_EQ(yard->GetColumn(), map->GetSiteRecord(2).column);
  // The towers stand on their sites and are built.
  island.GetHouses().ForEach([&](const CHouse& house) {
    if (house.GetType() != kCannonTower) return;
    EXPECT_TRUE(house.IsBuilt());
    EXPECT_EQ(house.GetRow(), map->GetTowerSite(house.GetNumber()).row);
  });
  // After size 300 and UpdateDwellings, two dwellings remain as residential houses, and cutting
  // the towers to 1 updates both tower counts.
  island.SetSize(300);
  island.UpdateDwellings();
  EXPECT_EQ(island.GetDwellings(), 2);
  size_t residential = 0;
  island.GetHouses().ForEach([&](const CHouse& h) { residential += NBuildings::IsResidential(h.GetType()); });
  EXPECT_EQ(residential, 2u);
  island.SetCannonTowers(1);
  EXPECT_EQ(island.CountTowers(), 1);
  EXPECT_EQ(island.GetTowers(), 1);
}

TEST_F(PiratesIslandTest, TrimShipsKeepsItsFloors) {
  CPiratesIsland& island = MakeIsland(0);
  // 36 lying ships: 20 pirate barks (floor 30) and 16 frigates (floor 10).
  for (int i = 0; i < 20; ++i) LayShip(island, TYP_PIRATENBARKE);
  for (int i = 0; i < 16; ++i) LayShip(island, TYP_FREGATTE);
  // Six frigates go, leaving their floor of 10, while all 20 barks stay under their floor of 30,
  // for 30 in all.
  island.TrimShips();
  int barks = 0, frigates = 0;
  for (CSchiffHandle h : island.CHarbour::GetShips()) (h.Get()->GetType() == TYP_FREGATTE ? frigates : barks)++;
  EXPECT_EQ(barks + frigates, 30);
  EXPECT_EQ(frigates, 10);
  // Ships in convoys are never deleted: with 30 at sea every lying one goes.
  CPiratesIsland& full = MakeIsland(1);
  for (int i = 0; i < 3; ++i)
    IslandConvoy(full, {TYP_BRIGG, TYP_BRIGG, TYP_BRIGG, TYP_BRIGG, TYP_BRIGG, TYP_BRIGG, TYP_BRIGG, TYP_BRIGG, TYP_BRIGG, TYP_BRIGG},
                 CMapPos(500, 500));
  LayShip(full, TYP_BRIGG);
  full.TrimShips();
  EXPECT_EQ(full.CHarbour::GetShips().GetCount(), 0u);
  // RecountShips finds the 30 ships in the island's three convoys even though none lie in its
  // harbour.
  full.RecountShips();
  EXPECT_EQ(full.GetShipCount(), 30);
}

// Destroying the island passes its strength to the nearest remaining island, nest 1 at (600,
// 1000), measured from the first convoy. It also deletes both convoys, frees nest 0 in both tables
// and fires the destroyed signal once.
TEST_F(PiratesIslandTest, DestroyPassesStrengthToTheNearestAndDeletesTheIsland) {
  CPiratesIsland& island = MakeIsland(0);
  CPiratesIsland& near = MakeIsland(1);
  MakeIsland(7);
  IslandConvoy(island, {TYP_BRIGG, TYP_BRIGG, TYP_BRIGG}, CMapPos(610, 1000));
  IslandConvoy(island, {TYP_BRIGG, TYP_BRIGG, TYP_BRIGG, TYP_BRIGG}, CMapPos(3000, 1000));
  LayShip(island, TYP_BARKE);
  std::vector<CIslandHandle> destroyed;
  sigc::connection connection = GetIslandDestroyedSignal().connect([&](CIslandHandle h) { destroyed.push_back(h); });
  const CIslandHandle handle = island.GetHandle();
  const size_t convoysBefore = CountConvoys();
  island.Destroy();
  EXPECT_FALSE(handle.Get());
  EXPECT_EQ(destroyed, std::vector<CIslandHandle>{handle});
  // Both from the first convoy's position: the near island takes 150 and 200.
  EXPECT_EQ(near.GetStrength(), 350u);
  EXPECT_EQ(CountConvoys(), convoysBefore - 2);
  EXPECT_EQ(NestTableA().GetUse(0), 0);
  EXPECT_EQ(NestTableB().GetUse(0), 0);
  connection.disconnect();

  // A flagged island without ships goes in its daily count, and its event ends.
  CPiratesIsland& flagged = MakeIsland(2);
  flagged.MakeFlagged(0, 0, 10);
  const CIslandHandle flaggedHandle = flagged.GetHandle();
  // A flagged island with no ships makes DailyStep return false and is deleted.
  EXPECT_FALSE(flagged.DailyStep());
  EXPECT_FALSE(flaggedHandle.Get());
}

TEST_F(PiratesIslandTest, AFullIslandOnItsPlotAsThePlanPicture) {
  // The plot data is read from the source data folder while disc search is on, and the archive
  // manager is reset again once the house map is built.
  NPlexa::g_pArchiveMgr->Reset();
  NPlexa::g_pArchiveMgr->SetDiscFolder(SourcePath("data"));
  NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
  CPiratesIsland& island = MakeIsland(6);
  island.SetPlotNumber(NTownNames::kTownCount + 12);  // "W_Piratenhorst"
  island.SetCannonTowers(10);
  island.SetSize(2000);
  const CHouseMap* map = island.AccessBauplatz();
  NPlexa::g_pArchiveMgr->Reset();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(island.CountTowers(), 10);
  EXPECT_EQ(island.GetDwellings(), 16);
  std::set<uint8_t> sites;
  island.GetHouses().ForEach([&](const CHouse& house) {
    if (house.GetType() == kCannonTower) sites.insert(house.GetNumber());
  });
  EXPECT_EQ(sites.size(), 10u);
  EXPECT_NE(island.GetHouses().Get(island.GetHouses().FindFirst(NBuildings::kTavern)), nullptr);

  // The plan is drawn from the map and houses and saved under the binary path. The first tower
  // site must show the tower's colour, and more than a tenth of the pixels must be water.
  const planpicture::CPicture picture = planpicture::DrawPlan(*map, island.GetHouses());
  ASSERT_TRUE(picture.Save(BinaryPath("pirates-island-plan.png")));
  const SMapPos tower = map->GetTowerSite(0);
  EXPECT_EQ(picture.At(tower.row, tower.column), planpicture::BuildingColour(*island.GetHouses().Get(
                                                     island.GetHouses().FindFirst(kCannonTower))));
  size_t water = 0;
  for (uint32_t p : picture.Pixels()) water += p == planpicture::GroundColour(CHouseMap::kWater);
  EXPECT_GT(water, picture.Pixels().size() / 10);
}

// ---------------------------------------------------------------------------------------
// The save record

// The island's count follows its convoys at once, not at its next growth: a raid that sets out
// or is lost at sea changes it, an island saved in between loads back as it was, and it grows
// from the ships it has.
TEST_F(PiratesIslandTest, ShipsCountAsTheyComeAndGoSoASavedIslandLoadsBackAsItWas) {
  // Strength 150 gives five ships here: three lying and two in the raid convoy. Deleting the raid
  // drops the count to 3 at once, and a further 50 adds the fourth.
  CPiratesIsland& island = MakeIsland(0);
  island.AddStrength(150);
  const CConvoyHandle raid = IslandConvoy(island, {TYP_BRIGG, TYP_BARKE}, CMapPos(900, 900)).GetHandle();
  EXPECT_EQ(island.GetShipCount(), 5);
  const std::vector<uint8_t> first = SaveTable();
  LoadTable(first);
  // Run before re-saving so the loaded islands are checked as after a real load.
  CheckPiratesIslandsAfterLoad();
  EXPECT_TRUE(SaveTable() == first) << "the loaded island differs from the saved one";
  CPiratesIsland& loaded = *CIslandHandle::GetTable()->First();
  CConvoyCreate::DeleteKonvoi(raid);
  EXPECT_EQ(loaded.GetShipCount(), 3);
  loaded.AddStrength(50);
  EXPECT_EQ(loaded.GetShipCount(), 4);
}

// Covers a plain island with a convoy entered into its harbour, a built and discovered island, a
// flagged one with loot and a convoy at sea, and the name mask. The second save must equal the
// first byte for byte, and the built island must keep its house map, its known state and nest 3.
TEST_F(PiratesIslandTest, SaveLoadSaveIsByteIdentical) {
  CPiratesIsland& plain = MakeIsland(0);
  plain.AddStrength(450);
  CPiratesIsland& built = MakeIsland(3);
  built.AddStrength(900);
  built.AccessBauplatz();
  built.Discover();
  CPiratesIsland& flagged = MakeIsland(5);
  flagged.MakeFlagged(4, 7, 30);
  flagged.TakeLoot(12);
  IslandConvoy(flagged, {TYP_BRIGG}, CMapPos(700, 700));
  CKonvoi& home = IslandConvoy(plain, {TYP_BARKE, TYP_BRIGG}, CMapPos(200, 1000));
  home.EnterIsland(plain.GetHandle());
  ASSERT_TRUE(plain.CHarbour::GetConvoys().Contains(home.GetHandle()));
  SetPirateNameBits(0x155);
  const std::vector<uint8_t> first = SaveTable();
  const CIslandHandle builtHandle = built.GetHandle();
  LoadTable(first);
  const std::vector<uint8_t> second = SaveTable();
  ASSERT_EQ(second.size(), first.size());
  const auto diff = std::mismatch(first.begin(), first.end(), second.begin());
  EXPECT_EQ(diff.first, first.end()) << "first difference at " << diff.first - first.begin() << " of " << first.size() << ": " << int(*diff.first) << " vs " << int(*diff.second);
  const CPiratesIsland* loaded = builtHandle.Get();
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(loaded->GetHouseMap(), nullptr);
  EXPECT_TRUE(loaded->IsKnown());
  EXPECT_EQ(NestTableA().GetUse(3), 1);
  EXPECT_EQ(NestTableB().GetUse(3), 1);
}

// Each case changes one byte of the saved record, counted back from the presence byte. Load must
// then throw a CLoadExeption naming the island source and the line of the check that refused it.
TEST_F(PiratesIslandTest, LoadRefusesBadValuesAndMovesATakenNest) {
  CPiratesIsland& island = MakeIsland(2);
  island.SetNameIndex(9);
  const CIslandHandle handle = island.GetHandle();
  const std::vector<uint8_t> good = SaveTable();
  // The record's presence byte: before it the island's fields, after it the 31 empty slots of
  // the table's first 32 and the table's end byte.
  const size_t presence = good.size() - 2 - 31;
  ASSERT_EQ(good[presence], 0);
  struct {
    size_t offset;
    uint8_t value;
    int32_t line;
  } const cases[] = {
      {presence, 2, CPiratesIsland::kLineBadPresence},
      {presence - 4 - 12 - 1, 30, CPiratesIsland::kLineBadName},    // name index
      {presence - 4 - 12 - 4, 101, CPiratesIsland::kLineBadShare},  // share
      {presence - 4 - 12 - 6, 11, CPiratesIsland::kLineBadCounts},  // towers
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bad = good;
    bad[c.offset] = c.value;
    try {
      LoadTable(bad);
      ADD_FAILURE() << "loaded with line " << c.line;
    } catch (const CLoadExeption& e) {
      EXPECT_STREQ(e.GetFile(), CPiratesIsland::kSource);
      EXPECT_EQ(e.GetLine(), c.line);
    }
  }
  // The nest was taken meanwhile: the island moves to the highest nest free in both tables.
  GetWelt().Islands().Clear();
  // With nest 2 taken in table A and nest 7 in table B, the island moves to 6, the highest nest
  // free in both, and takes table A's position for it, (200 + 400 × 6, 1000).
  CMapPos pos;
  NestTableA().TakeEntry(2, pos);
  NestTableB().TakeEntry(7, pos);
  LoadTable(good);
  const CPiratesIsland* loaded = handle.Get();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetNestIndex(), 6);
  EXPECT_EQ(loaded->GetPos(), CMapPos(2600, 1000));
  EXPECT_EQ(loaded->GetNameIndex(), 9);
}

// Each of 3000 rounds from a fixed seed changes one to four bytes, sometimes truncates the record,
// and loads it. Any refusal must come as CLoadExeption, and after clearing, every nest in table A
// must be free again.
TEST_F(PiratesIslandTest, DamagedRecordsNeverCrash) {
  CPiratesIsland& island = MakeIsland(1);
  island.AddStrength(700);
  island.AccessBauplatz();
  IslandConvoy(island, {TYP_BRIGG, TYP_BARKE}, CMapPos(900, 900));
  const std::vector<uint8_t> good = SaveTable();
  CRandom random;
  random.Seed(4711);
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bad = good;
    const int flips = 1 + static_cast<int>(random.Next() % 4);
    for (int f = 0; f < flips; ++f) {
      // Most damage where the island's own fields lie, some anywhere (the house map is large).
      const size_t span = random.Next() % 4 ? std::min<size_t>(bad.size(), 400) : bad.size();
      bad[random.Next() % span] = static_cast<uint8_t>(random.Next());
    }
    // One round in eight also cuts the record to a random shorter length.
    if (random.Next() % 8 == 0) bad.resize(random.Next() % bad.size());
    try {
      LoadTable(bad);
    } catch (const CLoadExeption&) {
      ++refused;
    }
    GetWelt().Islands().Clear();
    for (uint16_t i = 0; i < NestTableA().GetCount(); ++i) {
      ASSERT_EQ(NestTableA().GetUse(i), 0) << "round " << round;
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
