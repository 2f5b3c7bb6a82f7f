// The nations on the 60-town economy of the trader benchmark (every town with the offices of
// two computer traders, every third with one of the player): the four nations' daily update
// and one nation's enterprise planning.

#include <benchmark/benchmark.h>

#include "Simulation/Nation.h"
#include "Synchronisation/Synchronisation.h"
#include "support/GameDataFiles.h"
#include "support/NationWorld.h"

namespace {
struct SBenchNations {
  // Each town allows the two kinds its offices make and a third (wood in every third town);
  // ten game days settle the towns' people, stock and thresholds.
  SBenchNations() {
    const CTraderWorld::SEconomy economy = world.AddEconomy();
    for (size_t i = 0; i < economy.towns.size(); ++i) {
      const auto kind = [i](size_t k) { return static_cast<uint16_t>(1u << ((i + k) % NGoods::kProducible)); };
      CStadt& town = *economy.towns[i].Get();
      town.InitRegion(4, 8, kind(0) | kind(5) | (i % 3 == 0 ? uint16_t{1u << NGoods::HOLZ} : kind(9)));
      // The buildings under way are finished: nothing holds a kind back from the planning.
      for (STownHouse& house : world.houses[town.GetHandle().GetIndex()]) house.built = true;
      CKontor::ForEachInTown(town, [](CKontor& office) { office.UpdateEnterprises(); });
    }
    GetSynchronisation().GetRandom().Seed(7);
    for (uint32_t tick = 0; tick < 10 * CWelt::kTicksPerDay; ++tick) GetWelt().Tick();
    world.builds.clear();
  }
  SGameDataFiles data;
  CNationWorld world;
};

// The four nations' statistics over the 60 towns: one game day's nation step.
void BM_NationsDailyUpdate60Towns(benchmark::State& state) {
  SBenchNations bench;
  for (auto _ : state)
    for (uint8_t n = 0; n < CNation::kCount; ++n) bench.world.Nation(n).DailyUpdate();
  state.SetItemsProcessed(state.iterations() * CNation::kCount);
}
BENCHMARK(BM_NationsDailyUpdate60Towns);

// One planning of nation 0: the needs and production of 60 towns and 120 computer offices,
// its candidate towns, and the search for a builder, who builds (the building itself is the
// buildings' and not timed).
void BM_PlanEnterprise60Towns(benchmark::State& state) {
  SBenchNations bench;
  size_t built = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench.world.Nation(0).PlanEnterprise());
    built += bench.world.builds.size();
    bench.world.builds.clear();
  }
  state.counters["built"] = static_cast<double>(built) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlanEnterprise60Towns);

}  // namespace

BENCHMARK_MAIN();
