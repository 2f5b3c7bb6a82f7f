// The map helpers on a 1024 x 768 display: 2,000 chart markers moved with the view and culled
// (and depth-sorted) by the frame pass; 300 ship icons drawn and hit; six storms of 49 clouds
// with their rain; 500 dashed lines. The drawing ones draw a whole frame on Mesa's renderer
// under the offscreen driver and wait for it.

#include <functional>
#include <string>

#include "BenchDisplay.h"
#include "Frontend2D/Drawables/DrawClient.h"
#include "Frontend2D/Drawables/MapMarkerList.h"
#include "Frontend2D/Drawables/SeamapStorm.h"
#include "Frontend2D/Drawables/ShipIconSet.h"
#include "plexa/DrawableFactory.h"
#include "plexa/RenderData.h"

namespace {
using benchdisplay::CDisplay;
constexpr int kWidth = CDisplay::kWidth, kHeight = CDisplay::kHeight;

// The chart the drawing benchmarks put their helpers on.
NPlexa::CDrawable* Chart() {
  auto* chart = new NPlexa::CDrawable("Chart", nullptr);
  chart->SetSize(kWidth, kHeight);
  chart->Create();
  return chart;
}

// 2,000 markers spread over a chart of 4,864 x 3,840; each iteration scrolls the view by a
// few pixels, placing every marker again, and runs the frame pass. Argument: depth sort.
void BM_MarkersMovedAndCulled(benchmark::State& state) {
  NPlexa::CW32SkarnelClient client;
  client.OnSizeChange(kWidth, kHeight);
  NPlexa::CContextObject::SetContext(&client);
  {
    NPlexa::CDrawable* chart = Chart();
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
  CDisplay display(state);
  if (!display.Ready()) return;
  {
    CShipIconSet icons;
    NPlexa::CDrawable* chart = Chart();
    auto* painter = new CPainter(chart, [&](NPlexa::CRenderData& render) {
      for (int i = 0; i < 300; ++i) {
        const NPlexa::CPoint at{50 + (i % 20) * 48, 50 + (i / 20) * 45};
        if (i % 25 == 0) icons.DrawHighlighted(i % 17, i % 16, render, at);
        icons.Draw(i % 17, i % 16, render, at);
      }
    });
    painter->Create();
    display.Frame();
    const double start = CDisplay::ProcessTimeMs();
    for (auto _ : state) display.Frame();
    display.Report(state, start);
    chart->Destroy();
  }
}
BENCHMARK(BM_ShipIconsDrawn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 300 hit tests on the ships' masks, as the chart asks for each mouse move over its ships.
void BM_ShipIconsHit(benchmark::State& state) {
  CDisplay display(state);
  if (!display.Ready()) return;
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
  CDisplay display(state);
  if (!display.Ready()) return;
  {
    NPlexa::CDrawable* chart = Chart();
    for (int i = 0; i < 6; ++i) {
      auto* storm = static_cast<CSeamapStorm*>(NPlexa::g_pDrawableFab->CreateTypeRaw("CSeamapStorm", "S" + std::to_string(i), chart));
      storm->Create();
      storm->SetRadius(250);
      storm->m_uCloudCount = 49;
      storm->GenerateClouds();
      storm->SetPos(-100 + (i % 3) * 380, -100 + (i / 3) * 380);
    }
    display.Frame();
    const double start = CDisplay::ProcessTimeMs();
    for (auto _ : state) display.Frame();
    display.Report(state, start);
    chart->Destroy();
  }
}
BENCHMARK(BM_StormsDrawn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 500 dashed lines of 40 to 400 pixels, a third of them two pixels wide, in one frame.
void BM_DashedLinesDrawn(benchmark::State& state) {
  CDisplay display(state);
  if (!display.Ready()) return;
  {
    NPlexa::CDrawable* chart = Chart();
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
    const double start = CDisplay::ProcessTimeMs();
    for (auto _ : state) display.Frame();
    display.Report(state, start);
    chart->Destroy();
  }
}
BENCHMARK(BM_DashedLinesDrawn)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace

BENCHMARK_MAIN();
