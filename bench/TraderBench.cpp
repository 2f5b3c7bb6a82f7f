// The traders and their trading offices: a game day of 60 towns with three offices each
// (two in the towns without the player's) and every trader's daily step, and the company
// value of a player with 20 offices.

#include <benchmark/benchmark.h>

#include "support/GameDataFiles.h"
#include "support/TraderWorld.h"

namespace {
// The economy of the game's own data files, in the world of 60 towns.
struct SBenchEconomy {
  SBenchEconomy() { economy = world.AddEconomy(); }
  SGameDataFiles data;
  CTraderWorld world;
  CTraderWorld::SEconomy economy;
};

// One game day: the towns' days with their offices, spread over the day's 256 ticks, and
// the daily step of the player and the 60 computer traders at its start.
void BM_DayOf60TownsAndTheirTraders(benchmark::State& state) {
  SBenchEconomy bench;
  CWelt& world = GetWelt();
  for (auto _ : state)
    for (uint32_t tick = 0; tick < CWelt::kTicksPerDay; ++tick) world.Tick();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DayOf60TownsAndTheirTraders)->Unit(benchmark::kMicrosecond);

// The player's company value over 60 towns, 20 of them with an office.
void BM_UpdateWealthWith20Offices(benchmark::State& state) {
  SBenchEconomy bench;
  CHaendler& player = *bench.economy.player.Get();
  for (auto _ : state) {
    player.UpdateWealth(player.GetMoney());
    benchmark::DoNotOptimize(player.GetCompanyValue());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateWealthWith20Offices);

}  // namespace

BENCHMARK_MAIN();
