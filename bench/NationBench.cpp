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
  SBenchNations() {
    world.AddEconomy();
    GetSynchronisation().GetRandom().Seed(7);
    for (uint8_t n = 0; n < CNation::kCount; ++n) world.Nation(n).DailyUpdate();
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
// its candidate towns, and the search for a builder.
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
