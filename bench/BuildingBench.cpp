// The towns' buildings: the daily building step of 60 new-game towns, placing all the
// buildings of a new-game town, the build cursor's mask and the check of a town's streets.

#include <benchmark/benchmark.h>

#include <vector>

#include "support/BuildingWorld.h"

namespace {
using namespace NBuildings;

const std::vector<uint8_t> kGoods = {NGoods::ZUCKER, NGoods::TABAK, NGoods::HOLZ, NGoods::RUM, NGoods::LEHMZIEGEL};

// 60 new-game towns on the shipped plots, each with five goods of three enterprises, their
// houses, people at work and goods at the market, and streets to their full districts.
struct SBenchTowns {
  SBenchTowns() {
    world.AddPlayer(100000);
    for (uint8_t n = 0; n < 60; ++n) {
      const CBuildingWorld::SNewTown built = world.AddNewGameTown(n, kGoods, 3, n % 10 == 0);
      world.BringToLife(built, 500);
      CStadt& town = *built.town.Get();
      while (town.ExpandStreets()) {
      }
      towns.push_back(built);
    }
  }
  CBuildingWorld world;
  std::vector<CBuildingWorld::SNewTown> towns;
};

// One new-game town on the plot of Havana.
struct SBenchTown {
  SBenchTown() {
    world.AddPlayer(100000);
    built = world.AddNewGameTown(25, kGoods, 3);
  }
  CStadt& Town() const { return *built.town.Get(); }
  CBuildingWorld world;
  CBuildingWorld::SNewTown built;
};

// One day of every town's building part: finished houses, the counters, the recount with the
// residential levels, the market stalls and the streets.
void BM_DailyBuildingsOf60Towns(benchmark::State& state) {
  SBenchTowns bench;
  for (auto _ : state)
    for (const CBuildingWorld::SNewTown& built : bench.towns) {
      CStadt& town = *built.town.Get();
      town.CompleteDueHouses();
      uint32_t people = town.GetPopulation();
      town.GetCounters().DailyStep(people, town, town.GetWealthLevel());
      town.DailyBuildings();
    }
  state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_DailyBuildingsOf60Towns)->Unit(benchmark::kMicrosecond);

// All the buildings of a new-game town placed on a fresh plot: the public buildings, 15
// enterprises of five goods and their 12 or 13 houses.
void BM_PlaceTheBuildingsOfANewGameTown(benchmark::State& state) {
  SBenchTown bench;
  CStadt& town = bench.Town();
  const CBuildingWorld::SNewTown& built = bench.built;
  size_t placed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    town.GetHouseList().Clear();
    town.SetupHouseMap(25, false);
    town.ClearStateBits(NTownState::kStandardBuildings);
    FindKontor(built.merchant, built.town)->UpdateEnterprises();
    state.ResumeTiming();
    for (uint8_t type : {kMarketStall, kTavern, kShipyard, kChurch, kCannonTower, kCannonTower})
      placed += town.CreateBuilding(CHaendlerHandle(), type, false);
    for (uint8_t g : kGoods)
      for (int k = 0; k < 3; ++k) placed += town.CreateBuilding(built.merchant, g, false);
    for (int k = 0; k < 12; ++k) placed += town.CreateBuilding(built.merchant, kFirstResidential, false);
  }
  benchmark::DoNotOptimize(placed);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlaceTheBuildingsOfANewGameTown)->Unit(benchmark::kMicrosecond);

// The build cursor's mask for a house and for a farm the player can extend, computed anew.
void BM_FillBuildMask(benchmark::State& state) {
  SBenchTown bench;
  CStadt& town = bench.Town();
  CreateKontor(GetPlayerHandle(), bench.built.town);
  town.GrantLicence(0);
  town.CreateBuilding(GetPlayerHandle(), NGoods::TABAK, false);
  const uint8_t code = GetObjectOfType(state.range(0) ? uint8_t{NGoods::TABAK} : kFirstResidential);
  std::vector<uint8_t> mask(CHouseMap::kCells);
  for (auto _ : state) benchmark::DoNotOptimize(town.FillBuildMask(mask.data(), code, 1));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillBuildMask)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The check of a town's streets after its map changed: with nothing in the way, and with a
// new building on one of them (cut back, bridged, connected; the street restored afterwards).
void BM_Validate(benchmark::State& state) {
  SBenchTowns bench;
  CStadt& town = *bench.towns[25].town.Get();
  CHouseMap& map = town.GetHouseMap();
  CStreetSystem& streets = town.GetStreets();
  const CHouseMap clean = map;
  const std::vector<CStreetSystem::SSegment> segments = streets.GetSegments();
  const CStreetSystem::SSegment target = segments[segments.size() / 2];
  size_t kept = 0;
  for (auto _ : state) {
    if (state.range(0)) {
      state.PauseTiming();
      map = clean;
      streets.Clear();
      for (const CStreetSystem::SSegment& s : segments) streets.AddSegmentUnmarked(s.First(), s.Second());
      map.PlaceFootprint(target.row2, target.column2, 6, 6, true);
      state.ResumeTiming();
    }
    map.SetDirty(CHouseMap::kDirtyStreets);
    streets.Validate(map);
    kept += streets.GetSegments().size();
  }
  benchmark::DoNotOptimize(kept);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Validate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
