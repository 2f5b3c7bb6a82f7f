// The sea-battle view drawn at 1024 x 768 on Mesa's software renderer (SDL's offscreen driver):
// one frame of a full arena in mid-fight (fifteen ships, the balls of their broadsides in the
// air and the smoke of the shots), with the water at detail 1 and no reflection, and at detail 2
// with the reflection pass. The battle runs a tick every frame, as the game does at 40 frames a
// second; the device is waited for after each frame.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "Frontend2D/SeaBattle/SeaBattleView.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Options.h"
#include "plexa/ArchiveManager.h"
#include "skarnel/DrawContext.h"
#include "support/BuildTree.h"
#include "BenchEngine.h"
#include "support/DeviceWindow.h"
#include "support/SeaBattleWorld.h"
#include "vlkext/Features.h"
#include "win/Window.h"

namespace {
using benchengine::kHeight;
using benchengine::kWidth;
using benchengine::ProcessMilliseconds;
using benchengine::SEngine;

SEngine& Engine() {
  static SEngine engine("/nonexistent-sea-battle-view-bench",
                        [](std::function<uint32_t()> clock) { CSeaBattleView::SetClockSource(std::move(clock)); });
  return engine;
}

// Fifteen ships of a player's and a pirates' ten-ship convoy in two lines abeam within gun range,
// run until the first broadsides are in the air.
class CArena {
 public:
  CArena() {
    GetBattleConstants().Load();
    const CHaendlerHandle player = m_World.AddPlayer().GetHandle();
    const CStadtHandle town = m_World.AddTownAt(0, CMapPos(1700, 450)).GetHandle();
    CKonvoi& mine = BattleFleet(m_World, player, town, 10);
    CKonvoi& pirates = BattleFleet(m_World, CHaendlerHandle(), town, 10);
    m_pElement = &NewSeaBattle(mine, pirates, 0);
    AddConvoyShips(Battle(), mine);
    AddConvoyShips(Battle(), pirates);
    for (uint8_t slot = 0; slot < CSeaBattle::kSlots; ++slot) {
      CShipLocal& ship = *Battle().GetShip(slot);
      const bool players = ship.IsPlayers();
      // The player's ships escort on their own.
      if (players) {
        Battle().TakeControl(ship.GetShipHandle());
        ship.EndCommand();
      }
      const float x = players ? 3300.0f + 150 * slot : 3400.0f + 300 * (slot - 10);
      ship.Body().Place(x, players ? 3800.0f : 4150.0f, players ? 1.5707964f : -1.5707964f);
    }
    for (int i = 0; i < 80; ++i) Battle().Step();
  }
  CSeaBattle& Battle() { return m_pElement->battle; }
  CBattleHandle Handle() const { return m_pElement->GetHandle(); }

 private:
  CConvoyWorld m_World;
  CTestSeaBattle* m_pElement = nullptr;
};

void DrawArena(benchmark::State& state, int waterDetail, bool reflection) {
  SEngine& e = Engine();
  DestroyExtLoader();
  GetExtLoader()->EnableFeature(NVlkExt::kFeatureReflection, reflection);
  GetOptions().Settings().waterDetail = static_cast<uint8_t>(waterDetail);
  CArena arena;
  CSeaBattleView view("SeaBattleView");
  view.SetSize(kWidth, kHeight);
  view.SetViewport(kWidth, kHeight, 0, 608);
  view.SetBattle(arena.Handle());
  view.PlaceCamera(view.MapX(3900), view.MapY(4000));
  // Two seconds first, so that the water moves and the smoke rises as in a fight.
  for (int i = 0; i < 50; ++i) {
    e.now += 40;
    arena.Battle().Step();
    g_pRenderer->BeginScene();
    view.RenderFrame(nullptr);
    g_pRenderer->EndScene();
  }
  NSkarnel::FinishDrawing();
  const double work = ProcessMilliseconds();
  uint32_t balls = 0;
  for (auto _ : state) {
    e.now += 40;
    arena.Battle().Step();
    g_pRenderer->BeginScene();
    view.RenderFrame(nullptr);
    g_pRenderer->EndScene();
    NSkarnel::FinishDrawing();
    balls += arena.Battle().GetBallCount();
  }
  state.counters["work_ms"] = (ProcessMilliseconds() - work) / static_cast<double>(state.iterations());
  state.counters["balls"] = static_cast<double>(balls) / static_cast<double>(state.iterations());
  view.Unbind();
}

void BM_SeaBattleFrame(benchmark::State& state) { DrawArena(state, 1, false); }
void BM_SeaBattleFrameWithReflection(benchmark::State& state) { DrawArena(state, 2, true); }

BENCHMARK(BM_SeaBattleFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_SeaBattleFrameWithReflection)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
