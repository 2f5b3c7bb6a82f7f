// The game menu's and the interface bar's work in a frame of the running game on a 1024 x 768
// display under the offscreen driver: the menu's update and frame step with the bar shown over
// the chart (its experience bar, map panel, message book and a tab window of two pages), alone
// and as a whole frame drawn with the bar; and the update with the trade window open in town,
// whose tabs are checked every frame; and the land battle's panel on the bar refreshed during a
// fight on a shipped town plot, its ten unit panels each showing a soldier.

#include "BenchDisplay.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/PlayerData.h"
#include "support/GameMenuWorld.h"
#include "support/InterfaceDemo.h"
#include "support/LandBattleStage.h"
#include "support/TestMenuPages.h"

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

// In town with the player's office and his convoy lying there, the trade window open on the
// convoy's tab.
void BM_GameMenuUpdateTrade(benchmark::State& state) {
  CDisplay display(state);
  if (!display.Ready()) return;
  {
    SBarScene scene;
    std::vector<menupages::CTradePage*> pages;
    GetGameMenuParts().tradePage = menupages::Creator(pages);
    gamemenu::SGameMenuWorld& w = scene.w;
    w.menu->GetInterfaceBar()->CloseTabWindow();
    CreateKontor(w.player, w.town);
    CKonvoi& convoy = w.world->AddTraderConvoy(w.player, w.town, {2});
    w.screen->GetSelectionManager()->SelectConvoy(convoy.GetHandle());
    w.screen->SetCurrentTown(w.town);
    w.menu->OpenTrade(w.town);
    if (!w.menu->IsOpen(MENU_WND_TRADE)) {
      state.SkipWithError("trade did not open");
      GetGameMenuParts().tradePage = nullptr;
      return;
    }
    display.Frame();
    int32_t i = 0;
    for (auto _ : state) scene.Step(++i);
    // Closed through the menu, which holds the bar's window in its slot.
    w.menu->CloseTrade();
  }
}
BENCHMARK(BM_GameMenuUpdateTrade)->Unit(benchmark::kMicrosecond);

// The panel's refresh as the bar runs it at every update of the game menu during a fight: ten
// unit panels (each soldier looked up among the view's live ones, its men, grave, mark and
// tooltip), both armies' counts into the strength panel and the command tabs.
void BM_LandBattleInterfaceUpdate(benchmark::State& state) {
  CDisplay display(state);
  if (!display.Ready()) return;
  {
    landstage::SLandBattleStage stage;
    if (!stage.Build() || !stage.ToFight(450)) {
      state.SkipWithError("the land battle did not begin");
      stage.Tear();
      return;
    }
    stage.ViewFrame();
    CLandBattleInterface& panel = *stage.Panel();
    display.Frame();
    for (auto _ : state) panel.Update();
    stage.Tear();
  }
}
BENCHMARK(BM_LandBattleInterfaceUpdate)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
