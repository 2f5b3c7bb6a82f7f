// A new game from the game's own data, as the loading sequence builds it: each stage of the
// set-up on its own, the whole set-up, the 90-day pre-run of the new world, and one tick of the
// world the player then starts in. The program's components are brought up once, without a
// window.

#include <benchmark/benchmark.h>

#include "BenchProgram.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"

namespace {
using benchprogram::ChooseStart;
using benchprogram::Program;

// One stage (the argument), the stages before and after it untimed: a few whole new games.
void BM_NewGameStage(benchmark::State& state) {
  Program();
  CSynchronisation& sync = GetSynchronisation();
  const auto stage = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ChooseStart();
    sync.SetNewGameSeed(2024);
    for (int32_t s = 0; s < stage; ++s) sync.NewGameStep();
    state.ResumeTiming();
    benchmark::DoNotOptimize(sync.NewGameStep());
    state.PauseTiming();
    while (sync.NewGameStep() != CSynchronisation::kNewGameDone) {
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_NewGameStage)->DenseRange(0, 10)->Iterations(5)->Unit(benchmark::kMillisecond);

// All stages: the world of a new game, before its pre-run.
void BM_NewGameStages(benchmark::State& state) {
  Program();
  for (auto _ : state) {
    ChooseStart();
    CProgramWorld::RunStages(2024);
  }
}
BENCHMARK(BM_NewGameStages)->Unit(benchmark::kMillisecond);

// The pre-run: 90 days of the new world with its computer traders.
void BM_PreRun(benchmark::State& state) {
  Program();
  CSynchronisation& sync = GetSynchronisation();
  for (auto _ : state) {
    state.PauseTiming();
    ChooseStart();
    CProgramWorld::RunStages(2024);
    state.ResumeTiming();
    while (sync.PreRunStep() < 25) {
    }
  }
  state.SetItemsProcessed(state.iterations() * CSynchronisation::kPreRunTicks);
}
BENCHMARK(BM_PreRun)->Iterations(5)->Unit(benchmark::kMillisecond);

// A tick of the world the player starts in (the day's work every 256th).
void BM_NewWorldTick(benchmark::State& state) {
  benchprogram::StartNewGame();
  CSynchronisation& sync = GetSynchronisation();
  uint32_t tick = 0;
  for (auto _ : state) sync.DoTick(++tick % 8 == 0);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewWorldTick);
}  // namespace

int main(int argc, char** argv) { return benchprogram::RunAll(argc, argv); }
