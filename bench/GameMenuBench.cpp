// The game menu's and the interface bar's work in a frame of the running game on a 1024 x 768
// display under the offscreen driver: the menu's update and frame step with the bar shown over
// the chart (its experience bar, map panel, message book and a tab window of two pages), alone
// and as a whole frame drawn with the bar.

#include "BenchDisplay.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Simulation/PlayerData.h"
#include "support/GameMenuWorld.h"
#include "support/InterfaceDemo.h"

namespace {
using benchdisplay::CDisplay;

struct SBarScene {
  gamemenu::SGameMenuWorld w;
  demo::PortList ports;
  demo::EmptyPage ledger;

  SBarScene() {
    w.BuildOnChart();
    CHaendler& player = *w.player.Get();
    player.GetPlayerData()->SetStartValue(20000);
    player.UpdateWealth(70000);
    CTabScreen* tabs = w.menu->GetInterfaceBar()->OpenTabWindow({});
    tabs->AddTab(1, &ports, {60, 24}, u"Ports", 90, nullptr, true, false);
    tabs->AddTab(2, &ledger, {60, 24}, u"Ledger", 6, nullptr, true, false);
    tabs->SelectTab(1);
  }
  ~SBarScene() {
    w.menu->GetInterfaceBar()->CloseTabWindow();
    w.Tear();
  }
  // The menu's per-frame work; the wealth moves so the experience bar has work to do.
  void Step(int32_t i) {
    w.player.Get()->UpdateWealth(70000 + (i & 1023) * 10);
    w.menu->Update();
    w.menu->UpdateFrame();
  }
};

void BM_GameMenuUpdate(benchmark::State& state) {
  CDisplay display(state);
  if (!display.Ready()) return;
  {
    SBarScene scene;
    display.Frame();
    int32_t i = 0;
    for (auto _ : state) scene.Step(++i);
  }
}
BENCHMARK(BM_GameMenuUpdate)->Unit(benchmark::kMicrosecond);

void BM_FrameWithBar(benchmark::State& state) {
  CDisplay display(state);
  if (!display.Ready()) return;
  {
    SBarScene scene;
    display.Frame();
    const double started = CDisplay::ProcessTimeMs();
    int32_t i = 0;
    for (auto _ : state) {
      scene.Step(++i);
      scene.w.screen->Update();
      display.Frame();
    }
    display.Report(state, started);
  }
}
BENCHMARK(BM_FrameWithBar)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
