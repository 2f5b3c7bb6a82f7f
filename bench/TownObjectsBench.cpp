// Town objects on the engine's null device (textures in memory), over the content the build
// packs next to the program: loading every ".let" template of the six groups with its picture,
// and one frame of 2,000 placed objects (strips, pictures under construction and overlays)
// through the view's object drawing.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "Base/EngineHost.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/LoadedTownObject.h"
#include "Frontend2D/TownView/Objects/TownObjectClasses.h"
#include "Frontend2D/TownView/TownLoading.h"
#include "archive/Archive.h"
#include "plexa/ContextObject.h"
#include "plexa/SkarnelClient.h"
#include "skarnel/Renderer2D.h"
#include "skarnel/Skarnel.h"

namespace {
constexpr int kObjects = 2000;

// The engine over the packed archive of the town content, and a view of 1024 x 768.
class CBenchContent {
 public:
  CBenchContent() {
    NSkarnel::UseNullDevice(true);
    StartEngine();
    archive = arc_CreateArchiveSet();
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    arc_AddArchive(archive, (folder / "cv2_arcd.quz").c_str());
    g_pTextureMgr->SetArchiveSource([this] { return archive; });
    NPlexa::CContextObject::SetContext(&client);
    client.OnSizeChange(1024, 768);
  }
  ~CBenchContent() {
    view.reset();
    ReleaseTownTypeRecords();
    g_pTextureMgr->SetArchiveSource({});
    arc_ReleaseArchiveSet(archive);
    NPlexa::CContextObject::SetContext(nullptr);
    StopEngine();
    NSkarnel::UseNullDevice(false);
  }
  int LoadAll(CTownObjectTable& table) {
    int loaded = 0;
    for (int group = 1; group <= 6; ++group) loaded += GetTownViewLoading().LoadLetGroup(table, group);
    table.SealLoaded();
    return loaded;
  }

  ARC_HANDLE archive = nullptr;
  NPlexa::CW32SkarnelClient client;
  std::unique_ptr<CLightningView> view;
};

// All 345 templates loaded into an empty table and released again.
void BM_LoadEveryLetFile(benchmark::State& state) {
  CBenchContent content;
  int loaded = 0;
  for (auto _ : state) {
    CTownObjectTable table;
    loaded = content.LoadAll(table);
    table.Clear();
    ReleaseTownTypeRecords();
  }
  state.SetItemsProcessed(state.iterations() * loaded);
  state.counters["files"] = loaded;
}
BENCHMARK(BM_LoadEveryLetFile)->Unit(benchmark::kMillisecond);

// One frame's objects: 2,000 placed objects of 20 loaded types in their first two variants
// (every tenth half built) on the cells of the whole map, the view at zoom 1 showing a part of
// them; each steps and draws its picture and its overlays, and the 2D pass ends.
void BM_Draw2000Objects(benchmark::State& state) {
  CBenchContent content;
  content.view = std::make_unique<CLightningView>("CLightningView");
  CLightningView& view = *content.view;
  view.Initialized(true);
  view.Resize(1024, 768);
  view.Create();
  view.Activate(CStadtHandle());
  content.LoadAll(view);
  static constexpr int32_t kTypes[] = {71, 72, 75, 64, 65, 66, 67, 68, 63, 60, 59, 61, 33, 34, 30, 1, 3, 45, 38, 90};
  struct SPlaced {
    std::unique_ptr<CTownObject> object;
    int column, row;
  };
  std::vector<SPlaced> placed;
  for (int i = 0; i < kObjects; ++i) {
    const int cell = i * 14;
    std::unique_ptr<CTownObject> object = CreateTownObject(kTypes[i % 20], (i / 20) % 2, false, 0);
    if (!object) continue;
    if (i % 10 == 0)
      if (auto* animated = dynamic_cast<CAnimatedTownObject*>(object.get())) animated->SetProgress(3, 10);
    placed.push_back({std::move(object), cell % CLightningView::kGridColumns, cell / CLightningView::kGridColumns});
  }
  view.SetCentre(2176.0f, 1186.0f);
  view.UpdateViewRect();
  for (auto _ : state) {
    g_pRenderer2D->Begin2D();
    for (SPlaced& p : placed) {
      p.object->StepAnimation(p.column, p.row);
      p.object->Draw(view, p.column, p.row);
      p.object->DrawOverlays(view, p.column, p.row);
    }
    view.ProgressEntries().clear();
    g_pRenderer2D->End2D();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(placed.size()));
  placed.clear();
  view.CTownObjectTable::Clear();
}
BENCHMARK(BM_Draw2000Objects)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
