// The world tick over the world as it stands: every subsystem that registers its objects and
// services with the world makes the tick do more, so the figure falls as the game grows. And
// the tick of a world at sea: 30 towns on the real chart, 500 computer convoys sailing between
// them and five storms crossing the chart, so that the time of one convoy's step can be read
// off.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "support/ConvoyWorld.h"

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

// 500 convoys that keep sailing for as long as the benchmark runs: navies patrolling between
// the towns of their nations, armed pirates raiding from three islands, computer traders
// trading between the towns, and mission convoys circling; convoys that meet fight it out in
// automatic battles. Four nations at war in two pairs; five storms at a time cross the chart;
// a fixed seed.
class CSeaWorld {
 public:
  static constexpr int kConvoys = 500;
  static constexpr size_t kStorms = 5;

  CSeaWorld() {
    GetWelt().GetRandom().Seed(500);
    m_World.wars.insert({0, 1});
    m_World.wars.insert({2, 3});
    for (const CMapPos island : {CMapPos(1900, 1700), CMapPos(3000, 1500), CMapPos(1000, 1400)})
      m_World.islands.Add(island);
    const std::vector<CStadtHandle> towns = m_World.AddChartTowns(m_Chart, 0, 30);
    m_World.UseComputerTrading();
    std::vector<CHaendlerHandle> traders;
    for (size_t i = 0; i < 20; ++i) {
      CHaendler& trader = m_World.AddTrader(static_cast<uint8_t>(i % 4));
      trader.SetHomeTown(towns[i]);
      traders.push_back(trader.GetHandle());
    }
    CRandom random;
    random.Seed(501);
    const auto anywhere = [&random] {
      return CMapPos(static_cast<int16_t>(random.Next() % 4800), static_cast<int16_t>(random.Next() % 3800));
    };
    for (int i = 0; i < kConvoys; ++i) {
      switch (i % 4) {
        case 0:
          CConvoyCreate::NewKonvoiMilitary(static_cast<uint8_t>(i % 3), anywhere(), towns[i % towns.size()].GetValue());
          break;
        case 1: {
          CKonvoi& pirates = m_World.AddSeaConvoy(CONVOY_PIRATE, 4, anywhere(), {TYP_KORVETTE, TYP_PIRATENBARKE});
          pirates.GetShip(0)->SetBattleShip(true);
          pirates.FullyEquip();
          break;
        }
        case 2: {
          CKonvoi& trading = m_World.AddTraderConvoy(traders[i % traders.size()], towns[i % towns.size()],
                                                     {TYP_BRIGG, TYP_HANDELSFLEUTE});
          trading.SetTradeDestTown(towns[(i + 7) % towns.size()]);
          trading.StarteFahrtZu(trading.GetTradeDestTown());
          break;
        }
        default: {
          CKonvoi& mission = m_World.AddSeaConvoy(CONVOY_MISSION, 0, anywhere(), {TYP_BRIGG, TYP_FLEUTE});
          mission.SetMTaskCircle(mission.GetPos(), 80, CConvoyHandle(), 4, 0xFFFFFFFF);
          break;
        }
      }
    }
    KeepStorms();
  }
  // A storm that ended is followed by a new one crossing the chart from west to east.
  void KeepStorms() { m_World.KeepStorms(kStorms, m_StormRandom); }
  size_t CountConvoys() const { return m_World.CountConvoys(); }

 private:
  CRealChart m_Chart;
  CConvoyWorld m_World;
  CRandom m_StormRandom;
};

void BM_WorldTick500SailingConvoysAndStorms(benchmark::State& state) {
  CSeaWorld world;
  // A day first, so that the convoys have left their start places and towns.
  // Each tick as the synchronisation runs it: the battles' step first, then the world's.
  CSynchronisation& sync = GetSynchronisation();
  for (uint32_t i = 0; i < CWelt::kTicksPerDay; ++i) sync.DoTick(false);
  // Items: convoy steps (storms sink some convoys on the way), so the rate reads as convoy
  // steps per second.
  int64_t steps = 0;
  for (auto _ : state) {
    sync.DoTick(false);
    state.PauseTiming();
    steps += static_cast<int64_t>(world.CountConvoys());
    world.KeepStorms();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(steps);
  // The convoys afloat in an average tick (storms and the chart's edge thin them out).
  state.counters["convoys"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WorldTick500SailingConvoysAndStorms)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
