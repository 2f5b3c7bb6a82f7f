// The ship panels' per-frame step (CShipInfoManager::Refresh) on a 1024 x 768 display under the
// offscreen driver, with every panel shown (the "ship information" option on) and the mouse
// over one ship: ten ships of a sea battle, two of them locked in boarding under one panel,
// lying in a view of the display's size; and twenty of the player's ships in his harbour, whose
// name panels are measured only when their texts change. The camera and the ships stand still,
// so a step is the pick, the fades and the panels' positions and texts.


#include "BenchDisplay.h"
#include "Base/ExtLoader.h"
#include "Frontend2D/Logbook/ShipInfoManager.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "SeaBattle/SeaShipState.h"
#include "SeaBattle/ShipLocal.h"
#include "Simulation/Options.h"
#include "Simulation/Ships/Schiff.h"
#include "plexa/DrawableFactory.h"
#include "plexa/PlexaFile.h"
#include "support/GameMenuWorld.h"
#include "support/SceneShipList.h"
#include "support/SeaBattleWorld.h"
#include "vlkext/Extension.h"
#include "vlkext/Features.h"
#include "win/Time.h"

namespace {
using benchdisplay::CDisplay;

// The extension's ship scene as far as the panels ask it: the ship under the mouse.
class CPickScene final : public NVlkExt::IShipScene {
 public:
  bool DrawShipPicture(int, int, const NSkarnel::Viewport&) override { return false; }
  void StepBattle() override {}
  bool PickObject(int, int, uint32_t& id) override {
    id = picked;
    return true;
  }
  void SetShips(NVlkExt::IShipList*) override {}
  void SetDetail(int) override {}
  void SetItem(int, bool, float, float, float) override {}
  void RenderPass(int, int) override {}
  void ReleaseScene() override {}
  uint32_t picked = 3;
};

class CPickExtension final : public NVlkExt::IExtension {
 public:
  void* GetFeature(int index) override {
    return index == NVlkExt::kFeatureShipScene ? static_cast<NVlkExt::IShipScene*>(&scene) : nullptr;
  }
  void ExitResources() override {}
  void InitResources() override {}
  int GetIntOption(const char*) override { return 0; }
  bool GetBoolOption(const char*) override { return false; }
  CPickScene scene;
};

struct SPanelScene {
  gamemenu::SGameMenuWorld w;
  uint32_t now = 100000;
  CPickExtension extension;
  CCV2ExtLoader loader{&extension};
  CCV2ExtLoader* saved = nullptr;
  uint8_t option = 0;
  NPlexa::CDrawable* view = nullptr;

  SPanelScene() {
    win::SetTimeSource([this] { return now; });
    w.Build();
    saved = GetExtLoader();
    GetExtLoader() = &loader;
    option = GetOptions().Settings().shipInformation;
    GetOptions().Settings().shipInformation = 1;
    NPlexa::CPlexaFile file;
    file.Parse("CScreen BENCH_VIEW 0 0 1024 768\n", "bench.screen");
    view = NPlexa::g_pDrawableFab->CreateFromFile(nullptr, file);
    view->Create();
    CViewCamera& camera = GetViewCamera();
    camera.SetViewport(CDisplay::kWidth, CDisplay::kHeight);
    camera.SetWorldSize(8000, 8000);
    camera.SetTilt(34, 21);
    camera.SetZoom(1);
    camera.SetPosition(4000, camera.WorldToMapY(4000));
    camera.UpdateView();
    camera.UpdateProjection();
  }
  ~SPanelScene() {
    view->Destroy();
    GetOptions().Settings().shipInformation = option;
    GetExtLoader() = saved;
    w.Tear();
    win::SetTimeSource({});
  }
  // Frames until every fade has ended.
  void Settle(CShipInfoManager& panels) {
    for (int i = 0; i < 20; ++i) {
      now += 100;
      panels.Refresh();
    }
  }
};

void BM_ShipInfoRefreshSeaBattle(benchmark::State& state) {
  CDisplay display(state);
  if (!display.Ready()) return;
  {
    SPanelScene scene;
    CKonvoi& mine = BattleFleet(*scene.w.world, scene.w.player, scene.w.town, 5);
    CKonvoi& pirates = BattleFleet(*scene.w.world, CHaendlerHandle(), CStadtHandle(), 5);
    CTestSeaBattle& element = NewSeaBattle(pirates, mine, 10);
    AddConvoyShips(element.battle, mine);
    AddConvoyShips(element.battle, pirates);
    for (uint8_t slot = 0; slot < 10; ++slot)
      PlaceAt(*element.battle.GetShip(slot), 3600.0f + 90.0f * slot, slot % 2 ? 3850.0f : 4150.0f, 0);
    for (auto [a, b] : {std::pair<uint8_t, uint8_t>{1, 6}, {6, 1}}) {
      element.battle.GetShip(a)->SetState(SEASHIP_BOARDING);
      element.battle.GetShip(a)->Order().targetSlot = b;
    }
    CShipInfoManager panels;
    panels.SetupForSceneBattle(element.GetHandle(), scene.view);
    scene.Settle(panels);
    if (panels.Panels().size() != 10 || panels.BoardingPanels() != 1) {
      state.SkipWithError("not ten panels and one boarding pair");
      return;
    }
    for (auto _ : state) {
      scene.now += 16;
      panels.Refresh();
    }
  }
}
BENCHMARK(BM_ShipInfoRefreshSeaBattle)->Unit(benchmark::kMicrosecond);

void BM_ShipInfoRefreshHarbour(benchmark::State& state) {
  CDisplay display(state);
  if (!display.Ready()) return;
  {
    SPanelScene scene;
    // Twenty ships in a row along the quay.
    CSceneShipList quay;
    static const uint8_t kTypes[4] = {TYP_FLEUTE, TYP_KORVETTE, TYP_BRIGG, TYP_FREGATTE};
    for (int i = 0; i < 20; ++i)
      quay.Place(CreateSchiff(scene.w.town, scene.w.player, kTypes[i % 4]).GetValue(), 3550.0f + 45.0f * float(i), 4000);
    CShipInfoManager panels;
    panels.SetupForTown(scene.w.town, scene.view);
    panels.SetHarbourShips(&quay);
    scene.Settle(panels);
    if (panels.Panels().size() != 20) {
      state.SkipWithError("not twenty panels");
      return;
    }
    for (auto _ : state) {
      scene.now += 16;
      panels.Refresh();
    }
  }
}
BENCHMARK(BM_ShipInfoRefreshHarbour)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
