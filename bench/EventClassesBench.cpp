// The world's event classes on the shipped 60-town world after its pre-run and the start of
// play: a day of the standing events alone (the towns' days, the nations' timers, the
// calamities, the statistics, the local traders and the rest), and the event table's save and
// load. The program's components are brought up once, without a window.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Simulation/Events/EventSystem.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "support/ProgramWorld.h"

namespace {
// Taken down at the end of main, while the program's other objects still stand.
std::unique_ptr<CProgramWorld> g_pProgram;

void Game() {
  if (g_pProgram) return;
  g_pProgram = std::make_unique<CProgramWorld>();
  GetGameInfo().Reset();
  GetGameInfo().m_sFirstName = u"Mary";
  GetGameInfo().m_sSurname = u"Reade";
  CProgramWorld::RunStages(2024);
  CProgramWorld::PreRunAndStart();
}

size_t CountEvents() {
  size_t n = 0;
  for (CEventIterator it; it.Next();) ++n;
  return n;
}

// One day of the events due in it; the rest of the world's tick does not run.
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
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  g_pProgram.reset();
  benchmark::Shutdown();
  return 0;
}
