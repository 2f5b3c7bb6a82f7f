// A ten-ship convoy's composition: the hull damage every convoy at sea takes on every tick,
// and the recounts, distributions, choice of fighting ships and cargo shares around it. And the
// sea chart's visibility pass over 500 real five-ship convoys on the real chart.

#include <benchmark/benchmark.h>

#include <memory>

#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Ships/ConvoyGoods.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "support/ConvoyWorld.h"

namespace {

class CBenchConvoy : public CConvoyGoods {
 public:
  CConvoyHandle GetConvoyHandle() const override { return CConvoyHandle::Make(0, 1); }
  uint8_t GetNation() const override { return 0; }
  uint32_t GetRepairTicksLeft() const override { return 0; }
  void RedistributeArms() override {}
  void UpdateComposition() override {}
  void ClampToCapacity() override {}
  void DeleteConvoy() override {}
};

// A pool and one convoy of ten ships of mixed types, two of them fighting, manned, armed and
// half full of goods.
class CBenchFleet : public IShipConvoys {
 public:
  CBenchFleet() {
    CSchiffHandle::SetTable(&m_Pool);
    SetShipSeams({.convoys = this});
    static constexpr uint8_t kTypes[10] = {15, 14, 11, 8, 7, 5, 6, 2, 1, 0};
    for (uint8_t type : kTypes) m_Convoy.AddShip(CreateSchiff(CStadtHandle(), CHaendlerHandle(), type));
    m_Convoy.SetState(SHIPSTATE_ONSEA);
    m_Convoy.GetShip(0)->SetBattleShip(true);
    m_Convoy.GetShip(2)->SetBattleShip(true);
    m_Convoy.AddSailors(900);
    m_Convoy.AddArms(NGoods::KANONEN, 200);
    m_Convoy.AddArms(NGoods::ENTERMESSER, 600);
    m_Convoy.AddArms(NGoods::MASSIVKUGELN, 2000);
    for (uint8_t g = 0; g < 10; ++g) m_Convoy.AddGoodsAtPrice(g, 60, 60 * 20);
  }
  ~CBenchFleet() override {
    SetShipSeams({});
    m_Pool.Clear();
    CSchiffHandle::SetTable(nullptr);
  }
  CConvoyGoods* Find(CConvoyHandle) override { return &m_Convoy; }
  CBenchConvoy& Convoy() { return m_Convoy; }
  // Back to full hulls, so that the damage never sinks a ship.
  void Repair() { m_Convoy.RepairStep(1); }

 private:
  CShipPool m_Pool;
  CBenchConvoy m_Convoy;
};

void BM_ApplyHullDamage(benchmark::State& state) {
  CBenchFleet fleet;
  uint32_t tick = 0;
  for (auto _ : state) {
    fleet.Convoy().ApplyHullDamage(1);
    // A ship of the smallest hull can take 256 ticks of this; repair long before.
    if ((++tick & 127) == 0) fleet.Repair();
  }
  benchmark::DoNotOptimize(fleet.Convoy().GetCondition());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyHullDamage);

void BM_RecomputeTotals(benchmark::State& state) {
  CBenchFleet fleet;
  for (auto _ : state) fleet.Convoy().RecomputeTotals();
  benchmark::DoNotOptimize(fleet.Convoy().GetSpeed());
}
BENCHMARK(BM_RecomputeTotals);

// Sailors, cutlasses and cannons spread over the ships, with amounts that leave some short.
void BM_Distributions(benchmark::State& state) {
  CBenchFleet fleet;
  CBenchConvoy& convoy = fleet.Convoy();
  int32_t round = 0;
  for (auto _ : state) {
    convoy.RemoveSailors(round & 255);
    convoy.AddSailors(round & 255);
    convoy.DistributeCutlasses(300 + (round & 511));
    convoy.DistributeCannons(100 + (round & 127));
    ++round;
  }
  benchmark::DoNotOptimize(convoy.GetShip(9)->GetCannons());
}
BENCHMARK(BM_Distributions);

void BM_PickBattleShipsByStrength(benchmark::State& state) {
  CBenchFleet fleet;
  for (auto _ : state) fleet.Convoy().PickBattleShipsByStrength(5, 120);
  benchmark::DoNotOptimize(fleet.Convoy().CountBattleShips());
}
BENCHMARK(BM_PickBattleShipsByStrength);

void BM_GetShipShare(benchmark::State& state) {
  CBenchFleet fleet;
  int32_t share[CConvoyGoods::kShareCounts];
  uint32_t i = 0;
  for (auto _ : state) {
    fleet.Convoy().GetShipShare(fleet.Convoy().GetShipHandle(i % 10), share, true);
    benchmark::DoNotOptimize(share[0]);
    ++i;
  }
}
BENCHMARK(BM_GetShipShare);

// 500 convoys of five ships at sea, spread at random over the chart's water (fixed seed), the
// first N of them the player's; each pass ages every object of the chart and marks what lies
// within 100 units of a player's convoy.
class CVisibilityWorld {
 public:
  explicit CVisibilityWorld(int players) {
    const CHaendlerHandle player = m_World.AddPlayer().GetHandle();
    CRandom random;
    random.Seed(500);
    for (int i = 0; i < 500; ++i) {
      const CMapPos pos(static_cast<int16_t>(random.Next() % 4800), static_cast<int16_t>(random.Next() % 3800));
      CKonvoi& convoy = m_World.AddSeaConvoy(CONVOY_MISSION, 0, pos, {TYP_BRIGG, TYP_FLEUTE, TYP_KORVETTE, TYP_PINASSE,
                                                                       TYP_FREGATTE});
      if (i < players) convoy.SetTrader(player);
    }
  }

 private:
  CRealChart m_Chart;
  CConvoyWorld m_World;
};

void BM_VisibilityPass500Convoys(benchmark::State& state) {
  CVisibilityWorld world(static_cast<int>(state.range(0)));
  for (auto _ : state) GetConvoyServices().UpdateVisibility();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VisibilityPass500Convoys)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
