// A frame of the town view on the engine's OpenGL device under the offscreen driver (Mesa's
// software renderer) at 1024 x 768: the town content the build packs next to the program, the
// ground tiles of the first town, and 2,000 placed objects (houses, businesses, farm fields,
// trees, decorations, street pieces and squares) drawn through every pass of the frame. Beside
// it the sound sources near the view centre and one street painted into the ground map.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "Base/EngineHost.h"
#include "BenchDisplay.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/TownObjectClasses.h"
#include "Frontend2D/TownView/TownLoading.h"
#include "Frontend2D/TownView/TownViewGrid.h"
#include "archive/Archive.h"
#include "skarnel/Renderer.h"

namespace {
constexpr int kObjects = 2000;

class CBenchTown {
 public:
  explicit CBenchTown(benchmark::State& state) : display(state) {
    if (!display.Ready()) return;
    g_pRenderer = display.Renderer();
    g_pRenderer2D = display.Renderer2D();
    g_pTextureMgr = display.Textures();
    archive = arc_CreateArchiveSet();
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    arc_AddArchive(archive, (folder / "cv2_arcd.quz").c_str());
    g_pTextureMgr->SetArchiveSource([this] { return archive; });
    GetTownViewSeams().grid = &grid;
    view = std::make_unique<CLightningView>("CLightningView");
    SetLightningView(view.get());
    view->Initialized(true);
    view->Resize(benchdisplay::CDisplay::kWidth, benchdisplay::CDisplay::kHeight);
    for (int group = 1; group <= 6; ++group) GetTownViewLoading().LoadLetGroup(*view, group);
    view->SealLoaded();
    view->Activate(CStadtHandle());
    GetTownViewLoading().Base().townNumber = 0;
    GetTownViewLoading().LoadGroundTiles(false, 2);
    GetTownViewLoading().LoadMapSymbols();
    Place();
    view->Show(true);
    view->SetCentre(2176.0f, 1186.0f);
    view->ScrollBy(0.0f, 0.0f);
  }
  ~CBenchTown() {
    if (!display.Ready()) return;
    GetTownViewLoading().ReleaseTextures();
    GetTownViewLoading().Base().Reset();
    view.reset();
    ReleaseTownTypeRecords();
    GetTownViewSeams() = STownViewSeams{};
    g_pTextureMgr->SetArchiveSource({});
    arc_ReleaseArchiveSet(archive);
    ClearEngineInterfaces();
  }
  // Houses and businesses on a lattice, then small things on the cells still free.
  void Place() {
    static constexpr int kBuildings[] = {63, 64, 65, 66, 67, 68, 71, 72, 75, 76, 77, 78, 80, 30, 33, 59, 60, 61};
    int n = 0;
    for (int row = 12; row < CTownViewGrid::kRows && n < 240; row += 14)
      for (int column = 4; column < CTownViewGrid::kColumns && n < 240; column += 8)
        if (grid.AddTownObject(*view, column, row, kBuildings[n % std::size(kBuildings)], n % 2, n % 3 == 0 ? 2 : 0))
          ++n;
    static constexpr int kSmall[] = {5, 1, 3, 25, 26, 90, 91, 94, 38, 5};
    for (int cell = 0, k = 0; grid.PlacedCount() < kObjects && cell < CTownViewGrid::kColumns * CTownViewGrid::kRows;
         cell += 7, ++k) {
      const int column = cell % CTownViewGrid::kColumns, row = cell / CTownViewGrid::kColumns;
      if (grid.ObjectAtCell(*view, column, row)) continue;
      grid.AddTownObject(*view, column, row, kSmall[k % std::size(kSmall)], k % 4, 0);
    }
  }
  void Frame() {
    NSkarnel::IRenderer* r = display.Renderer();
    const float depth = 1.0f;
    r->BeginScene();
    r->Clear(NSkarnel::kClearTarget | NSkarnel::kClearZBuffer, 0, nullptr, 0xFF000000u, &depth, 0);
    g_pRenderer2D->Begin2D();
    view->DrawFrame(nullptr);
    g_pRenderer2D->End2D();
    r->EndScene();
    glFinish();
  }

  benchdisplay::CDisplay display;
  ARC_HANDLE archive = nullptr;
  CTownViewGrid grid;
  std::unique_ptr<CLightningView> view;
};

void BM_TownFrame(benchmark::State& state) {
  CBenchTown town(state);
  if (!town.display.Ready()) return;
  town.Frame();
  const double start = benchdisplay::CDisplay::ProcessTimeMs();
  for (auto _ : state) town.Frame();
  town.display.Report(state, start);
  state.counters["objects"] = town.grid.PlacedCount();
}
BENCHMARK(BM_TownFrame)->Unit(benchmark::kMillisecond);

void BM_CollectSoundSources(benchmark::State& state) {
  CBenchTown town(state);
  if (!town.display.Ready()) return;
  std::vector<CTownViewGrid::SSoundSource> sources;
  for (auto _ : state) {
    sources.clear();
    town.grid.CollectSoundSources(*town.view, 800, sources);
    benchmark::DoNotOptimize(sources.data());
  }
  state.counters["sources"] = double(sources.size());
}
BENCHMARK(BM_CollectSoundSources)->Unit(benchmark::kMicrosecond);

void BM_PaintStreetMap(benchmark::State& state) {
  CBenchTown town(state);
  if (!town.display.Ready()) return;
  for (auto _ : state) town.grid.PaintStreetMap(*town.view, 30, 60, 50, 100);
}
BENCHMARK(BM_PaintStreetMap)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
