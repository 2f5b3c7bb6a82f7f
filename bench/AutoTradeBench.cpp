// A day of automatic trade: 100 player convoys on routes of four towns each, in the world of
// the 60 towns at their harbours on the real chart, sailing, arriving, selling, buying and
// choosing their next station as the world's tick drives them.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Simulation/Captain.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Welt.h"
#include "support/NationWorld.h"

namespace {

class CRouteWorld {
 public:
  static constexpr int kConvoys = 100;
  CRouteWorld() {
    towns = world.AddChartTowns(chart, 0, 60);
    const CHaendlerHandle player = world.AddPlayer(50000000).GetHandle();
    for (int i = 0; i < kConvoys; ++i) {
      const size_t first = static_cast<size_t>(i) % towns.size();
      CKonvoi& convoy = world.AddTraderConvoy(player, towns[first], {TYP_FLEUTE, TYP_BRIGG});
      convoy.HireSailors(30);
      convoy.GetCaptainHandle().Get()->SetLevels(2, 2, 2);
      CAutoTradeLogic& route = *convoy.GetAutoTradeRoute();
      for (size_t k = 0; k < 4; ++k) route.AddStation(towns[(first + k * 3) % towns.size()]);
      route.SetActive(true, 0);
      if (route.IsActive()) ++running;
    }
  }
  CRealChart chart;
  CCaptainWorld world;
  std::vector<CStadtHandle> towns;
  int running = 0;
};

void BM_DayOf100RoutedConvoys(benchmark::State& state) {
  CRouteWorld routes;
  if (!routes.chart.loaded || routes.running != CRouteWorld::kConvoys) {
    state.SkipWithError("the routes could not be set up");
    return;
  }
  for (auto _ : state)
    for (uint32_t t = 0; t < CWelt::kTicksPerDay; ++t) GetWelt().Tick();
  state.SetItemsProcessed(state.iterations() * CRouteWorld::kConvoys);
}
BENCHMARK(BM_DayOf100RoutedConvoys)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
