// The world-wide script functions that walk the world: the convoy list over 500 convoys, the
// daily consumption over every town of the shipped new game, and a free sea point on a circle.
// Each native is called as the script dispatch calls it, on the "Missions" environment.

#include <benchmark/benchmark.h>

#include <memory>

#include "Simulation/ConvoyCreate.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Ships/ConvoyEnlisted.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Welt.h"
#include "missions/GlobalConvoyFunctions.h"
#include "missions/GlobalSeaFunctions.h"
#include "missions/GlobalTownFunctions.h"
#include "missions/ScriptEnvironment.h"
#include "support/ProgramWorld.h"

namespace {
std::unique_ptr<CProgramWorld> g_pProgram;

size_t CountConvoys() {
  size_t n = 0;
  GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle) { ++n; });
  return n;
}

size_t CountTowns() {
  size_t n = 0;
  GetWelt().Towns().WalkTakingNextFirst([&](CStadtHandle) { ++n; });
  return n;
}

CMapPos SeaPos() {
  CMapPos pos;
  GetSeaMarkerPosTable(CSeaMarkerPosTable::kHidingPlaces).GetEntry(0, pos);
  return pos;
}

// The shipped new game, its convoys topped up with pirates at sea to 500.
void World() {
  if (g_pProgram) return;
  g_pProgram = std::make_unique<CProgramWorld>();
  GetGameInfo().Reset();
  CProgramWorld::RunStages(2026);
  CProgramWorld::PreRunAndStart();
  const CMapPos pos = SeaPos();
  while (CountConvoys() < 500) {
    const CSchiffHandle ship = CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_BRIGG);
    if (!CConvoyCreate::NewKonvoiAtSea(pos, ship, CONVOY_PIRATE, PIRATEN_NATION).Get()) break;
  }
}

// Pushes the arguments, calls the native and drops what it left.
template <class FPush>
void CallNative(NKestrand::ScriptFunction native, FPush push) {
  NKestrand::CLuaState& env = GetMissionsEnv();
  const int top = env.GetTop();
  push(env);
  benchmark::DoNotOptimize(native(&env));
  env.SetTop(top);
}

void BM_GetConvoyList(benchmark::State& state) {
  World();
  const auto type = static_cast<int32_t>(state.range(0));
  for (auto _ : state)
    CallNative(LUAGlobal_GetConvoyList, [&](NKestrand::CLuaState& env) {
      env.PushNumber(type);
      env.PushNumber(-1);
    });
  state.counters["convoys"] = static_cast<double>(CountConvoys());
}
BENCHMARK(BM_GetConvoyList)->Arg(CONVOY_PIRATE)->Arg(CONVOY_MILITARY)->Unit(benchmark::kMicrosecond);

void BM_GetDailyConsumption(benchmark::State& state) {
  World();
  for (auto _ : state) CallNative(LUAGlobal_GetDailyConsumption, [](NKestrand::CLuaState&) {});
  state.counters["towns"] = static_cast<double>(CountTowns());
}
BENCHMARK(BM_GetDailyConsumption)->Unit(benchmark::kMicrosecond);

void BM_FindPosOnCircle(benchmark::State& state) {
  World();
  const CMapPos centre = SeaPos();
  const auto radius = static_cast<int32_t>(state.range(0));
  for (auto _ : state)
    CallNative(LUAGlobal_FindPosOnCircle, [&](NKestrand::CLuaState& env) {
      const int table = env.PushNewTable();
      env.PushString("X");
      env.PushNumber(centre.x);
      env.PushString("Y");
      env.PushNumber(centre.y);
      env.SetFields(table);
      env.PushNumber(radius);
    });
}
BENCHMARK(BM_FindPosOnCircle)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_pProgram.reset();
  return 0;
}
