// The world's event classes on the shipped 60-town world after its pre-run and the start of
// play: a day of the standing events alone (the towns' days, the nations' timers, the
// calamities, the statistics, the local traders and the rest), and the event table's save and
// load. The program's components are brought up once, without a window.

#include <benchmark/benchmark.h>

#include <vector>

#include "BenchProgram.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"

namespace {
void Game() {
  static bool started = false;
  if (started) return;
  started = true;
  benchprogram::StartNewGame();
}

size_t CountEvents() {
  size_t n = 0;
  for (CEventIterator it; it.Next();) ++n;
  return n;
}

void BM_EventTableSave(benchmark::State& state) {
  Game();
  size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> image = MemStream::SaveTwoPass([](MemStream& s) { GetEventSystem().Save(s); });
    bytes = image.size();
    benchmark::DoNotOptimize(image.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EventTableSave)->Unit(benchmark::kMicrosecond);

void BM_EventTableLoad(benchmark::State& state) {
  Game();
  const std::vector<uint8_t> image = MemStream::SaveTwoPass([](MemStream& s) { GetEventSystem().Save(s); });
  for (auto _ : state) {
    std::vector<uint8_t> copy = image;
    MemStream in(copy.data(), copy.size());
    GetEventSystem().Load(in, 2000);
  }
  state.counters["events"] = static_cast<double>(CountEvents());
}
BENCHMARK(BM_EventTableLoad)->Unit(benchmark::kMicrosecond);

// One day of the events due in it; the rest of the world's tick does not run. Registered last:
// every iteration ages the world by a day (the statistics grow), and the save and load above
// measure the table at the start of play.
void BM_StandingEventsDay(benchmark::State& state) {
  Game();
  CWelt& world = GetWelt();
  for (auto _ : state)
    for (uint32_t tick = 0; tick < CWelt::kTicksPerDay; ++tick) {
      world.SetTime(world.GetGameTime() + 1);
      GetEventSystem().RunDue(world.GetGameTime());
    }
  state.counters["events"] = static_cast<double>(CountEvents());
}
BENCHMARK(BM_StandingEventsDay)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) { return benchprogram::RunAll(argc, argv); }
