/*
 * Checks the shipped town plot files and the towns built on them. The first test loads every town
 * plot and then every fourth of the plots beyond the towns, and checks where the harbour, gates,
 * towers and sites lie, using a breadth-first walk that counts steps to the nearest cell of a
 * given code. The second test builds a new-game town on each town plot and checks its house
 * counts. The third test runs three towns through a year of ticks and compares the house list's
 * running counters with a fresh recount after every day.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/EventTownDay.h"
#include "Simulation/Towns/FarmSpots.h"
#include "support/BuildTree.h"
#include "support/BuildingWorld.h"

namespace {
using namespace NBuildings;

std::string PlotPath(uint32_t n) {
  return SourcePath("data/towns/") + NTownNames::GetName(n) + "_Stadtplatz.tow";
}

// Walk steps from a cell to the nearest cell of a code, up to a limit (the limit + 1 when none).
int StepsTo(const CHouseMap& map, SMapPos from, uint8_t code, int limit) {
  // Breadth-first search: dist of -1 marks an unvisited cell, and head walks the growing queue.
  // Cells leave the queue in order of distance, so the first cell found with the code is a nearest
  // one. A cell already at the limit is not expanded, which bounds the search. With limit 1, the
  // result is 0 when the start cell has the code, 1 when a neighbour has it, and 2 otherwise.
  std::vector<int> dist(CHouseMap::kCells, -1);
  std::vector<int32_t> queue = {from.Index()};
  dist[from.Index()] = 0;
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t i = queue[head];
    if (map.GetCode(i) == code) return dist[i];
    if (dist[i] == limit) continue;
    // Each row holds 226 cells. Neighbours are the four single steps on the walk grid, mapped back
    // to cells. A step that CellOfWalk cannot map back to a cell is skipped.
    const int32_t x = CHouseMap::WalkX(i / 226, i % 226), y = CHouseMap::WalkY(i / 226, i % 226);
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      uint8_t r = 0, c = 0;
      if (!NFarmSpots::CellOfWalk(x + dx, y + dy, r, c)) continue;
      const int32_t n = CHouseMap::IndexOf(r, c);
      // A cell gets its distance only when it is first reached, and that is its shortest distance.
      if (dist[n] < 0) {
        dist[n] = dist[i] + 1;
        queue.push_back(n);
      }
    }
  }
  return limit + 1;
}

bool IsLand(const CHouseMap& map, SMapPos pos) {
  // An unset position never counts as land. Land is any code below kWater.
  return pos.IsSet() && map.GetCodeAt(pos.row, pos.column) < CHouseMap::kWater;
}

// Counters recounted from a town's houses, as the house list keeps them.
CHouseList::SCounts Recounted(const CHouseList& houses, uint16_t& towerSlots) {
  // A cannon tower raises towers, raises builtTowers only when it is built, and sets the bit of
  // its slot in towerSlots. Two towers in one slot set a single bit.
  CHouseList::SCounts counts;
  towerSlots = 0;
  houses.ForEach([&](const CHouse& h) {
    const uint8_t type = h.GetType();
    if (IsResidential(type)) ++counts.residential;
    if (type == kWarehouse) ++counts.warehouses;
    if (type < 16) ++counts.enterprises;
    if (type == kMarketStall) ++counts.stalls;
    if (type == kCannonTower) {
      ++counts.towers;
      counts.builtTowers = static_cast<uint8_t>(counts.builtTowers + h.IsBuilt());
      towerSlots = static_cast<uint16_t>(towerSlots | (1u << h.GetTowerSlot()));
    }
  });
  return counts;
}
}  // namespace

TEST(TownPlots, ShippedPlotsPlaceEverySiteWhereItsRoleWantsIt) {
  // Steps by one up to kTownCount and by four after that, so the later plots are sampled.
  for (uint32_t n = 0; n < NTownNames::kPlotCount; n += (n < NTownNames::kTownCount ? 1 : 4)) {
    SCOPED_TRACE(NTownNames::GetName(n));
    std::ifstream in(PlotPath(n), std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file is loaded only when it has the exact record size and starts with the version byte.
    ASSERT_EQ(bytes.size(), CHouseMap::kRecordSize);
    ASSERT_EQ(bytes[0], CHouseMap::kVersion);
    CHouseMap map;
    MemStream stream(bytes.data(), bytes.size());
    map.Load(stream);

    EXPECT_LE(map.GetSeaSide(), 7);
    // Adding 9 keeps the operand positive. A ship side one step before the sea side gives 0, the
    // same side gives 1, and one step after gives 2. With sea side 0, ship side 2 gives 3 and
    // fails.
    EXPECT_LE((map.GetShipSide() - map.GetSeaSide() + 9) % 8, 2);  // the sea side or beside it
    EXPECT_EQ(map.GetCodeAt(map.GetCentre().row, map.GetCentre().column), CHouseMap::kFixed);
    // The harbour cell is water or borders water.
    EXPECT_LE(StepsTo(map, map.GetHarbourPos(), CHouseMap::kWater, 1), 1);
    // With limit 6, the land position passes at 4 to 7 steps from water, where 7 means no water
    // within the limit.
    EXPECT_GE(StepsTo(map, map.GetLandPos(), CHouseMap::kWater, 6), 4);
    ASSERT_GE(map.GetBerthCount(), 4);
    for (uint32_t b = 0; b < map.GetBerthCount(); ++b)
      EXPECT_EQ(map.GetCodeAt(map.GetBerth(b).row, map.GetBerth(b).column), CHouseMap::kWater);
    for (uint32_t g = 0; g < 2; ++g) {
      // Masking off the low bit accepts codes 0 and 1.
      EXPECT_EQ(map.GetCodeAt(map.GetGate(g).row, map.GetGate(g).column) & ~1, 0);  // the gate cell itself stays ground
      EXPECT_GE(StepsTo(map, map.GetGate(g), CHouseMap::kWater, 8), 8);
    }
    for (uint32_t t = 0; t < 10; ++t) {
      const SMapPos site = map.GetTowerSite(t);
      EXPECT_EQ(map.GetCodeAt(site.row, site.column), CHouseMap::kFixed);
      // Behind the quay, or behind the plot's edge where a harbour battle's open sea meets it
      // (whether the ships reach it is the harbour battle's geometry test).
      EXPECT_LE(std::min(StepsTo(map, site, CHouseMap::kWater, 18), StepsTo(map, site, CHouseMap::kOutside, 18)), 18);
    }
    for (uint32_t s = 0; s < 4; ++s) EXPECT_TRUE(IsLand(map, map.GetSiteRecord(s).GetPos()));
    EXPECT_LE(StepsTo(map, map.GetSiteRecord(2).GetPos(), CHouseMap::kWater, 3), 3);  // the shipyard
    // The tavern's row and column are taken from the variantHigh bytes of site records 1 and 2.
    const SMapPos tavern{map.GetSiteRecord(1).variantHigh, map.GetSiteRecord(2).variantHigh};
    EXPECT_TRUE(IsLand(map, tavern));
    for (uint32_t s = 0; s < 8; ++s)
      EXPECT_EQ(map.GetCodeAt(map.GetMoreSite(s).row, map.GetMoreSite(s).column), CHouseMap::kOpen);
    EXPECT_LE(map.GetMoreSite(0).variantHigh, 3);
    for (uint32_t e = 0; e < 4; ++e) EXPECT_TRUE(IsLand(map, map.GetExtraSite(e)));
    int32_t plots = 0, water = 0;
    for (int32_t i = 0; i < CHouseMap::kCells; ++i) {
      plots += map.GetCode(i) == CHouseMap::kPlot;
      water += map.GetCode(i) == CHouseMap::kWater;
    }
    EXPECT_GT(plots, 3000);
    EXPECT_GT(water, 2000);
    CStadtGebiete districts;
    districts.Build(map);
    EXPECT_GE(districts.GetCount(), 8u);
  }
}

TEST(TownPlots, EveryPlotTakesANewGameTown) {
  CBuildingWorld world;
  world.AddPlayer();
  const std::vector<uint8_t> goods = {NGoods::WEIZEN, NGoods::ZUCKER, NGoods::TABAK, NGoods::HOLZ, NGoods::RUM};
  // All towns are built in one world, one town per town plot.
  for (uint8_t n = 0; n < NTownNames::kTownCount; ++n) {
    SCOPED_TRACE(NTownNames::GetName(n));
    const CBuildingWorld::SNewTown built = world.AddNewGameTown(n, goods, 4, true);
    const CStadt& town = *built.town.Get();
    EXPECT_EQ(built.enterprises, 20u);
    EXPECT_EQ(town.GetHouseList().GetEnterprises(), 20);
    EXPECT_GE(built.houses, 18u);
    EXPECT_EQ(town.GetHouseList().GetResidential(), built.houses);
    EXPECT_EQ(town.GetHouseList().GetTowers(), 5);
    EXPECT_EQ(town.GetHouseList().GetStalls(), 1);
    EXPECT_EQ(town.GetHouseList().FindFirst(kChurch) == CHouseHandle(), false);
    ASSERT_EQ(world.CountLetters(60), 0u);  // the town never ran full
    // The merchant's office counts them all, built.
    const CKontor& office = *FindKontor(built.merchant, built.town);
    EXPECT_EQ(office.GetBuilding().GetEnterprises(), 20);
    EXPECT_EQ(office.GetBuilding().GetEnterprisesPending(), 0);
  }
}

TEST(TownPlots, AYearOfTownDaysKeepsTheCountersEqualToARecount) {
  CBuildingWorld world;
  world.AddPlayer(100000);
  std::vector<CStadtHandle> towns;
  const std::vector<uint8_t> goods[3] = {{NGoods::WEIZEN, NGoods::MAIS, NGoods::FLEISCH},
                                         {NGoods::HOLZ, NGoods::LEHMZIEGEL, NGoods::ZUCKER, NGoods::RUM},
                                         {NGoods::BAUMWOLLE, NGoods::KLEIDUNG, NGoods::KAFFEE}};
  for (uint8_t k = 0; k < 3; ++k) {
    const CBuildingWorld::SNewTown built = world.AddNewGameTown(static_cast<uint8_t>(20 + k), goods[k], 3, k == 0);
    world.BringToLife(built, 400, 500);
    CEventTownDay::Create(built.town);
    towns.push_back(built.town);
  }
  CWelt& welt = GetWelt();
  // ASSERT stops at the first day whose counters differ from the recount, and the message names
  // that day.
  for (int day = 1; day <= 365; ++day) {
    for (uint32_t tick = 0; tick < CWelt::kTicksPerDay; ++tick) welt.Tick();
    for (CStadtHandle handle : towns) {
      const CHouseList& houses = handle.Get()->GetHouseList();
      uint16_t slots = 0;
      const CHouseList::SCounts counts = Recounted(houses, slots);
      ASSERT_EQ(houses.GetCounts().residential, counts.residential) << "day " << day;
      ASSERT_EQ(houses.GetCounts().warehouses, counts.warehouses) << "day " << day;
      ASSERT_EQ(houses.GetCounts().enterprises, counts.enterprises) << "day " << day;
      ASSERT_EQ(houses.GetCounts().stalls, counts.stalls) << "day " << day;
      ASSERT_EQ(houses.GetCounts().towers, counts.towers) << "day " << day;
      ASSERT_EQ(houses.GetCounts().builtTowers, counts.builtTowers) << "day " << day;
      ASSERT_EQ(houses.GetTowerSlots(), slots) << "day " << day;
    }
  }
  // The towns lived: people, stalls and streets.
  for (CStadtHandle handle : towns) {
    const CStadt& town = *handle.Get();
    EXPECT_GT(town.GetPopulation(), 1000);
    EXPECT_GE(town.GetHouseList().GetStalls(), 1);
    EXPECT_GT(town.GetStreetExpansions(), 0);
  }
}
