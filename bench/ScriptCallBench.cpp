// Calls into mission scripts: one mission event through CMission::Call to a handler that reads
// its instance table and calls a native function, and a native function called bare from a
// script loop.

#include <benchmark/benchmark.h>

#include "kestrand/Exception.h"
#include "missions/Mission.h"
#include "missions/MissionCreateInfo.h"
#include "missions/MissionHandler.h"
#include "missions/ScriptEnvironment.h"
#include "missions/events/EventCountdown.h"

namespace {
const char* const kScript = R"(
local s = Script_Register('Bench', 'G', MTYPE_GLOBAL)
function s.OnInit(m) return 1 end
function s.OnCreate(m) m.COUNT = 0 end
function s.OnCountdown(m, id)
  m.COUNT = m.COUNT + math.abs(id - m.TOWN % 7)
end
function NativeLoop(n)
  local sum = 0
  for i = 1, n do sum = sum + math.abs(i) end
  return sum
end
)";

CMission& BenchMission() {
  GetMissionHandler()->Reset();
  GetMissionsEnv().DoString(kScript, "bench");
  const CMissionHandle handle = GetMissionHandler()->CreateMission(CMissionCreateInfo(CStadtHandle(), CHaendlerHandle(), "Bench"));
  return *GetMissionHandler()->GetElement(handle);
}

void BM_MissionEventCall(benchmark::State& state) {
  CMission& mission = BenchMission();
  CEventCountdown event(3);
  for (auto _ : state) benchmark::DoNotOptimize(mission.Call(event));
  state.SetItemsProcessed(state.iterations());
  GetMissionHandler()->Reset();
}
BENCHMARK(BM_MissionEventCall);

// A script loop of 1,000 native calls, started by one protected call from the program.
void BM_NativeCall(benchmark::State& state) {
  BenchMission();
  NKestrand::CLuaState& env = GetMissionsEnv();
  for (auto _ : state) {
    env.GetGlobal("NativeLoop");
    env.PushNumber(1000);
    env.Call(1, 1);
    benchmark::DoNotOptimize(env.ToNumber(-1));
    env.Pop(1);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  GetMissionHandler()->Reset();
}
BENCHMARK(BM_NativeCall);
}  // namespace

BENCHMARK_MAIN();
