/*
 * Tests for town buildings: build costs and their refusal reasons, residential houses rising
 * through levels, market stalls and cannon towers with their slot masks, public buildings on fixed
 * sites, farms with fields, the town counters, tearing down, taking build materials and the news
 * of a razed business. Every test builds its towns through the fixture's CBuildingWorld, which
 * lives for one test. Tests change the world by direct calls such as CreateBuilding, Recount,
 * DailyBuildings and DailyStep, and by moving the game time. They then read back the house list,
 * the house map, the counters and the offices.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Simulation/Towns/Baukosten.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/TownSignals.h"
#include "Base/TextFormat.h"
#include "Simulation/Events/EventKontorBuilding.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Names.h"
#include "support/BuildingWorld.h"
#include "support/RealNews.h"

namespace {
using namespace NBuildings;
using namespace NTownState;

// Fixture holding one CBuildingWorld per test, plus helpers that put the player into a plot town
// and list house types in the house list's own order.
class Buildings : public ::testing::Test {
 protected:
  // The player with an office and (when asked) the licence in a plot town.
  CStadt& PlayerTown(bool licence = true, bool office = true, uint8_t number = 25) {
    CStadt& town = world.AddPlotTown(number);
    // The player is added only when no player handle resolves yet, so a second call in the same
    // test reuses the same player and money.
    if (!GetPlayerHandle().Get()) world.AddPlayer(500000);
    // The office comes before the licence, and each can be left out so a test can check the
    // refusal that the missing one causes.
    if (office) CreateKontor(GetPlayerHandle(), town.GetHandle());
    if (licence) town.GrantLicence(0);
    return town;
  }
  // Keeps the types within the inclusive range [from, to] in ForEach order, so the expected
  // vectors depend on the order of the house list and not only on counts.
  static std::vector<uint8_t> TypesInOrder(const CStadt& town, uint8_t from, uint8_t to) {
    std::vector<uint8_t> types;
    town.GetHouseList().ForEach([&](const CHouse& h) {
      if (h.GetType() >= from && h.GetType() <= to) types.push_back(h.GetType());
    });
    return types;
  }

  CBuildingWorld world;
};
}  // namespace

// Runs the refusal reasons in order: first with neither office nor licence, then with both, and
// then for materials and money.
TEST_F(Buildings, CostReasonsFollowTheRules) {
  CStadt& town = PlayerTown(false, false);
  // A fresh CBaukosten on each call, so no result from an earlier Compute leaks into the next
  // check.
  const auto reason = [&](uint8_t type) {
    CBaukosten costs;
    costs.Compute(town.GetHandle(), type);
    return costs.reason & 0x1F;  // the main value and "not permitted"
  };
  // Market stalls and the value kTypeCount both give kNotBuildable.
  EXPECT_EQ(reason(kMarketStall), CBaukosten::kNotBuildable);
  EXPECT_EQ(reason(kTypeCount), CBaukosten::kNotBuildable);
  EXPECT_EQ(reason(kSchool), CBaukosten::kNoOffice);  // the office comes last for public buildings
  EXPECT_EQ(reason(kFirstResidential), CBaukosten::kNoLicence);  // the licence last for houses
  // A cannon tower reports kNotPermitted and nothing else, and all of its cost fields stay zero.
  CBaukosten tower;
  tower.Compute(town.GetHandle(), kCannonTower);
  EXPECT_EQ(tower.reason, CBaukosten::kNotPermitted);
  EXPECT_EQ(tower.woodNeeded + tower.bricksNeeded + tower.gold, 0);
  // The reason is a bit mask: a tavern without an office sets two causes at once.
  EXPECT_EQ(reason(kTavern), CBaukosten::kNoOffice | CBaukosten::kNotPermitted);

  CreateKontor(GetPlayerHandle(), town.GetHandle());
  town.GrantLicence(0);
  EXPECT_EQ(reason(kFirstResidential), 0);
  // Without a region bit for wheat, the town refuses a wheat business. Setting bit WEIZEN in
  // InitRegion's mask clears the refusal.
  EXPECT_EQ(reason(NGoods::WEIZEN), CBaukosten::kNotPermitted);  // the town does not make wheat
  town.InitRegion(0, 0, 1u << NGoods::WEIZEN);
  EXPECT_EQ(reason(NGoods::WEIZEN), 0);
  // The state bit alone is enough; no school has to exist for kAlreadyThere.
  town.SetStateBits(kSchoolPlaced);
  EXPECT_EQ(reason(kSchool), CBaukosten::kAlreadyThere);

  // Materials: the town has no bricks; the player's office has no warehouse, so the materials
  // at hand are the convoys' (none).
  CBaukosten house;
  // The town has 100 wood and no bricks. The office has no warehouse, so the wood needed is
  // counted from the convoys and is bought in full.
  town.AlterGoods(NGoods::HOLZ, 100);
  house.Compute(town.GetHandle(), kFirstResidential);
  EXPECT_EQ(house.source, CBaukosten::kInConvoys);
  EXPECT_EQ(house.woodToBuy, GetWood(kFirstResidential));
  EXPECT_EQ(house.bricksToBuy, 0);
  EXPECT_EQ(house.reason, CBaukosten::kTownLacksBricks);
  EXPECT_GT(house.woodPrice, 0);
  // The total is the wood price plus the gold, because no bricks are bought.
  EXPECT_EQ(house.GetTotal(), house.woodPrice + house.gold);
  // With a warehouse the office's own wood counts; what it holds is not bought.
  CKontor& office = *FindKontor(GetPlayerHandle(), town.GetHandle());
  // The warehouse makes the office the source. With 50 wood and 50 bricks it holds enough for a
  // house, so nothing is left to buy.
  town.CreateBuilding(GetPlayerHandle(), kWarehouse, false);
  office.AddGoodsUnits(NGoods::HOLZ, 50);
  office.AddGoodsUnits(NGoods::LEHMZIEGEL, 50);
  house.Compute(town.GetHandle(), kFirstResidential);
  EXPECT_EQ(house.source, CBaukosten::kInOffice);
  EXPECT_EQ(house.woodToBuy + house.bricksToBuy, 0);
  EXPECT_EQ(house.reason, 0);
  // Booking the negative of the current money leaves the player with nothing, and the same house
  // then fails only on kTooExpensive.
  GetPlayerHandle().Get()->GetAccount().Book(-GetPlayerHandle().Get()->GetMoney(), CAccount::kOther);
  house.Compute(town.GetHandle(), kFirstResidential);
  EXPECT_EQ(house.reason, CBaukosten::kTooExpensive);
}

// Four houses of the first residential type, all completed, then raised through levels under a
// static level delay.
TEST_F(Buildings, ResidentialHousesTakeTheLevelsOfTheirClass) {
  CStadt& town = world.AddPlotTown(20);
  const CHaendlerHandle merchant = world.AddTrader().GetHandle();
  CreateKontor(merchant, town.GetHandle());
  for (int k = 0; k < 4; ++k) ASSERT_EQ(town.CreateBuilding(merchant, kFirstResidential, false), 1);
  town.CompleteAllHouses();
  const CHouseList::Levels levels = town.GetHouseList().GetResidentialLevels(0);
  // Class 0 reports these six level figures. Class 255 starts with the same 10000.
  EXPECT_EQ(levels, (CHouseList::Levels{2, 1, 10000, 0, 0, 0}));
  EXPECT_EQ(town.GetHouseList().GetResidentialLevels(255)[0], 10000);
  // SetLevelDelay is static and outlives this test, which is why the test sets it back to 1 at its
  // end.
  CHouse::SetLevelDelay(1);
  for (int day = 0; day < 6; ++day) town.Recount(0, false);
  // After six recounts at delay 1, the four houses stand at types 16, 16, 17 and 18.
  EXPECT_EQ(TypesInOrder(town, 16, 21), (std::vector<uint8_t>{16, 16, 17, 18}));
  // One level per delay: a house two levels off takes two delays.
  CHouse::SetLevelDelay(20);
  // With delay 20, twenty-five recounts for class 4 lift every house by exactly two types:
  // {16,16,17,18} becomes {18,18,19,20}.
  for (int day = 0; day < 25; ++day) town.Recount(4, false);
  EXPECT_EQ(TypesInOrder(town, 16, 21), (std::vector<uint8_t>{18, 18, 19, 20}));
  CHouse::SetLevelDelay(1);
}

// The stall count follows the population. 1000 people give no stall and 1001 give one, so the step
// lies between them.
TEST_F(Buildings, MarketStallsFollowThePopulation) {
  CStadt& town = world.AddPlotTown(20);
  world.SetPeople(town, 1000);
  ASSERT_EQ(town.GetPopulation(), 1000);
  town.DailyBuildings();
  EXPECT_EQ(town.GetHouseList().GetStalls(), 0);
  world.SetPeople(town, 1001);
  town.DailyBuildings();
  EXPECT_EQ(town.GetHouseList().GetStalls(), 1);
  world.SetPeople(town, 2048);
  uint8_t stalls = 1;
  // With 2048 people, a stall can be added at most once per DailyBuildings call, and over 60 days
  // the count settles at 3.
  for (int day = 0; day < 60; ++day) {
    town.DailyBuildings();
    ASSERT_LE(town.GetHouseList().GetStalls(), stalls + 1);  // one a day at most, the timer between
    stalls = town.GetHouseList().GetStalls();
  }
  EXPECT_EQ(stalls, 3);
  // Falling to 900 people removes stalls down to one within three days.
  world.SetPeople(town, 900);
  for (int day = 0; day < 3; ++day) town.DailyBuildings();
  EXPECT_EQ(town.GetHouseList().GetStalls(), 1);
  // x & (x − 1) clears the lowest set bit, so a zero result means the slot mask has at most one
  // bit left.
  EXPECT_EQ(town.GetHouseList().GetMarketSlots() & (town.GetHouseList().GetMarketSlots() - 1), 0);  // one slot taken
}

// Eight stalls fill the slot mask 0xFF. Each second try is refused until the market timer has been
// ticked kMarketDelay times.
TEST_F(Buildings, NoNinthStallAndNoEleventhTower) {
  CStadt& town = world.AddPlotTown(25);
  for (int k = 0; k < 8; ++k) {
    ASSERT_EQ(town.CreateBuilding(CHaendlerHandle(), kMarketStall, false), 1);
    EXPECT_EQ(town.CreateBuilding(CHaendlerHandle(), kMarketStall, false), 0);  // the timer runs
    for (int day = 0; day < CHouseList::kMarketDelay; ++day) town.GetHouseList().TickMarketTimer();
  }
  EXPECT_EQ(town.CreateBuilding(CHaendlerHandle(), kMarketStall, false), 0);
  EXPECT_EQ(town.GetHouseList().GetMarketSlots(), 0xFF);

  // Ten towers fill the mask 0x3FF. A tower event is recorded only from the second tower on, so
  // after tower k there are k events.
  for (int k = 0; k < 10; ++k) {
    ASSERT_EQ(town.CreateBuilding(CHaendlerHandle(), kCannonTower, false), 1);
    EXPECT_EQ(world.towerEvents.size(), k == 0 ? 0u : static_cast<size_t>(k));  // from the second on
  }
  EXPECT_EQ(town.CreateBuilding(CHaendlerHandle(), kCannonTower, false), 0);
  EXPECT_EQ(town.GetHouseList().GetTowerSlots(), 0x3FF);
  std::set<std::pair<uint8_t, uint8_t>> cells;
  // Each tower stands on the row of its slot's tower site, and the set of cells proves the ten
  // towers share no cell.
  town.GetHouseList().ForEach([&](const CHouse& h) {
    if (h.GetType() != kCannonTower) return;
    EXPECT_EQ(h.GetRow(), town.GetHouseMap().GetTowerSite(h.GetTowerSlot()).row);
    cells.insert({h.GetRow(), h.GetColumn()});
  });
  EXPECT_EQ(cells.size(), 10u);
  // Destroying one tower lowers the count to nine and clears exactly one bit of the slot mask.
  town.DestroyRandomTower();
  EXPECT_EQ(town.GetHouseList().GetTowers(), 9);
  EXPECT_EQ(__builtin_popcount(town.GetHouseList().GetTowerSlots()), 9);
}

// Tavern, shipyard and church are each built once; a second of the same type is refused.
TEST_F(Buildings, FixedBuildingsStandOnTheirSites) {
  CStadt& town = world.AddPlotTown(25);
  for (uint8_t type : {kTavern, kShipyard, kChurch}) {
    ASSERT_EQ(town.CreateBuilding(CHaendlerHandle(), type, false), 1);
    EXPECT_EQ(town.CreateBuilding(CHaendlerHandle(), type, false), 0);
  }
  const CHouseMap& map = town.GetHouseMap();
  const CHouse* church = town.GetHouseList().Get(town.GetHouseList().FindFirst(kChurch));
  ASSERT_NE(church, nullptr);
  // The church takes the row of site record 1. The tavern position is built from the variantHigh
  // of records 1 and 2.
  EXPECT_EQ(church->GetRow(), map.GetSiteRecord(1).row);
  EXPECT_EQ(town.GetHouseList().GetTavernPos(), (SMapPos{map.GetSiteRecord(1).variantHigh, map.GetSiteRecord(2).variantHigh}));
  EXPECT_TRUE(town.HasState(kTavernPlaced | kShipyardPlaced | kChurchPlaced));
  EXPECT_FALSE(town.HasState(kTavernOpen));
  // Building days pass: the public buildings open.
  GetWelt().SetTime(GetWelt().GetGameTime() + 100 * 256);
  town.CompleteDueHouses();
  EXPECT_TRUE(town.HasState(kTavernOpen) && town.HasState(kShipyardOpen) && town.HasState(kChurchOpen));
  // A plot without the position takes no such building.
  CStadt& bare = world.AddPlotTown(25);
  // With site record 1 filled with 255s, both church and tavern are refused, since both read that
  // record.
  bare.GetHouseMap().SetSiteRecord(1, SSiteRecord{255, 255, 0, 255});
  EXPECT_EQ(bare.CreateBuilding(CHaendlerHandle(), kChurch, false), 0);
  EXPECT_EQ(bare.CreateBuilding(CHaendlerHandle(), kTavern, false), 0);
}

// The first wheat business is the farm's main house. The next three join it as fields, so its
// number becomes 4.
TEST_F(Buildings, FarmsGrowBesideTheirFields) {
  CStadt& town = world.AddPlotTown(20);
  const CHaendlerHandle merchant = world.AddTrader().GetHandle();
  CreateKontor(merchant, town.GetHandle());
  ASSERT_EQ(town.CreateBuilding(merchant, NGoods::WEIZEN, false), 1);
  const CHouseHandle main = town.GetHouseList().FindFirst(NGoods::WEIZEN);
  for (int k = 0; k < 3; ++k) ASSERT_EQ(town.CreateBuilding(merchant, NGoods::WEIZEN, false), 1);
  const CHouse& farm = *town.GetHouseList().Get(main);
  EXPECT_EQ(farm.GetNumber(), 4);
  int fields = 0;
  town.GetHouseList().ForEach([&](const CHouse& h) {
    if (h.GetType() != NGoods::WEIZEN || !h.IsFarmField()) return;
    ++fields;
    // A field that is built points to the main house. One still under construction reports its own
    // handle.
    EXPECT_EQ(h.GetFarmMain(town.GetHouseList()), h.IsBuilt() ? main : h.GetHandle());
  });
  EXPECT_EQ(fields, 3);
  // A farm of four has no room: the next farm starts elsewhere.
  ASSERT_EQ(town.CreateBuilding(merchant, NGoods::WEIZEN, false), 1);
  EXPECT_EQ(TypesInOrder(town, NGoods::WEIZEN, NGoods::WEIZEN).size(), 5u);
  // Tearing a computer farm down gives up a field first.
  town.CompleteAllHouses();
  // Tearing down the completed main house leaves it standing with number 3, and the enterprise
  // count of both the house list and the merchant's office building drops to 4.
  town.TearDownHouse(main);
  EXPECT_EQ(town.GetHouseList().Get(main)->GetNumber(), 3);
  EXPECT_EQ(town.GetHouseList().GetEnterprises(), 4);
  // The offices see it.
  EXPECT_EQ(FindKontor(merchant, town.GetHandle())->GetBuilding().GetEnterprises(), 4);
}

// Uses the clock's day parity: day 200 is even and gives a growth step, while day 201 lets the
// founded town settle.
TEST_F(Buildings, TownCountersGrowSettleAndBuyTowers) {
  CStadt& town = world.AddPlotTown(25);
  GetWelt().SetTime(200 * 256);  // day 200 of the year: even, no settling
  ASSERT_EQ(TownWorld().GetDayOfYear() % 2, 0);
  CStadtZaehler& counters = town.GetCounters();
  uint32_t people = 1000;
  counters.DailyStep(people, town, 4);
  // 6000 × 8700 / 5000 = 10440 goes into the growth fund after one step with 1000 people.
  EXPECT_EQ(counters.GetGrowthFund(), 6000u * 8700 / 5000);  // c = 1000 × 90 / 10 − 300
  EXPECT_EQ(counters.GetTreasure(), 500u);
  EXPECT_EQ(counters.GetTowerFund(), 1000u);

  // A founded town without a tavern grows to 500 and stops.
  CStadt& founded = world.AddPlotTown(61, 0, true);
  founded.SetStateBits(kFounded);
  world.SetPeople(founded, 0);
  for (int k = 0; k < 6; ++k) founded.CreateBuilding(founded.GetLocalTrader(), kFirstResidential, false);
  founded.CompleteAllHouses();
  founded.RecountHousing();
  ASSERT_GE(founded.GetFreeHousing(), 600);
  GetWelt().SetTime(201 * 256);
  CStadtZaehler& growth = founded.GetCounters();
  growth.AddGrowthFund(10'000'000);
  people = 495;
  // Even with ten million in the growth fund, settling from 495 stops at 500 and a second call
  // adds nobody.
  growth.Settle(people, founded);
  EXPECT_EQ(people, 500u);
  growth.Settle(people, founded);
  EXPECT_EQ(people, 500u);

  // The tower fund buys towers at 50,000 each while sites are free.
  town.GetCounters().AddTowerFund(town, 125000);
  EXPECT_EQ(town.GetHouseList().GetTowers(), 2);
  EXPECT_EQ(town.GetCounters().GetTowerFund(), 25000u + 1000u);
  // With ten towers the fund takes nothing more.
  for (int k = 0; k < 8; ++k) town.CreateBuilding(CHaendlerHandle(), kCannonTower, false);
  const uint32_t fund = town.GetCounters().GetTowerFund();
  people = 20000;
  town.GetCounters().DailyStep(people, town, 4);
  EXPECT_EQ(town.GetCounters().GetTowerFund(), fund);
  const uint32_t treasure = town.GetCounters().GetTreasure();
  // TakeTreasure returns the whole treasure and leaves zero behind.
  EXPECT_EQ(town.GetCounters().TakeTreasure(), treasure);
  EXPECT_EQ(town.GetCounters().GetTreasure(), 0u);

  // The fund never wraps: P = 70,000 with the growth term at its cap passes 32 bits a day.
  CStadt& large = world.AddPlotTown(20);
  CStadtZaehler big;
  people = 70000;
  // 4400 steps with 70000 people saturate the growth fund at 0xFFFFFFFF.
  for (int k = 0; k < 4400; ++k) big.DailyStep(people, large, 3);
  EXPECT_EQ(big.GetGrowthFund(), 0xFFFFFFFFu);
}

// An empty growth fund gives a ratio of 1, and a fund of 10 gives ratio zero. The comparison
// returns −1, 1 or 0 in ratio order.
TEST_F(Buildings, RatiosCompareAsSignedCounters) {
  CStadtZaehler a, b;
  a.AddGrowthFund(0);
  b.AddGrowthFund(10);
  EXPECT_EQ(a.GetRatio(), CFixed64::FromInt(1));
  EXPECT_EQ(b.GetRatio(), CFixed64());
  EXPECT_EQ(CompareStadtZaehlerRatio(b, a), -1);
  EXPECT_EQ(CompareStadtZaehlerRatio(a, b), 1);
  EXPECT_EQ(CompareStadtZaehlerRatio(a, a), 0);
}

TEST_F(Buildings, TearingDownAHouseLowersTheHousing) {
  CStadt& town = world.AddPlotTown(20);
  // 470 people fill four houses of 120 places, so the capacity is 480.
  world.SetPeople(town, 470);
  ASSERT_EQ(town.GetHousingCapacity(), 480);
  const CHouseHandle house = town.GetHouseList().FindFirst(kFirstResidential);
  const CHouse& record = *town.GetHouseList().Get(house);
  const uint8_t row = record.GetRow(), column = record.GetColumn();
  // Removing one house lowers the capacity by 120 to 360. The population is cut to fit, and the
  // cell becomes a residential site again.
  town.TearDownHouse(house);
  EXPECT_EQ(town.GetHousingCapacity(), 360);
  EXPECT_LE(town.GetPopulation(), 360);
  EXPECT_TRUE(town.GetHouseMap().IsSiteFor(row, column, kFirstResidential));
  // Public buildings stay.
  town.CreateBuilding(CHaendlerHandle(), kChurch, false);
  const CHouseHandle church = town.GetHouseList().FindFirst(kChurch);
  // Tearing down a church leaves its record in the house list.
  town.TearDownHouse(church);
  EXPECT_NE(town.GetHouseList().Get(church), nullptr);
}

TEST_F(Buildings, MaterialsComeFromTheOfficeAndTheMarketMakesUpTheRest) {
  CStadt& town = PlayerTown();
  const CKontorHandle office = FindKontor(GetPlayerHandle(), town.GetHandle())->GetHandle();
  town.AlterGoods(NGoods::HOLZ, 200);
  town.AlterGoods(NGoods::LEHMZIEGEL, 200);
  // Rum needs more than 2 wood and some bricks, so the split between office and market below has
  // something on both sides.
  const uint8_t type = NGoods::RUM;
  const int32_t wood = GetWood(type), bricks = GetBricks(type);
  ASSERT_GT(wood, 2);
  ASSERT_GT(bricks, 0);
  const auto market = [&](uint8_t goods) { return town.GetGoods().GetUnits(goods); };
  // An empty office: the market gives everything.
  int32_t marketWood = market(NGoods::HOLZ), marketBricks = market(NGoods::LEHMZIEGEL);
  // With an empty office the market gives exactly the wood and bricks the type needs.
  town.TakeBuildMaterials(office, type);
  EXPECT_EQ(marketWood - market(NGoods::HOLZ), wood);
  EXPECT_EQ(marketBricks - market(NGoods::LEHMZIEGEL), bricks);
  // Some wood in the office: it gives what it has, the market the rest; enough bricks there.
  office.Get()->AddGoodsUnits(NGoods::HOLZ, 2);
  office.Get()->AddGoodsUnits(NGoods::LEHMZIEGEL, bricks + 5);
  marketWood = market(NGoods::HOLZ);
  marketBricks = market(NGoods::LEHMZIEGEL);
  // The office gives its 2 wood and the market the rest. The office has bricks + 5, so the
  // market's bricks are untouched and 5 remain in the office.
  town.TakeBuildMaterials(office, type);
  EXPECT_EQ(office.Get()->GetUnits(NGoods::HOLZ), 0);
  EXPECT_EQ(marketWood - market(NGoods::HOLZ), wood - 2);
  EXPECT_EQ(office.Get()->GetUnits(NGoods::LEHMZIEGEL), 5);
  EXPECT_EQ(market(NGoods::LEHMZIEGEL), marketBricks);
}

// A computer trader's business razed for the low price of its goods: with the notify flag the
// chronicle tells of it, without it the business goes quietly.
TEST_F(Buildings, ARazedBusinessIsNewsOnlyWhenItsEventSaysSo) {
  // A new-game town with three rum houses belonging to a computer merchant.
  const CBuildingWorld::SNewTown built = world.AddNewGameTown(20, {NGoods::RUM}, 3);
  CStadt& town = *built.town.Get();
  const CKontorHandle office = FindKontor(built.merchant, built.town)->GetHandle();
  const auto rumHouses = [&] { return TypesInOrder(town, NGoods::RUM, NGoods::RUM).size(); };
  ASSERT_EQ(rumHouses(), 3u);
  CRealNews news;
  uint32_t due = GetWelt().GetGameTime();
  // Two events at successive due times, the first with notify 1 and the second with 0. Each razes
  // one rum house, so one is left.
  for (const uint8_t notify : {1, 0}) {
    CEventKontorBuilding::Create(office, NGoods::RUM, notify, ++due);
    GetWelt().SetTime(due);
    GetEventSystem().RunDue(due);
  }
  EXPECT_EQ(rumHouses(), 1u);
  const std::vector<const CLetterBase*> entries = CRealNews::Chronicle();
  // Only the notifying event leaves a chronicle entry. Its text joins the town name and goods name
  // with "|" inside the key's braces.
  ASSERT_EQ(CRealNews::Types(entries), std::vector<int32_t>{NLetterType::kChronicleLowPrice});
  EXPECT_EQ(CRealNews::Text(entries[0]), "ID_CHRONICLES_LOWPRICE{" + NPlexa::Utf16ToUtf8(GetNames().GetTownName(built.town)) +
                                             "|" + NPlexa::Utf16ToUtf8(GoodsName(NGoods::RUM)) + "}");
  EXPECT_EQ(CRealNews::Header(entries[0]), "ID_CHRONICLES_LOWPRICE_HDR{}");
}
