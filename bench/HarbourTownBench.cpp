// The town view's 3D harbour on Mesa's software renderer (SDL's offscreen driver) at 1024 x 768:
// one frame of the harbour (its update with the 40 ms step and the reflection, then the coast,
// the water and the objects) with 10 cannon towers, 60 swaying trees and 20 ships at their
// berths, with and without the reflection; the fire and smoke of 1,000 fires; and the town
// minimap's layer of placed objects redrawn for a full town.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "BenchEngine.h"
#include "BenchTownGrid.h"
#include "Frontend2D/SeaBattle/HarbourSea.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/Harbour/HarbourFire.h"
#include "Frontend2D/TownView/Harbour/HarbourScene.h"
#include "Frontend2D/TownView/Harbour/TownMap.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/LoadedTownObject.h"
#include "Frontend2D/TownView/TownViewSeams.h"
#include "Simulation/Options.h"
#include "plexa/ContextObject.h"
#include "plexa/SkarnelClient.h"
#include "skarnel/Renderer2D.h"
#include "vlkext/Features.h"
#include "win/Time.h"

namespace {
namespace be = benchengine;
constexpr int kWidth = be::kWidth, kHeight = be::kHeight;

// The harbour's clocks are the window layer's, set on the benchmark's clock per run.
be::SEngine& Engine() {
  static be::SEngine engine("/nonexistent-harbour-town-bench", [](std::function<uint32_t()>) {});
  return engine;
}

class CBenchTown : public IHarbourSeaTown {
 public:
  std::string GetTownStem() override { return "Havanna"; }
  int GetMapNumber() override { return 12; }
  uint8_t GetHarbourDirection() override { return 2; }
  void GetHarbourOrigin(int32_t& x, int32_t& y) override { x = y = 0; }
  bool IsHarbourBattle() override { return false; }
  CSeaBattle* GetSeaBattle() override { return nullptr; }
  uint32_t GetTownSeed() override { return 1; }
  NVlkExt::IShipList* GetShipList() override { return ships; }
  NVlkExt::IShipList* ships = nullptr;
};

void SetCamera() {
  CViewCamera& camera = GetViewCamera();
  camera.SetViewport(float(kWidth), float(kHeight));
  camera.SetWorldSize(4352, 2373);
  camera.SetTilt(34, 21);
  camera.SetPosition(1700, 1500);
  camera.SetZoom(1);
  camera.UpdateView();
}

void HarbourFrame(benchmark::State& state, bool reflection) {
  be::SEngine& e = Engine();
  win::SetTimeSource([&e] { return e.now; });
  DestroyExtLoader();
  GetExtLoader()->EnableFeature(NVlkExt::kFeatureReflection, reflection);
  GetOptions().Settings().waterDetail = 2;
  GetOptions().Settings().shipDetail = 1;
  SetCamera();
  CHarbourScene scene;
  CBenchTown town;
  town.ships = &scene.Ships();
  scene.Build();
  GetHarbourSea().SetupCoast(town, &scene.Ships().Container());
  scene.OnSeaSetUp(0);
  scene.Setup();
  if ((GetHarbourSea().GetReflection() != nullptr) != reflection) {
    state.SkipWithError("the harbour's reflection did not build as asked");
    return;
  }
  // Ten towers along the quay, 60 trees behind it, 20 ships at their berths in front of it.
  for (int i = 0; i < 10; ++i) scene.PlaceTower(38 + 2 * i, 150, false);
  for (int i = 0; i < 60; ++i) scene.PlaceTree(36 + (i % 20) * 2, 120 + (i / 20) * 6, i % CHarbourScene::kTreeModels, false);
  SBerthLayout layout;
  for (int i = 0; i < 20; ++i) layout.berths.emplace_back(uint8_t(36 + 2 * i), uint8_t(170 + 2 * (i % 2)));
  layout.shipSide = 4;
  scene.Ships().SetBerthLayout(layout);
  for (int i = 0; i < 20; ++i) scene.Ships().Add(uint8_t(i), uint32_t(1000 + i), uint8_t(i % 6), false, false, false);
  const auto frame = [&] {
    e.now += 40;
    g_pRenderer->BeginScene();
    scene.Update();
    scene.RenderCoast();
    scene.RenderWater();
    scene.RenderObjects();
    NSkarnel::FinishDrawing();
  };
  for (int i = 0; i < 10; ++i) frame();
  const double work = be::ProcessMilliseconds();
  for (auto _ : state) frame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["work_ms"] = (be::ProcessMilliseconds() - work) / static_cast<double>(state.iterations());
  scene.Ships().Clear();
  scene.Release();
  scene.ReleaseCoast();
  win::SetTimeSource({});
}

// A town view of the display's size over the client (the client made current).
std::unique_ptr<CLightningView> MakeView(NPlexa::CW32SkarnelClient& client) {
  NPlexa::CContextObject::SetContext(&client);
  client.OnSizeChange(kWidth, kHeight);
  auto view = std::make_unique<CLightningView>("CLightningView");
  view->Initialized(true);
  view->Resize(kWidth, kHeight);
  view->Create();
  return view;
}

void BM_HarbourFrame(benchmark::State& state) { HarbourFrame(state, false); }
void BM_HarbourFrameWithReflection(benchmark::State& state) { HarbourFrame(state, true); }

// 1,000 fires over the view, and their smoke after 8 s of burning (8,000 particles), drawn as
// depth sprites in one 2D pass per frame of 40 ms.
void BM_DrawFires(benchmark::State& state) {
  Engine();
  SetCamera();
  NPlexa::CW32SkarnelClient client;
  std::unique_ptr<CLightningView> view = MakeView(client);
  view->SetCentre(2176, 1186);
  view->UpdateViewRect();
  NHarbourFire::LoadFireAnimation();
  for (int i = 0; i < 1000; ++i)
    NHarbourFire::AddFire(uint32_t(i), float(1700 + (i * 37) % 960), float(900 + (i * 53) % 600), 20.0f,
                          float(920 + (i * 53) % 600));
  for (int i = 0; i < 200; ++i) NHarbourFire::DrawFires(*view, 0.04f);
  const double work = be::ProcessMilliseconds();
  for (auto _ : state) {
    g_pRenderer->BeginScene();
    g_pRenderer2D->Begin2D();
    NHarbourFire::DrawFires(*view, 0.04f);
    g_pRenderer2D->End2D();
    NSkarnel::FinishDrawing();
  }
  state.counters["particles"] = double(NHarbourFire::Particles().size());
  state.counters["work_ms"] = (be::ProcessMilliseconds() - work) / static_cast<double>(state.iterations());
  NHarbourFire::ClearFires();
  view.reset();
  NPlexa::CContextObject::SetContext(nullptr);
}

// The minimap's object layer of a full town: 4,000 placed objects (houses of up to 3 x 3 cells,
// fields, streets, walls, trees) over the whole 128 x 226 grid, coloured and written into its
// 256 x 256 texture, as the view asks after every change to the town's objects.
void BM_BuildBuildings(benchmark::State& state) {
  Engine();
  NPlexa::CW32SkarnelClient client;
  std::unique_ptr<CLightningView> view = MakeView(client);
  // Forty object kinds of the record types a town holds, footprints 1 x 1 to 3 x 3.
  constexpr int kKinds = 40;
  const int32_t types[] = {0, 3, 10, 16, 25, 30, 38, 39, 40, 43, 46, 60, 62, 86, 90, 100};
  for (int k = 0; k < kKinds; ++k) {
    auto object = std::make_unique<CLoadedTownObject>();
    object->type = types[k % 16];
    object->displayState = k % 3;
    object->gfx.type = uint8_t(types[k % 16]);
    object->gfx.columns = uint8_t(1 + k % 3);
    object->gfx.rows = uint8_t(1 + (k / 3) % 3);
    if (!view->PutAt(std::move(object), uint32_t(k + 1))) {
      state.SkipWithError("the object table refused a kind");
      return;
    }
  }
  benchtown::CBenchGrid grid;
  for (int i = 0; i < 4000; ++i)
    grid.nodes.push_back(SPlacedObject{uint8_t((i * 37) % 128), uint8_t((i * 101) % 226), uint16_t(1 + i % kKinds), 0,
                                        uint16_t(types[(i % kKinds) % 16]), 0, 0});
  STownViewSeams& seams = GetTownViewSeams();
  const STownViewSeams saved = seams;
  seams.grid = &grid;
  seams.loading = nullptr;
  CTownMap map("MAP_TownMap");
  map.Initialized(true);
  map.SetSize(256, 226);
  map.Create();
  map.LoadTextures(*view);
  if (!map.BuildingTexture()) {
    state.SkipWithError("the minimap made no texture");
    seams = saved;
    return;
  }
  const double work = be::ProcessMilliseconds();
  for (auto _ : state) map.BuildBuildings(*view);
  state.counters["objects"] = double(grid.nodes.size());
  state.counters["work_ms"] = (be::ProcessMilliseconds() - work) / static_cast<double>(state.iterations());
  seams = saved;
  map.Reset();
  view.reset();
  NPlexa::CContextObject::SetContext(nullptr);
}

BENCHMARK(BM_HarbourFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_HarbourFrameWithReflection)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_DrawFires)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_BuildBuildings)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
