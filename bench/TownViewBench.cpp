// The town view's per-frame lookups on the engine's null device (textures in memory): the
// hover pick over 2,000 placed town objects and 200 walkers with the pick cache warm, the
// grid's map point to cell, and the camera's update after a scroll step.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Base/EngineHost.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/TownGateObject.h"
#include "Frontend2D/TownView/Objects/TownObjectGfx.h"
#include "BenchTownGrid.h"
#include "Frontend2D/TownView/TownViewSeams.h"
#include "plexa/ContextObject.h"
#include "plexa/SkarnelClient.h"
#include "skarnel/Skarnel.h"

namespace {
using benchtown::CBenchGrid;
constexpr int kObjects = 2000, kWalkers = 200, kPictures = 16;

class CBenchObject : public CTownObject {
 public:
  const CTownObjectGfx* GetGfx() const override { return gfx; }
  const CTownObjectGfx* gfx = nullptr;
};

class CBenchWalker : public CWalker {
 public:
  uint8_t GetType() const override { return 9; }
  bool GetFrame(SWalkerFrame& f) const override {
    f = SWalkerFrame{-10, -40, 20, 40};
    return true;
  }
};

// A town of 2,000 buildings of 16 pictures (two cells wide, with clear corners) spread over the
// whole map, and 200 walkers among them; the view at zoom 1 on a 1024 x 768 display.
class CBenchTown {
 public:
  CBenchTown() {
    NSkarnel::UseNullDevice(true);
    StartEngine();
    NPlexa::CContextObject::SetContext(&client);
    client.OnSizeChange(1024, 768);
    GetTownViewSeams().grid = &grid;
    view = std::make_unique<CLightningView>("CLightningView");
    view->Initialized(true);
    view->Resize(1024, 768);
    view->Create();
    view->Activate(CStadtHandle());
    for (int p = 0; p < kPictures; ++p) {
      auto gfx = std::make_unique<CTownObjectGfx>();
      gfx->width = 68;
      gfx->height = uint16_t(60 + 4 * p);
      gfx->columns = 2;
      gfx->rows = 2;
      for (int s = 0; s < 3; ++s) gfx->strips.push_back(SStripRect{uint16_t(17 * s), 0, 17, gfx->height});
      NSkarnel::TextureDesc desc;
      desc.width = gfx->width;
      desc.height = gfx->height;
      gfx->mainTexture = g_pTextureMgr->CreateTexture(("bench" + std::to_string(p)).c_str(),
                                                      NSkarnel::kTextureKindPicture, desc);
      std::vector<uint32_t> texels(size_t(gfx->width) * gfx->height, 0xFF808080u);
      for (int y = 0; y < gfx->height; ++y)
        for (int x = 0; x < gfx->width; ++x)
          if (y < 20 && (x < 20 - y || x > 47 + y)) texels[size_t(y) * gfx->width + size_t(x)] = 0;
      g_pTextureMgr->WritePixels(gfx->mainTexture, texels.data(), gfx->width * 4u);
      pictures.push_back(std::move(gfx));
    }
    // Every 14th cell of the grid, in placement order.
    for (int i = 0; i < kObjects; ++i) {
      const int cell = i * 14;
      const int column = cell % CLightningView::kGridColumns, row = cell / CLightningView::kGridColumns;
      auto object = std::make_unique<CBenchObject>();
      object->type = 33;
      object->gfx = pictures[size_t(i % kPictures)].get();
      view->PutAt(std::move(object), uint32_t(i + 1));
      grid.nodes.push_back(SPlacedObject{uint8_t(column), uint8_t(row), uint16_t(i + 1), 0, 33, uint8_t(column),
                                         uint8_t(row)});
      grid.cells[size_t(row * CLightningView::kGridColumns + column)] = i;
    }
    for (int i = 0; i < kWalkers; ++i)
      view->AddWalker((40 + (i * 97) % 4270) << 16, (40 + (i * 53) % 2290) << 16, 0, 9, 96, 0, new CBenchWalker());
    view->SetCentre(2176.0f, 1186.0f);
    view->ScrollBy(0.0f, 0.0f);
  }
  ~CBenchTown() {
    view.reset();
    GetTownViewSeams() = STownViewSeams{};
    for (const auto& gfx : pictures) g_pTextureMgr->ReleaseTexture(gfx->mainTexture);
    NPlexa::CContextObject::SetContext(nullptr);
    StopEngine();
    NSkarnel::UseNullDevice(false);
  }

  NPlexa::CW32SkarnelClient client;
  CBenchGrid grid;
  std::vector<std::unique_ptr<CTownObjectGfx>> pictures;
  std::unique_ptr<CLightningView> view;
};

// One hover pick per iteration at a point moving over the display, as the frame draw runs it
// for the resting mouse; the pictures' alpha read once before the timing.
void BM_HoverPick(benchmark::State& state) {
  CBenchTown town;
  for (int y = 0; y < 768; y += 8)
    for (int x = 0; x < 1024; x += 8) town.view->PickAt(float(x), float(y), false);
  int x = 0, y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(town.view->PickAt(float(x), float(y), false));
    x = (x + 37) % 1024;
    y = (y + 23) % 768;
  }
}
BENCHMARK(BM_HoverPick);

// The cell of 1,000 map points spread over the map.
void BM_MapPosToCell(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      int32_t column = 0, row = 0;
      CLightningView::MapPosToCell((i * 131) % 4352, (i * 71) % 2373, column, row);
      benchmark::DoNotOptimize(column + row);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MapPosToCell);

// The camera after a scroll step: the position of the view's centre, the zoom, the view matrix.
void BM_CameraUpdate(benchmark::State& state) {
  CViewCamera camera;
  camera.SetViewport(1024.0f, 768.0f);
  camera.SetWorldSize(4352.0f, 2373.0f);
  float x = 600.0f;
  for (auto _ : state) {
    camera.SetPosition(x, 1186.5f);
    camera.SetZoom(1.0f);
    camera.UpdateView();
    benchmark::DoNotOptimize(camera.View());
    x = x > 3700.0f ? 600.0f : x + 50.0f;
  }
}
BENCHMARK(BM_CameraUpdate);
}  // namespace

BENCHMARK_MAIN();
