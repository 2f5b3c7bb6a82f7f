// The world tick over the world as it stands: every subsystem that registers its objects and
// services with the world makes the tick do more, so the figure falls as the game grows.

#include <benchmark/benchmark.h>

#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"

namespace {
// A new game's world, as the new-game sequence leaves it.
CWelt& NewGameWorld() {
  CWelt& world = GetWelt();
  world.NewWorld();
  world.SetTime(CSynchronisation::kDefaultStartTime);
  return world;
}

void BM_WorldTick(benchmark::State& state) {
  CWelt& world = NewGameWorld();
  for (auto _ : state) world.Tick();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorldTick);

// One frame of the running game at fast-forward: eight ticks and the frame's own work.
void BM_FrameAtFastForward(benchmark::State& state) {
  NewGameWorld();
  CSynchronisation& sync = GetSynchronisation();
  uint32_t now = 0;
  sync.SetClockSource([&now] { return now; });
  sync.SetFastForward(true);
  sync.Resume();
  for (auto _ : state) {
    now += 8 * CSynchronisation::kFastForwardTickLength;
    sync.Step();
  }
  state.SetItemsProcessed(state.iterations() * 8);
  sync.Pause();
  sync.SetClockSource(nullptr);
}
BENCHMARK(BM_FrameAtFastForward);
}  // namespace

BENCHMARK_MAIN();
