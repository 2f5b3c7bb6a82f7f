// The object script functions a handler calls over many objects: the position and one goods
// amount of each of 500 convoys of the shipped new game, and 20 goods amounts of each of its 60
// towns, each native called as the script dispatch calls it (inside its guard), on the
// "Missions" environment.

#include <benchmark/benchmark.h>

#include <vector>

#include "BenchProgram.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Ships/ConvoyEnlisted.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Welt.h"
#include "missions/ConvoyFunctions.h"
#include "missions/GlobalArguments.h"
#include "missions/ScriptEnvironment.h"
#include "missions/TownFunctions.h"

namespace {

// The convoys of the new game, topped up with pirates at a hiding place to 500.
const std::vector<CConvoyHandle>& Convoys() {
  static std::vector<CConvoyHandle> convoys;
  if (!convoys.empty()) return convoys;
  benchprogram::StartNewGame(2026);
  CMapPos pos;
  GetSeaMarkerPosTable(CSeaMarkerPosTable::kHidingPlaces).GetEntry(0, pos);
  GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle c) { convoys.push_back(c); });
  while (convoys.size() < 500) {
    const CSchiffHandle ship = CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_BRIGG);
    const CConvoyHandle convoy = CConvoyCreate::NewKonvoiAtSea(pos, ship, CONVOY_PIRATE, PIRATEN_NATION);
    if (!convoy.Get()) break;
    convoys.push_back(convoy);
  }
  return convoys;
}

// One native per convoy, its result dropped; `more` pushes the arguments after the convoy.
template <class FMore>
void OverConvoys(benchmark::State& state, NKestrand::ScriptFunction native, FMore more) {
  const std::vector<CConvoyHandle>& convoys = Convoys();
  NKestrand::CLuaState& env = GetMissionsEnv();
  for (auto _ : state)
    for (const CConvoyHandle convoy : convoys) {
      const int top = env.GetTop();
      env.PushNumber(static_cast<int32_t>(convoy.GetValue()));
      more(env);
      benchmark::DoNotOptimize(native(&env));
      env.SetTop(top);
    }
  state.counters["convoys"] = static_cast<double>(convoys.size());
}

void BM_ConvoyGetPos(benchmark::State& state) {
  OverConvoys(state, Guarded<LUAConvoy_GetPos>, [](NKestrand::CLuaState&) {});
}
BENCHMARK(BM_ConvoyGetPos)->Unit(benchmark::kMicrosecond);

void BM_ConvoyGetGoodsAmount(benchmark::State& state) {
  OverConvoys(state, Guarded<LUAConvoy_GetGoodsAmount>, [](NKestrand::CLuaState& env) { env.PushNumber(5); });
}
BENCHMARK(BM_ConvoyGetGoodsAmount)->Unit(benchmark::kMicrosecond);

// A handler's look at the market: the first 20 goods of every town.
void BM_TownGoodsOfAllTowns(benchmark::State& state) {
  Convoys();  // the same game
  std::vector<CStadtHandle> towns;
  GetWelt().Towns().WalkTakingNextFirst([&](CStadtHandle t) { towns.push_back(t); });
  NKestrand::CLuaState& env = GetMissionsEnv();
  for (auto _ : state)
    for (const CStadtHandle town : towns)
      for (int32_t goods = 0; goods < 20; ++goods) {
        const int top = env.GetTop();
        env.PushNumber(static_cast<int32_t>(town.GetValue()));
        env.PushNumber(goods);
        benchmark::DoNotOptimize(Guarded<LUATown_GetGoodsAmount>(&env));
        env.SetTop(top);
      }
  state.counters["towns"] = static_cast<double>(towns.size());
}
BENCHMARK(BM_TownGoodsOfAllTowns)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return benchprogram::RunAll(argc, argv); }
