// The game menu's and the interface bar's work in a frame of the running game on a 1024 x 768
// display under the offscreen driver: the menu's update and frame step with the bar shown over
// the chart (its experience bar, map panel, message book and a tab window of two pages), alone
// and as a whole frame drawn with the bar; and the update with the trade window open in town,
// whose tabs are checked every frame; and the land battle's panel on the bar refreshed during a
// fight on a shipped town plot, its ten unit panels each showing a soldier; and the update with
// a played sea battle's page open, the message book's wind rose turned every frame, with and
// without the notice of a ship on its way.

#include "BenchDisplay.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Screens/Interface/MessageBox.h"
#include "Frontend2D/SeaBattle/SeaBattlePages.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/PlayerData.h"
#include "support/GameMenuWorld.h"
#include "support/InterfaceDemo.h"
#include "support/LandBattleStage.h"
#include "support/SeaBattleWorld.h"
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

// The game screen's battle peer as the running game fills it: the sea-battle page shown.
class CShownPagePeer : public gamemenu::CQuietPeers {
 public:
  void ShowSeaBattlePage(bool show, CBattleHandle battle, CSelectionManager* selection) override {
    ::ShowSeaBattlePage(show, battle, selection);
  }
};

// A played sea battle of two player's ships against three pirates shown by the game screen: the
// bar made anew with the real message book, whose wind rose the page turns; the game running.
// With a ship due the player's ships wait to be placed, so the notice is written every frame.
struct SSeaBattleScene {
  gamemenu::SGameMenuWorld w;
  CShownPagePeer peer;
  CTestSeaBattle* element = nullptr;
  int32_t selSteps = GetBattleConstants().battle.selSteps;

  explicit SSeaBattleScene(bool shipDue) {
    w.BuildOnChart();
    w.menu->CloseEverything();
    GetGameMenuParts().messageBox = [] { return std::make_unique<CMessageBox>(); };
    GetGameScreenPeers().battle = &peer;
    CKonvoi& own = BattleFleet(*w.world, w.player, w.town, 2);
    CKonvoi& pirates = BattleFleet(*w.world, CHaendlerHandle(), CStadtHandle(), 3);
    element = &NewSeaBattle(pirates, own, 10);
    AddConvoyShips(element->battle, own);
    AddConvoyShips(element->battle, pirates);
    PlaceAt(*element->battle.GetShip(0), 4000, 4000, 0.5f);
    if (shipDue) {
      // Long enough that the ship never comes while the benchmark runs.
      GetBattleConstants().battle.selSteps = 1 << 30;
      for (uint8_t slot = 0; slot < 2; ++slot) element->battle.GetShip(slot)->SetState(SEASHIP_WAITING);
    }
    element->battle.Step();
    w.screen->EnterSeaBattle(element->GetHandle());
    GetSynchronisation().Resume();
  }
  ~SSeaBattleScene() {
    GetSynchronisation().Pause();
    w.screen->SetViewMode(CGameScreen::VIEW_CHART);
    DestroySeaBattlePage();
    GetBattleConstants().battle.selSteps = selSteps;
    GetGameScreenPeers().battle = &w.peers;
    w.Tear();
  }
  bool Ready() const {
    const CInterfaceBar* bar = w.menu->GetInterfaceBar();
    return w.menu->IsOpen(MENU_WND_SEA_BATTLE_PAGE) && bar && bar->GetMessageBox() &&
           bar->GetMessageBox()->GetWindrose();
  }
  void Step() {
    w.menu->Update();
    w.menu->UpdateFrame();
  }
};

void SeaBattlePageUpdate(benchmark::State& state, bool shipDue) {
  CDisplay display(state);
  if (!display.Ready()) return;
  {
    SSeaBattleScene scene(shipDue);
    if (!scene.Ready()) {
      state.SkipWithError("the sea-battle page did not open");
      return;
    }
    display.Frame();
    for (auto _ : state) scene.Step();
  }
}

void BM_GameMenuUpdateSeaBattle(benchmark::State& state) { SeaBattlePageUpdate(state, false); }
BENCHMARK(BM_GameMenuUpdateSeaBattle)->Unit(benchmark::kMicrosecond);

void BM_GameMenuUpdateSeaBattleNotice(benchmark::State& state) { SeaBattlePageUpdate(state, true); }
BENCHMARK(BM_GameMenuUpdateSeaBattleNotice)->Unit(benchmark::kMicrosecond);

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
