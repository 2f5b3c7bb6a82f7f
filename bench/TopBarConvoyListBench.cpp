// The two screens whose Update runs every frame of the running game, with 200 convoys of the
// player on a 1024 x 768 display under the offscreen driver: the top menu bar over the chart
// (the convoys counted at anchor and under way, the speed, the date, the gold counter rolling to
// a balance that moves every step, the clock) and the convoy list open over it (its rows kept in
// step with the convoys, filled, sorted by name and laid out).

#include "BenchDisplay.h"
#include "Frontend2D/Screens/Convoys/KonvoiListe.h"
#include "Frontend2D/Screens/Interface/TopMenuBar.h"
#include "Simulation/CaptainServices.h"
#include "Simulation/Names.h"
#include "Simulation/Ships/Schiff.h"
#include "support/GameMenuWorld.h"
#include "win/Time.h"

namespace {
using benchdisplay::CDisplay;

constexpr int kConvoys = 200;

struct SConvoyScene {
  gamemenu::SGameMenuWorld w;
  uint32_t now = 100000;

  SConvoyScene() {
    win::SetTimeSource([this] { return now; });
    GetGameMenuParts().topMenuBar = [] { return std::make_unique<CTopMenuBar>(); };
    GetGameMenuParts().convoyList = [](CGameMenu& menu) {
      auto list = std::make_unique<CKonvoiListe>();
      list->SetGameMenu(&menu);
      return list;
    };
    w.BuildOnChart();
    GetCaptainServices().Connect();
    const uint8_t types[] = {TYP_BRIGG, TYP_FLEUTE, TYP_KARACKE, TYP_PINASSE};
    for (int i = 0; i < kConvoys; ++i) {
      CKonvoi& convoy = w.world->AddTraderConvoy(w.player, w.town, {types[i % 4]});
      convoy.SetNameIndex(int16_t(GetNames().AddCustomName(CNames::kCustomName, u"Convoy " + std::u16string(1, char16_t(u'A' + i % 26)))));
      if (i % 3 == 0) convoy.SetState(SHIPSTATE_TOWNREP);
    }
  }
  ~SConvoyScene() {
    w.Tear();
    GetCaptainServices().Disconnect();
    GetNames().Reset();
    win::SetTimeSource({});
  }
  // The balance moves by a few hundred gold and the clock by a frame of 40 ms.
  void Advance(int32_t i) {
    now += 40;
    w.player.Get()->GetAccount().Book((i & 1) ? 350 : -350, CAccount::kOther);
  }
};

void BM_TopMenuBarUpdate(benchmark::State& state) {
  CDisplay display(state);
  if (!display.Ready()) return;
  {
    SConvoyScene scene;
    CTopMenuBarBase* bar = scene.w.menu->GetTopMenuBar();
    if (!bar) {
      state.SkipWithError("no top bar");
      return;
    }
    display.Frame();
    int32_t i = 0;
    for (auto _ : state) {
      scene.Advance(++i);
      bar->Update();
    }
  }
}
BENCHMARK(BM_TopMenuBarUpdate)->Unit(benchmark::kMicrosecond);

void BM_ConvoyListUpdate(benchmark::State& state) {
  CDisplay display(state);
  if (!display.Ready()) return;
  {
    SConvoyScene scene;
    CBaseControl* window = scene.w.menu->OpenConvoyList();
    CKonvoiListe* list =
        window ? dynamic_cast<CKonvoiListe*>(scene.w.menu->Slot(MENU_WND_CONVOY_LIST).pages.front().get()) : nullptr;
    if (!list) {
      state.SkipWithError("no convoy list");
      return;
    }
    list->Update();
    display.Frame();
    if (list->Entries().size() != size_t(kConvoys)) {
      state.SkipWithError("the list does not hold every convoy");
      return;
    }
    int32_t i = 0;
    for (auto _ : state) {
      scene.Advance(++i);
      list->Update();
    }
    scene.w.menu->CloseConvoyList();
  }
}
BENCHMARK(BM_ConvoyListUpdate)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
