// The market: pricing a purchase and a sale through the factor curve, and the daily update of
// the 60 towns of a world.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchTownWorld.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/ProductionTables.h"

namespace {
using namespace NGoods;
using benchtowns::CBenchWorld;

// A town whose stock of each goods lies somewhere on its curve; quotes go round the goods and
// sizes of 1 to 40 barrels so that every band is priced.
void BM_SellPrice(benchmark::State& state) {
  CBenchWorld world;
  const CStadtHandle town = world.Town(7).GetHandle();
  uint32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetSellPrice(static_cast<uint8_t>(i % kMarketGoods), town, static_cast<int16_t>(i % 40 + 1)));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SellPrice);

void BM_BuyPrice(benchmark::State& state) {
  CBenchWorld world;
  const CStadtHandle town = world.Town(7).GetHandle();
  const CHaendlerHandle trader = CHaendlerHandle::Make(3, 1);
  uint32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        GetBuyPrice(static_cast<uint8_t>(i % kMarketGoods), town, static_cast<int16_t>(i % 40 + 1), trader, CConvoyHandle()));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuyPrice);

// The daily update of all 60 towns, one game day per iteration.
void BM_DailyUpdate60Towns(benchmark::State& state) {
  CBenchWorld world;
  for (auto _ : state) {
    world.NextDay();
    for (uint16_t i = 0; i < 60; ++i) world.Town(i).DailyUpdate();
  }
  state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_DailyUpdate60Towns);

}  // namespace

BENCHMARK_MAIN();
