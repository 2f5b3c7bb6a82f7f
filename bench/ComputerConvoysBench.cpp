// The computer convoys' own decisions and fights: a computer trader planning its next trip in
// the world of a new game (sixty towns to rate), and one round of an automatic battle between
// two full fleets on the real chart.

#include <benchmark/benchmark.h>

#include <vector>

#include "BenchProgram.h"
#include "Simulation/Battles/AutoBattle.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/ComputerTrading.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "support/ConvoyWorld.h"
#include "support/ProgramWorld.h"

namespace {

// Every computer trader convoy lying in a town of a new game, as it enters its planning phase
// with nothing chosen: each plans (rating every town, buying, maybe choosing a detour). The
// world is loaded back from its save before each pass, untimed.
void BM_PlanTradeInANewGame(benchmark::State& state) {
  benchprogram::StartNewGame();
  std::vector<uint8_t> image = CProgramWorld::SaveImage();
  int64_t plans = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MemStream in(image.data(), image.size());
    GetSynchronisation().LoadFromStream(in, false);
    std::vector<CConvoyHandle> traders;
    GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle h) {
      CKonvoi& c = *h.Get();
      if (c.CConvoyEnlisted::GetType() != CONVOY_AI_TRADER || c.GetState() != SHIPSTATE_TOWN) return;
      if (c.GetTradeOrder() && c.GetTradeOrder()->GetTown().Get()) return;
      c.SetHarbourPhase(2);
      c.SetTradeDestTown(CStadtHandle());
      traders.push_back(h);
    });
    state.ResumeTiming();
    for (CConvoyHandle h : traders)
      if (CKonvoi* c = h.Get()) benchmark::DoNotOptimize(CComputerTrading::AI_PlanTrade(*c));
    plans += static_cast<int64_t>(traders.size());
  }
  state.SetItemsProcessed(plans);
}
BENCHMARK(BM_PlanTradeInANewGame)->Unit(benchmark::kMillisecond);

// One round of ten armed ships against ten (no damage, so that the round stays the same).
void BM_AutoBattleRoundTenAgainstTen(benchmark::State& state) {
  CRealChart chart;
  CConvoyWorld world;
  SAutoBattleConstants& k = GetBattleConstants().autoBattle;
  const SAutoBattleConstants saved = k;
  k.hull = k.crew = k.sail = 0;
  const CMapPos sea(1700, 450);
  const std::initializer_list<uint8_t> fleet = {TYP_FREGATTE, TYP_FREGATTE, TYP_KORVETTE, TYP_KORVETTE, TYP_FREGATTE,
                                                TYP_KORVETTE, TYP_FREGATTE, TYP_KORVETTE, TYP_FREGATTE, TYP_KORVETTE};
  CKonvoi& navy = world.AddSeaConvoy(CONVOY_MILITARY, 0, sea, fleet);
  CKonvoi& pirates = world.AddSeaConvoy(CONVOY_PIRATE, 4, sea, fleet);
  for (CKonvoi* c : {&navy, &pirates}) {
    c->FullyEquip();
    c->ChooseEscortShips();
  }
  const CBattleHandle h = NewAutoBattle(navy.GetHandle(), pirates.GetHandle(), CBattleHandle());
  CBaseElement* battle = GetAutoBattle(h);
  for (auto _ : state) benchmark::DoNotOptimize(battle->Step());
  state.SetItemsProcessed(state.iterations());
  k = saved;
}
BENCHMARK(BM_AutoBattleRoundTenAgainstTen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return benchprogram::RunAll(argc, argv); }
