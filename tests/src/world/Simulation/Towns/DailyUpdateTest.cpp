/*
 * Tests for the town's daily update and its parts: the order of steps, population decline,
 * settlers taking jobs, sailors, house building when full, garrison weapons and the settler growth
 * fraction. They also cover the town-day event (its scheduling, its save form and a run over
 * several days) and a one-year run on shipped game data that checks the town's bounds every day.
 * The fixtures build on CTownFixture, whose fake world records calls, buildings, offered ships and
 * events. Time is the fixture's `time` in ticks, 256 to a day.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/EventTownDay.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/ProductionTables.h"
#include "TownFixture.h"
#include "support/GameDataFiles.h"

namespace {
using namespace NGoods;
using namespace NTownState;
constexpr int16_t Alq(int whole) { return static_cast<int16_t>(whole * 256); }

class DailyUpdate : public CTownFixture {
 protected:
  void SetUp() override {
    CTownFixture::SetUp();
    UseSimpleEconomy();
  }
  // A town with one office of a computer trader: `units` worker units housed in its houses.
  CStadt& Town(uint16_t units, uint16_t houses, int alq = 65) {
    CStadt& town = PeopledTown(units, false, houses);
    town.AlterAlq(Alq(alq) - town.GetAlq());
    return town;
  }
};

TEST_F(DailyUpdate, RunsItsStepsInOrder) {
  CStadt& town = Town(250, 10);
  town.SetStateFlags(NTownFlags::kGovernorSeat);
  town.GetGoods().AlterAmount(RUM, 50000);
  town.GetGoods().SetDailyRawMaterials(HOLZ, 999);
  CFakeOffice& office = FirstOffice(town);
  office.kind = RUM;
  office.outputPerUnit = 2;
  town.DailyUpdate();
  // The recorded steps show the order inside DailyUpdate.
  EXPECT_EQ(calls, (std::vector<std::string>{"complete houses", "counter step", "daily buildings", "ships for sale", "military"}));
  EXPECT_EQ(office.dailyUpdates, 1);
  // The day's figures were cleared before the office added its own.
  EXPECT_EQ(town.GetGoods().GetDailyRawMaterials(HOLZ), 0u);
  // 250 units × 2 output per unit = 500 rum produced.
  EXPECT_EQ(town.GetGoods().GetDailyProduction(RUM), 500u);
  // Consumption came first, then the thresholds from it: ten days of 1000 plus the base stock.
  EXPECT_EQ(town.GetConsumption(RUM), 1000u);
  EXPECT_EQ(town.GetThreshold(RUM, 0), 10000u + 5000u);
  // 50000 − 1000 consumed + 500 produced = 49500. The total load is that plus the cannons at three
  // times the barrel size.
  EXPECT_EQ(town.GetGoods().GetAmount(RUM), 50000 - 1000 + 500);
  EXPECT_EQ(town.GetHousingCapacity(), 1200);
  EXPECT_EQ(town.GetPopulation(), 1000);
  EXPECT_EQ(town.GetGoods().GetTotalLoad(), 49500 + town.GetGoods().GetWeaponCount(KANONEN) * 3 * 1000);

  // A founded town only settles; a battle at the town stops both counter steps.
  calls.clear();
  // In a founded town, "counter settle" takes the place of "counter step". With a battle running,
  // the second call is already "daily buildings".
  town.SetStateBits(kFounded);
  town.DailyUpdate();
  EXPECT_EQ(calls[1], "counter settle");
  calls.clear();
  battle = true;
  town.DailyUpdate();
  EXPECT_EQ(calls[1], "daily buildings");
}

TEST_F(DailyUpdate, PopulationDecline) {
  struct Case {
    const char* what;
    uint16_t houses;  // 120 places each
    int alq;
    uint32_t state;
    uint16_t unitsLeft;
  } cases[] = {
      {"poor: about 1 % of 5000 people, 12 units", 50, 10, 0, 1250 - 12},
      {"a little better: about 0.5 %", 50, 30, 0, 1250 - 6},
      {"plague: about 0.5 %", 50, 10, kPlague, 1250 - 6},
      {"crowded: everyone above the 4800 places and 3 more", 40, 10, 0, 1250 - 50},
  };
  for (const Case& c : cases) {
    CStadt& town = Town(1250, 50, c.alq);
    FirstOffice(town).houses = c.houses;
    town.RecountHousing();
    town.SetStateBits(c.state);
    town.SetSoldiers(40);
    town.UpdateWealthLevel(town.GetPopulation());
    uint32_t workers = 5000;
    const int32_t settlers = town.GetGoods().GetUnits(SIEDLER);
    town.PopulationDecline(workers);
    EXPECT_EQ(FirstOffice(town).workers, c.unitsLeft) << c.what;
    EXPECT_EQ(workers, 40u + 4u * c.unitsLeft) << c.what;
    EXPECT_EQ(town.GetGoods().GetUnits(SIEDLER) - settlers, 1250 - c.unitsLeft) << c.what;
  }
}

TEST_F(DailyUpdate, SettlersMoveIntoFreeJobsUpToTheLimits) {
  struct Case {
    const char* what;
    uint32_t state;
    uint16_t people;  // in the office's houses, four per worker unit
    uint16_t houses;
    int16_t settlers;
    uint16_t asked;  // free jobs of the office
    int16_t moved;
  } cases[] = {
      {"free jobs bound the move", 0, 1000, 10, 30, 10, 10},          // 200 free places, 30 settlers
      {"free places bound it", 0, 1000, 9, 30, 30, 20},               // 80 places: 20 units
      {"a founded town without tavern stops at 500", kFounded, 480, 10, 30, 30, 5},
      {"with a tavern at 2000", kFounded | kTavernOpen, 480, 10, 30, 30, 30},
  };
  for (const Case& c : cases) {
    CStadt& town = Town(static_cast<uint16_t>(c.people / 4), c.houses);
    CFakeOffice& office = FirstOffice(town);
    // Capacity is the workers plus `asked`, so the office has exactly `asked` free jobs.
    office.capacity = static_cast<uint16_t>(office.workers + c.asked);
    town.RecountHousing();
    town.SetStateBits(c.state);
    town.AlterGoods(SIEDLER, c.settlers);
    uint32_t workers = c.people;
    town.SettleSettlers(workers);
    EXPECT_EQ(c.settlers - town.GetGoods().GetUnits(SIEDLER), c.moved) << c.what;
    EXPECT_EQ(workers, c.people + 4u * c.moved) << c.what;
    // Each settler who moves uses up one asked-for job.
    EXPECT_EQ(town.GetSettlersAskedFor(), c.asked - c.moved) << c.what;
  }
}

TEST_F(DailyUpdate, SailorsDriftTowardTheTownsShare) {
  CStadt& empty = NewTown();
  // A town with no people keeps zero sailors.
  empty.AlterSailors(0);
  EXPECT_EQ(empty.GetSailorCount(), 0);

  CStadt& town = Town(1250, 50);  // 5000 people at wealth 4: a share of 140 sailors
  ASSERT_EQ(town.GetPopulation(), 5000);
  ASSERT_EQ(town.GetWealthLevel(), 4);
  // Up to the share, then a step down and back: they stay within one step below it.
  for (int day = 0; day < 30; ++day) {
    town.AlterSailors(0);
    if (day >= 20) {
      EXPECT_LE(town.GetSailorCount(), 140);
      EXPECT_GE(town.GetSailorCount(), 140 - 17);
    }
  }
  // 200 sailors above the share lose between 8 and 17 in a single day.
  town.AlterSailors(200);
  const uint16_t before = town.GetSailorCount();
  town.AlterSailors(0);
  EXPECT_GE(before - town.GetSailorCount(), 1 + 7);
  EXPECT_LE(before - town.GetSailorCount(), 10 + 7);
  // A large loss clamps to 0. A large gain is masked to 15 bits, so 40000 becomes 7232.
  town.AlterSailors(-1000);
  EXPECT_EQ(town.GetSailorCount(), 0);
  town.AlterSailors(40000);
  EXPECT_EQ(town.GetSailorCount(), 40000 & 0x7FFF);
}

TEST_F(DailyUpdate, HouseBuildingWhenNearlyFull) {
  CStadt& town = Town(300, 10);  // 1200 people in 1200 places
  // A human owner (kind 0) does not build here, so the crowded days just count up.
  FirstOffice(town).owner = AddTrader([] {
    SFakeTrader human;
    human.kind = 0;
    human.money = 1000000;
    return human;
  }());
  for (int day = 1; day <= 12; ++day) town.CheckHouseBuilding();
  EXPECT_EQ(town.GetCrowdedDays(), 12);  // nobody to build for it; no tries after day 10
  SFakeTrader computer;
  computer.money = 1000;
  CFakeOffice& other = AddOffice(town, AddTrader(computer));
  // A computer trader with 1000 money is added, but it builds nothing while the count stands past
  // ten.
  town.CheckHouseBuilding();
  EXPECT_TRUE(buildings.empty());  // it waits until the population falls again

  FirstOffice(town).residents = 1000;
  town.RecountHousing();
  // Freeing places sets the crowded count back to 0. Filling them again lets the computer trader
  // build one type-16 house, raising the capacity by 120 to 1320.
  town.RebalanceWorkers(1000);
  town.CheckHouseBuilding();
  EXPECT_EQ(town.GetCrowdedDays(), 0);
  town.RebalanceWorkers(1200);
  town.CheckHouseBuilding();
  ASSERT_EQ(buildings.size(), 1u);
  EXPECT_EQ(buildings[0].first, other.owner);
  EXPECT_EQ(buildings[0].second, 16);
  EXPECT_EQ(town.GetHousingCapacity(), 1320);
  EXPECT_EQ(town.GetCrowdedDays(), 0);
}

TEST_F(DailyUpdate, GarrisonWeaponsAndCannonsOnlyInSeats) {
  CStadt& town = Town(1250, 50);
  // Sixty days without a seat give cannonballs but no cannons. After the governor seat is set,
  // cannons appear.
  for (int day = 0; day < 60; ++day) town.UpdateGarrisonWeapons();
  EXPECT_EQ(town.GetGoods().GetWeaponCount(KANONEN), 0);
  EXPECT_GT(town.GetGoods().GetWeaponCount(MASSIVKUGELN), 0);
  town.SetStateFlags(NTownFlags::kGovernorSeat);
  for (int day = 0; day < 60; ++day) town.UpdateGarrisonWeapons();
  EXPECT_GT(town.GetGoods().GetWeaponCount(KANONEN), 0);
}

TEST_F(DailyUpdate, SettlerGrowthKeepsItsFraction) {
  CStadt& town = Town(1250, 50);
  // The growth carries a fraction in 65536ths: 2500 is half a settler (32768), and the next 2500
  // completes the second settler.
  town.SettlerGrowth(5000);  // one settler a day exactly
  EXPECT_EQ(town.GetGoods().GetUnits(SIEDLER), 1);
  town.SettlerGrowth(2500);
  EXPECT_EQ(town.GetGoods().GetUnits(SIEDLER), 1);
  EXPECT_EQ(town.GetSettlerGrowth(), 32768u);
  town.SettlerGrowth(2500);
  EXPECT_EQ(town.GetGoods().GetUnits(SIEDLER), 2);
  town.AlterGoods(SIEDLER, 50);
  // With 52 settlers in store, the growth adds none.
  town.SettlerGrowth(5000);  // enough in store: none born
  EXPECT_EQ(town.GetGoods().GetUnits(SIEDLER), 52);
}

class TownDayEvent : public DailyUpdate {};

TEST_F(TownDayEvent, ScheduledOncePerTownAndSpreadOverTheDay) {
  NewTown();
  CStadt& town = NewTown();  // slot 1: reversed bits give 128
  town.SetStateFlags(NTownFlags::kGovernorSeat);
  // Day 1000 plus 17 ticks. The event is due on the next day at the town's slot offset of 128.
  time = 1000 * 256 + 17;
  const CEventHandle handle = CreateTownDayEvent(town.GetHandle());
  EXPECT_EQ(GetEventSystem().GetDueTime(handle), 1001u * 256 + 128);
  // A second event for the same town, or one for a null town, gives a null handle.
  EXPECT_EQ(CreateTownDayEvent(town.GetHandle()), CEventHandle());
  EXPECT_EQ(CreateTownDayEvent(CStadtHandle()), CEventHandle());
  const CEventTownDay* event = CEventTownDay::Find(town.GetHandle());
  ASSERT_NE(event, nullptr);
  // 256 / 21 rounds down to 12 ticks for the shipyard. Transport comes 2560 ticks later, which is
  // ten days.
  EXPECT_EQ(event->GetShipyardTime(), time + 256 / 21);
  EXPECT_EQ(event->GetTransportTime(), time + 2560);

  // The record survives the scheduler's save form.
  std::vector<uint8_t> bytes = MemStream::SaveTwoPass([&](MemStream& s) { event->Write(s); });
  MemStream in(bytes.data(), bytes.size());
  // Read at version 2000 rebuilds the event with its town and transport time.
  std::unique_ptr<CEventBase> copy = CEventBase::Read(in, 2000);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<CEventTownDay&>(*copy).GetTown(), town.GetHandle());
  EXPECT_EQ(static_cast<CEventTownDay&>(*copy).GetTransportTime(), time + 2560);
}

TEST_F(TownDayEvent, RunsTheDayShipyardTraderAndSupply) {
  CStadt& town = Town(250, 10);
  town.AddToNation(2, false);
  town.SetStateFlags(NTownFlags::kGovernorSeat | NTownFlags::kTreasureFleet);
  SFakeTrader local;
  local.kind = 3;
  local.ownsConvoy = false;
  FirstOffice(town).owner = AddTrader(local);
  governorSeats = 4;
  CreateTownDayEvent(town.GetHandle());

  time = 1001 * 256;  // slot 0: due at the day's start
  // The first run gives five ship offers and one treasure-fleet update, and no convoys, since
  // dayOfMonth is not 1.
  GetEventSystem().RunDue(time);
  EXPECT_EQ(FirstOffice(town).dailyUpdates, 1);
  EXPECT_EQ(offeredShips.size(), 5u);  // five offers on the first run
  EXPECT_EQ(treasureFleetUpdates, 1);
  EXPECT_EQ(Trader(FirstOffice(town).owner)->convoysAcquired, 0);  // not the first of the month
  const CEventTownDay* event = CEventTownDay::Find(town.GetHandle());
  EXPECT_EQ(event->GetShipyardInterval(), 4);
  EXPECT_EQ(event->GetShipyardTime(), time + 4 * 256);

  dayOfMonth = 1;
  // Days 2–11 with dayOfMonth fixed at 1 give a convoy every day. Ship offers come on days 5 and
  // 9, four days apart.
  for (int day = 2; day <= 11; ++day) {
    time = (1000 + day) * 256;
    GetEventSystem().RunDue(time);
  }
  EXPECT_EQ(FirstOffice(town).dailyUpdates, 11);
  EXPECT_EQ(offeredShips.size(), 5u + 2u);  // then one every four days
  EXPECT_EQ(Trader(FirstOffice(town).owner)->convoysAcquired, 10);
  EXPECT_EQ(supplyConvoys, 1);  // 2560 ticks after creation

  // A town that is gone ends its event.
  towns.Remove(town.GetHandle());
  time += 256;
  GetEventSystem().RunDue(time);
  EXPECT_EQ(CEventTownDay::Find(CStadtHandle::Make(0, 1)), nullptr);
  EXPECT_EQ(GetEventSystem().GetFirst(), nullptr);
}

// One town lives a year on the shipped goods data: seven producing offices, traders who bring
// once a week what it lacks and take what it has too much of, a plague and rats in between. Every day its stocks,
// people and prices stay within their bounds.
class TownYear : public CTownFixture {};

// 19200 is the barrel size in the shipped data, and it is used below for the cannons' share of the
// load.
TEST_F(TownYear, StaysWithinItsBoundsForAYear) {
  const SGameDataFiles data;
  const int32_t barrel = GetBarrelSize();
  ASSERT_EQ(barrel, 19200);

  CStadt& town = NewTown();
  town.AddToNation(0, false);
  town.SetStateFlags(NTownFlags::kGovernorSeat);
  nations[0].population = 20000;
  for (uint8_t g = KAFFEE; g <= WERKZEUG; ++g) nations[0].demand[g] = 400000;
  SFakeTrader human;
  human.kind = 0;
  human.attribute = 0;
  human.rank = 3;
  player = AddTrader(human);
  struct SOffice {
    uint8_t kind;
    uint16_t units, houses;
  } plan[] = {{WEIZEN, 60, 3}, {FRUCHT, 60, 3}, {HOLZ, 60, 2}, {MAIS, 60, 2},
              {RUM, 45, 2},    {KAFFEE, 45, 2}, {FLEISCH, 45, 2}};
  // Seven computer offices, each with ten free jobs, set up with the output per worker from the
  // production tables and an enterprise figure.
  for (const SOffice& p : plan) {
    SFakeTrader computer;
    computer.money = 100000;
    CFakeOffice& office = AddOffice(town, AddTrader(computer));
    office.kind = p.kind;
    office.capacity = static_cast<uint16_t>(p.units + 10);
    office.workers = p.units;
    office.houses = p.houses;
    office.outputPerUnit = NProduction::GetOutputPerWorker(p.kind);
    office.enterprises = std::make_unique<CEnterprise>(town.GetHandle(), p.kind);
    office.enterprises->SetFigures(office.capacity, office.workers, 0, 100);
  }
  for (uint8_t g = 0; g < CARDWAREN; ++g) town.GetGoods().AlterUnits(g, 40);
  town.RecountHousing();
  CreateTownDayEvent(town.GetHandle());

  // Conditions scheduled by the town are tracked here with their absolute due times, and ended
  // once the day reaches them.
  std::vector<std::pair<uint32_t, uint8_t>> ends;  // due time and kind of the conditions running
  size_t seenEvents = 0;
  const CFixed16 factor = town.GetTraderPriceFactor(player, CConvoyHandle());
  for (int day = 1; day <= 365; ++day) {
    SCOPED_TRACE(day);
    time = (1000 + day) * 256;
    dayOfMonth = static_cast<uint8_t>(day % 30 + 1);
    if (day == 100) town.SetPlague(true);
    if (day == 200) town.SetRats(true);
    // Only state events new since the last day are added, turning each delay into a due time.
    for (; seenEvents < stateEvents.size(); ++seenEvents)
      ends.push_back({time + stateEvents[seenEvents].delay, stateEvents[seenEvents].kind});
    for (auto it = ends.begin(); it != ends.end();) {
      if (it->first <= time) {
        town.EndCondition(it->second);
        it = ends.erase(it);
      } else {
        ++it;
      }
    }
    // Once a week, each good is raised to stock level 1 if it is below it, and cut to stock level
    // 2 if it is above it.
    if (day % 7 == 0) {
      for (uint8_t g = 0; g < kMarketGoods; ++g) {
        const int32_t units = town.GetGoods().GetUnits(g);
        const int32_t wanted = static_cast<int32_t>(town.GetStockLevel(g, 1)) - units;
        const int32_t surplus = units - static_cast<int32_t>(town.GetStockLevel(g, 2));
        if (wanted > 0) town.AlterGoods(g, wanted);
        if (surplus > 0) town.AlterGoods(g, -surplus);
      }
    }
    GetEventSystem().RunDue(time);

    const CWarenLager& goods = town.GetGoods();
    // The total load must equal all goods amounts plus three barrels per cannon.
    int64_t load = int64_t{goods.GetWeaponCount(KANONEN)} * 3 * barrel;
    for (uint8_t g = 0; g < CARDWAREN; ++g) {
      ASSERT_GE(goods.GetAmount(g), 0);
      ASSERT_LE(goods.GetAmount(g), kMaxAmount);
      load += goods.GetAmount(g);
      // The four thresholds of each good must rise strictly, and the first must be above zero.
      for (uint8_t i = 0; i < 3; ++i) ASSERT_LT(town.GetThreshold(g, i), town.GetThreshold(g, i + 1));
      ASSERT_GT(town.GetThreshold(g, 0), 0u);
    }
    ASSERT_EQ(goods.GetTotalLoad(), load);
    for (uint8_t k = 0; k < CARDWEAPAMMO; ++k) ASSERT_LE(goods.GetWeaponCount(k), 32767);
    ASSERT_LE(town.GetPopulation(), town.GetHousingCapacity());
    ASSERT_EQ(town.GetPopulation(), town.GetHousingCapacity() - town.GetFreeHousing());
    ASSERT_GT(town.GetPopulation(), 0);
    ASSERT_GE(town.GetAlq(), 0);
    ASSERT_LE(town.GetAlq(), Alq(70));  // fewer than 2000 people
    ASSERT_LE(town.GetWealthLevel(), 7);
    ASSERT_LE(town.GetFamineCounter(), 25);
    ASSERT_LE(town.GetSailorCount(), 0x7FFF);
    ASSERT_GE(town.GetExportInterval(), 768u);
    ASSERT_LE(town.GetExportInterval(), 2560u);
    // A barrel's price stays between the cheapest and the dearest factor of its curve.
    for (uint8_t g = 0; g < kMarketGoods; ++g) {
      const int32_t base = GetGoodsBasePrice(g);
      const int32_t sell = GetSellPrice(g, town.GetHandle(), 1);
      const int32_t buy = GetBuyPrice(g, town.GetHandle(), 1, player, CConvoyHandle());
      ASSERT_GE(sell, base * 8 / 10 - 1) << int{g};
      ASSERT_LE(sell, base * 24 / 10) << int{g};
      ASSERT_GE(buy, (int64_t{base} * 9 * factor.GetRaw() / 10 >> 16) - 1) << int{g};
      ASSERT_LE(buy, (int64_t{base} * 26 * factor.GetRaw() / 10 >> 16) + 1) << int{g};
      ASSERT_LE(sell, buy) << int{g};
    }
  }
  // Plague from day 100 and rats from day 200 were both ended by the tracked due times.
  EXPECT_FALSE(town.HasState(kPlague | kRats));  // both ended on time
  EXPECT_GT(offeredShips.size(), 5u);
}

}  // namespace
