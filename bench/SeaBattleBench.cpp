// The played sea battle's hot path: one tick of a full arena, and saving and loading it. The
// arena holds the fifteen ships the slots take from a player's and a pirates' ten-ship convoy
// (the other five find no slot), under the tests' scripted rules: the player's first ship
// under command, the pirates seeking, the other player's ships waiting.

#include <benchmark/benchmark.h>

#include <vector>

#include "Simulation/Templates/MemStream.h"
#include "Synchronisation/Synchronisation.h"
#include "support/SeaBattleWorld.h"

namespace {

class CFullArena {
 public:
  CFullArena() {
    const CHaendlerHandle player = m_World.AddPlayer().GetHandle();
    const CStadtHandle town = m_World.AddTownAt(0, m_Chart.positions[3]).GetHandle();
    CKonvoi& mine = BattleFleet(m_World, player, town, 10);
    CKonvoi& pirates = BattleFleet(m_World, CHaendlerHandle(), town, 10);
    m_pElement = &NewSeaBattle(mine, pirates, 0);
    AddConvoyShips(Battle(), mine);
    AddConvoyShips(Battle(), pirates);
    for (uint8_t slot = 10; slot < CSeaBattle::kSlots; ++slot) PlaceAt(*Battle().GetShip(slot), 3000.0f + 300 * slot, 5000, 0);
  }
  CSeaBattle& Battle() { return m_pElement->battle; }

 private:
  CRealChart m_Chart;
  CConvoyWorld m_World;
  SScriptedRules m_Rules;
  CTestSeaBattle* m_pElement = nullptr;
};

void BM_BattleTick(benchmark::State& state) {
  CFullArena arena;
  CSeaBattle& battle = arena.Battle();
  for (auto _ : state) benchmark::DoNotOptimize(battle.Step());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BattleTick);

void BM_BattleSaveAndLoad(benchmark::State& state) {
  CFullArena arena;
  CSeaBattle& battle = arena.Battle();
  battle.Step();
  CSeaBattle loaded;
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) { battle.Save(s); });
    MemStream in(image.data(), image.size());
    loaded.Load(in, CSynchronisation::kSaveVersion);
    bytes += image.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_BattleSaveAndLoad);

}  // namespace

BENCHMARK_MAIN();
