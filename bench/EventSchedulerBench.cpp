// The game-time event scheduler: scheduling and running 100,000 events.

#include <benchmark/benchmark.h>

#include "Simulation/Events/EventSystem.h"
#include "Simulation/Random.h"

namespace {
uint32_t g_uWorldTime = 0;

// Asks for another run after `m_uDelay` ticks until it has run `m_iRuns` times.
class CBenchEvent : public CEventBase {
 public:
  static constexpr uint8_t kClass = 47;
  CBenchEvent(int32_t runs = 1, uint32_t delay = 0) : m_iRuns(runs), m_uDelay(delay) {}
  uint8_t GetType() const override { return kClass; }
  void Save(MemStream&) const override {}
  void Load(MemStream&, uint32_t) override {}
  uint32_t Work() override { return --m_iRuns > 0 ? m_uDelay : 0; }

 private:
  int32_t m_iRuns;
  uint32_t m_uDelay;
};
const uint8_t kRegistered = CEventBase::RegisterClass(CBenchEvent::kClass, []() -> CEventBase* { return new CBenchEvent; });

CEventSystem& FreshSystem() {
  (void)kRegistered;
  CEventSystem& system = GetEventSystem();
  system.Clear();
  system.SetWorldClock([] { return g_uWorldTime; });
  g_uWorldTime = 0;
  return system;
}

void RunUntilEmpty(CEventSystem& system) {
  while (system.GetFirst()) system.RunDue(++g_uWorldTime);
}

// 100,000 one-shot events scheduled and run with `range(0)` of them waiting at any time:
// each event that runs schedules the next one, due 1 to 2,560 ticks (ten days) later,
// until 100,000 have been scheduled. Scheduling walks the due list from its head, so the
// cost per event grows with the number waiting. (The table holds at most 65,504 events,
// so 100,000 cannot wait at once.)
int32_t g_iToSchedule = 0;
CRandom g_Random;

class CChainEvent : public CBenchEvent {
 public:
  uint32_t Work() override {
    if (g_iToSchedule > 0) {
      --g_iToSchedule;
      (new CChainEvent)->Schedule(g_uWorldTime + 1 + g_Random.Next() % 2560);
    }
    return 0;
  }
};

void BM_ScheduleAndRun100k(benchmark::State& state) {
  const int32_t waiting = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    CEventSystem& system = FreshSystem();
    g_Random.Seed(1);
    g_iToSchedule = 100000 - waiting;
    for (int32_t i = 0; i < waiting; ++i) (new CChainEvent)->Schedule(1 + g_Random.Next() % 2560);
    RunUntilEmpty(system);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ScheduleAndRun100k)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A running game's pattern: `range(0)` standing events, each running every day at its own
// tick of the day, until 100,000 runs have happened.
void BM_SteadyDailyEvents(benchmark::State& state) {
  const int32_t standing = static_cast<int32_t>(state.range(0));
  const int32_t runsEach = 100000 / standing;
  for (auto _ : state) {
    CEventSystem& system = FreshSystem();
    for (int32_t i = 0; i < standing; ++i) (new CBenchEvent(runsEach, 256))->Schedule(1 + i % 256);
    RunUntilEmpty(system);
  }
  state.SetItemsProcessed(state.iterations() * standing * runsEach);
}
BENCHMARK(BM_SteadyDailyEvents)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
