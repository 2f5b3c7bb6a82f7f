// The map helpers on a 1024 x 768 display: 2,000 chart markers moved with the view and culled
// (and depth-sorted) by the frame pass; 300 ship icons drawn and hit; six storms of 49 clouds
// with their rain; 500 dashed lines. The drawing ones draw a whole frame on Mesa's renderer
// under the offscreen driver and wait for it.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <functional>
#include <memory>
#include <vector>

#include "Frontend2D/Drawables/DrawClient.h"
#include "Frontend2D/Drawables/DrawableTypes.h"
#include "Frontend2D/Drawables/MapMarkerList.h"
#include "Frontend2D/Drawables/SeamapStorm.h"
#include "Frontend2D/Drawables/ShipIconSet.h"
#include "plexa/ArchiveManager.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/EngineLink.h"
#include "plexa/RenderData.h"
#include "plexa/SkarnelClient.h"
#include "skarnel/Skarnel.h"
#include "support/DeviceWindow.h"
#include "win/Time.h"
#include "win/Window.h"

namespace {
constexpr int kWidth = 1024, kHeight = 768;

// A display with the engine and a game state's window on it, the game's own content read
// from the source tree.
class CDisplay {
 public:
  bool Open() {
    if (!support::StartVideo()) return false;
    NSkarnel::EnterSkarnel(1, 2, 1, 0, nullptr, &m_renderer, &m_renderer2D, nullptr, &m_textures, nullptr, nullptr, 1);
    m_window = support::CreateHiddenWindow(kWidth, kHeight);
    if (!support::CreateDeviceOn(m_renderer, m_window, kWidth, kHeight)) return false;
    NPlexa::SetEngine(m_renderer2D, m_textures);
    NPlexa::g_pArchiveMgr->SetDiscFolder(CORVALA_SOURCE_DIR "/data");
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    RegisterStartMenuDrawables();
    RegisterMainGameDrawables();
    m_client = std::make_unique<NPlexa::CW32SkarnelClient>();
    m_client->OnSizeChange(kWidth, kHeight);
    NPlexa::CContextObject::SetContext(m_client.get());
    return true;
  }
  ~CDisplay() {
    NPlexa::CContextObject::SetContext(nullptr);
    m_client.reset();
    NPlexa::SetEngine(nullptr, nullptr);
    NPlexa::g_pArchiveMgr->Reset();
    NSkarnel::ExitSkarnel();
    if (m_window) win::DestroyWindow(m_window);
  }
  // One whole frame, waited for.
  void Frame() {
    const float depth = 1.0f;
    m_renderer->BeginScene();
    m_renderer->Clear(NSkarnel::kClearTarget | NSkarnel::kClearZBuffer, 0, nullptr, 0xFF2B5F8A, &depth, 0);
    m_client->Render();
    m_renderer->EndScene();
    m_renderer->Present(nullptr, nullptr, nullptr);
    glFinish();
  }
  NPlexa::CDrawable* Chart() {
    auto* chart = new NPlexa::CDrawable("Chart", nullptr);
    chart->SetSize(kWidth, kHeight);
    chart->Create();
    return chart;
  }
  NSkarnel::IRenderer2D* Renderer2D() const { return m_renderer2D; }

 private:
  NSkarnel::IRenderer* m_renderer = nullptr;
  NSkarnel::IRenderer2D* m_renderer2D = nullptr;
  NSkarnel::ITextureManager* m_textures = nullptr;
  win::HWND m_window = nullptr;
  std::unique_ptr<NPlexa::CW32SkarnelClient> m_client;
};

// 2,000 markers spread over a chart of 4,864 x 3,840; each iteration scrolls the view by a
// few pixels, placing every marker again, and runs the frame pass. Argument: depth sort.
void BM_MarkersMovedAndCulled(benchmark::State& state) {
  NPlexa::CW32SkarnelClient client;
  client.OnSizeChange(kWidth, kHeight);
  NPlexa::CContextObject::SetContext(&client);
  {
    auto* chart = new NPlexa::CDrawable("Chart", nullptr);
    chart->SetSize(kWidth, kHeight);
    chart->Create();
    CMapMarkerList layer;
    layer.m_bDepthSort = state.range(0) != 0;
    uint32_t seed = 7;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 2000; ++i) {
      auto* marker = new NPlexa::CDrawable("M" + std::to_string(i), chart);
      marker->SetSize(24, 24);
      marker->Create();
      layer.Add(i + 1, marker, NPlexa::CPoint{int(next() % 4864), int(next() % 3840)}, NPlexa::CPoint{12, 12});
    }
    int x = 0, y = 0, dx = 7, dy = 5;
    int64_t shown = 0;
    for (auto _ : state) {
      x += dx;
      y += dy;
      if (x < 0 || x > 4864 - kWidth) dx = -dx;
      if (y < 0 || y > 3840 - kHeight) dy = -dy;
      layer.SetView(NPlexa::CRect{y, x, y + kHeight, x + kWidth});
      layer.Update();
      shown += layer.GetEntry(0)->drawable->IsVisible();
    }
    benchmark::DoNotOptimize(shown);
    state.counters["markers"] = 2000;
    layer.Reset();
    chart->Destroy();
  }
  NPlexa::CContextObject::SetContext(nullptr);
}
BENCHMARK(BM_MarkersMovedAndCulled)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A drawable that draws what the benchmark gives it.
class CPainter : public NPlexa::CDrawable {
 public:
  CPainter(NPlexa::CObject* parent, std::function<void(NPlexa::CRenderData&)> paint)
      : CDrawable("Painter", parent), m_paint(std::move(paint)) {
    SetSize(kWidth, kHeight);
  }
  void OnDraw(NPlexa::CRenderData& render) override { m_paint(render); }

 private:
  std::function<void(NPlexa::CRenderData&)> m_paint;
};

// 300 ship icons of every type and heading in one frame.
void BM_ShipIconsDrawn(benchmark::State& state) {
  CDisplay display;
  if (!display.Open()) {
    state.SkipWithError("no display");
    return;
  }
  {
    CShipIconSet icons;
    NPlexa::CDrawable* chart = display.Chart();
    auto* painter = new CPainter(chart, [&](NPlexa::CRenderData& render) {
      for (int i = 0; i < 300; ++i) {
        const NPlexa::CPoint at{50 + (i % 20) * 48, 50 + (i / 20) * 45};
        if (i % 25 == 0) icons.DrawHighlighted(i % 17, i % 16, render, at);
        icons.Draw(i % 17, i % 16, render, at);
      }
    });
    painter->Create();
    display.Frame();
    for (auto _ : state) display.Frame();
    state.counters["batches"] = display.Renderer2D()->GetFrameStats().batches;
    chart->Destroy();
  }
}
BENCHMARK(BM_ShipIconsDrawn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 300 hit tests on the ships' masks, as the chart asks for each mouse move over its ships.
void BM_ShipIconsHit(benchmark::State& state) {
  CDisplay display;
  if (!display.Open()) {
    state.SkipWithError("no display");
    return;
  }
  CShipIconSet icons;
  int64_t hits = 0;
  uint32_t seed = 11;
  for (auto _ : state)
    for (int i = 0; i < 300; ++i) {
      seed = seed * 1664525u + 1013904223u;
      hits += icons.HitTest(i % 17, i % 16, NPlexa::CPoint{int(seed >> 8) % 100, int(seed >> 20) % 100});
    }
  benchmark::DoNotOptimize(hits);
  state.counters["hits_per_300"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_ShipIconsHit)->Unit(benchmark::kMicrosecond);

// Six storms of 49 clouds, rain and lightning in one frame.
void BM_StormsDrawn(benchmark::State& state) {
  CDisplay display;
  if (!display.Open()) {
    state.SkipWithError("no display");
    return;
  }
  {
    NPlexa::CDrawable* chart = display.Chart();
    for (int i = 0; i < 6; ++i) {
      auto* storm = static_cast<CSeamapStorm*>(NPlexa::g_pDrawableFab->CreateTypeRaw("CSeamapStorm", "S" + std::to_string(i), chart));
      storm->Create();
      storm->SetRadius(250);
      storm->m_uCloudCount = 49;
      storm->GenerateClouds();
      storm->SetPos(-100 + (i % 3) * 380, -100 + (i / 3) * 380);
    }
    display.Frame();
    for (auto _ : state) display.Frame();
    state.counters["batches"] = display.Renderer2D()->GetFrameStats().batches;
    state.counters["rectangles"] = display.Renderer2D()->GetFrameStats().quads;
    chart->Destroy();
  }
}
BENCHMARK(BM_StormsDrawn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 500 dashed lines of 40 to 400 pixels, a third of them two pixels wide, in one frame.
void BM_DashedLinesDrawn(benchmark::State& state) {
  CDisplay display;
  if (!display.Open()) {
    state.SkipWithError("no display");
    return;
  }
  {
    NPlexa::CDrawable* chart = display.Chart();
    auto* lines = static_cast<CDrawClient*>(NPlexa::g_pDrawableFab->CreateTypeRaw("CDrawClient", "Lines", chart));
    lines->Create();
    lines->SetSize(kWidth, kHeight);
    uint32_t seed = 3;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 500; ++i) {
      const NPlexa::CPoint from{int(next() % kWidth), int(next() % kHeight)};
      const int length = 40 + int(next() % 360);
      const NPlexa::CPoint to{from.x + length * int(next() % 3 - 1), from.y + length * int(next() % 3 - 1) / 2};
      lines->AddLine(from, to, CDrawClient::LINE_DASHED, i % 3 == 0 ? 2 : 1, 0xFFFFFFFFu);
    }
    display.Frame();
    for (auto _ : state) display.Frame();
    state.counters["quads"] = display.Renderer2D()->GetFrameStats().quads;
    chart->Destroy();
  }
}
BENCHMARK(BM_DashedLinesDrawn)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace

BENCHMARK_MAIN();
