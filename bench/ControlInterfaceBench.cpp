// The control interface's per-frame Update with a ten-ship convoy of the player on a 1024 x 768
// display under the offscreen driver, the game menu bound to the game screen on the chart: the
// convoy's head (texts, bars, rank, morale, activity, flag) and the open tab's page, once for
// each tab (goods, ships, crew, attack mode). The convoy's cargo and morale change before every
// step, so the texts are written again.

#include "BenchDisplay.h"
#include "Frontend2D/Ingame/ControlInterface.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Simulation/CaptainServices.h"
#include "Simulation/Ships/Schiff.h"
#include "support/GameMenuWorld.h"
#include "win/Time.h"

namespace {
using benchdisplay::CDisplay;

struct SControlScene {
  gamemenu::SGameMenuWorld w;
  uint32_t now = 100000;
  CKonvoi* convoy = nullptr;

  SControlScene() {
    win::SetTimeSource([this] { return now; });
    w.BuildOnChart();
    GetCaptainServices().Connect();
    GetGameMenuParts().controlInterface = [] { return std::make_unique<CControlInterface>(); };
    w.menu->GetInterfaceBar()->DestroyControlInterface();
    w.menu->ShowInterfaceBar(true);
    convoy = &w.world->AddTraderConvoy(w.player, w.town,
                                       {TYP_FREGATTE, TYP_KORVETTE, TYP_BRIGG, TYP_FLEUTE, TYP_PINASSE, TYP_BRIGG,
                                        TYP_KARACKE, TYP_SCHALUPPE, TYP_BARKE, TYP_KORVETTE});
    convoy->UpdateComposition();
    convoy->FullyEquip();
    for (uint32_t i = 0; i < 3; ++i) convoy->GetShip(i)->SetBattleShip(true);
  }
  ~SControlScene() {
    w.Tear();
    GetCaptainServices().Disconnect();
    win::SetTimeSource({});
  }
  CControlInterface* Control() {
    return static_cast<CControlInterface*>(w.menu->GetInterfaceBar()->GetControlInterface());
  }
  void Advance(int32_t i) {
    now += 40;
    convoy->AddGoods(uint8_t(i % 19), (i & 1) ? 1 : -1);
    convoy->GetMorale().Set(CFixed16::FromRaw((i % 5) << 16));
  }
};

void BM_ControlInterfaceUpdate(benchmark::State& state) {
  CDisplay display(state);
  if (!display.Ready()) return;
  {
    SControlScene scene;
    CControlInterface* control = scene.Control();
    if (!control) {
      state.SkipWithError("no control interface");
      return;
    }
    control->SetConvoy(scene.convoy->GetHandle());
    control->SelectTab(int(state.range(0)));
    if (control->GetActiveTab() != state.range(0)) {
      state.SkipWithError("the tab does not open");
      return;
    }
    display.Frame();
    int32_t i = 0;
    for (auto _ : state) {
      scene.Advance(++i);
      control->Update();
    }
  }
}
BENCHMARK(BM_ControlInterfaceUpdate)
    ->Arg(CControlInterface::kGoodsTab)
    ->Arg(CControlInterface::kShipsTab)
    ->Arg(CControlInterface::kCrewTab)
    ->Arg(CControlInterface::kAttackTab)
    ->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
