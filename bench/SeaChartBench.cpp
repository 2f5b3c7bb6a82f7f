// The sea chart on a 1024 x 768 display under the offscreen driver: one whole frame of the
// main game screen in its chart view (tiles, decoration, layers' pass) with the tile cache warm
// (the view moves a few pixels a frame) and cold (every frame the cache is emptied and the view
// jumps, so every tile in view is read, decoded and uploaded); the view scrolling over parts of
// the chart not seen before, with its slowest frame; a minimap with 60 towns and
// 200 convoys; and the chart's markers of 60 known towns and 200 watched convoys sailing,
// their per-frame update alone and a whole frame with them.

#include <algorithm>
#include <chrono>
#include <string>

#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "BenchDisplay.h"
#include "BenchHostEngine.h"
#include "Frontend2D/Drawables/Minimap.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Towns/TownFlags.h"
#include "support/ConvoyWorld.h"
#include "plexa/DrawableFactory.h"
#include "plexa/EngineLink.h"
#include "vlkext/Features.h"

namespace {
using benchdisplay::CDisplay;
using benchdisplay::SHostEngine;

// The game screen in its chart view; `run` gets the screen, its chart page and the tiles.
template <class F>
void WithChart(benchmark::State& state, F&& run) {
  SHostEngine host;
  CGameScreen screen;
  SetGameScreen(&screen);
  screen.Init(nullptr);
  screen.SetViewMode(CGameScreen::VIEW_CHART);
  auto* tiles = static_cast<NVlkExt::ISeaChart*>(GetExtLoader()->GetFeature(NVlkExt::kFeatureSeaChart));
  if (!tiles)
    state.SkipWithError("no chart feature");
  else
    run(screen, *screen.GetSeaChartPage(), *tiles);
  screen.Shutdown();
  SetGameScreen(nullptr);
}

void BM_ChartFrame(benchmark::State& state) {
  CDisplay display(state);
  if (!display.Ready()) return;
  const bool cold = state.range(0) != 0;
  WithChart(state, [&](CGameScreen& screen, CSeaChartScreen& chart, NVlkExt::ISeaChart& tiles) {
    int x = 1800, y = 1100, step = 0;
    chart.SetViewOrigin(x, y);
    display.Frame();
    const double started = CDisplay::ProcessTimeMs();
    for (auto _ : state) {
      if (cold) {
        state.PauseTiming();
        tiles.Release();
        state.ResumeTiming();
        step = (step + 1) % 6;
        x = 300 + step * 700;
        y = 200 + (step * 1300) % 2800;
      } else {
        x += 3;
        y += 2;
        if (x > 3000) x = 1800;
        if (y > 2000) y = 1100;
      }
      chart.SetViewOrigin(x, y);
      screen.Update();
      display.Frame();
    }
    display.Report(state, started);
    state.counters["tiles_cached"] = tiles.CachedTiles();
  });
}
BENCHMARK(BM_ChartFrame)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The view scrolls eight pixels a frame to the right along a band of the chart, the cache
// emptied before each crossing (outside the timing, with the crossing's first frame): a new
// column of tiles comes into view every 32 frames. The slowest frame is what a player sees as
// a hitch.
void BM_ChartScroll(benchmark::State& state) {
  CDisplay display(state);
  if (!display.Ready()) return;
  WithChart(state, [&](CGameScreen& screen, CSeaChartScreen& chart, NVlkExt::ISeaChart& tiles) {
    constexpr int kStep = 8, kLastX = 4864 - 1024;
    int x = kLastX, y = 0;
    double slowest = 0;
    const double started = CDisplay::ProcessTimeMs();
    for (auto _ : state) {
      if (x + kStep > kLastX) {
        state.PauseTiming();
        tiles.Release();
        x = 0;
        y = (y + 700) % 2800;
        chart.SetViewOrigin(x, y);
        screen.Update();
        display.Frame();
        state.ResumeTiming();
      }
      x += kStep;
      const auto begin = std::chrono::steady_clock::now();
      chart.SetViewOrigin(x, y);
      screen.Update();
      display.Frame();
      slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    display.Report(state, started);
    state.counters["slowest_ms"] = slowest;
  });
}
BENCHMARK(BM_ChartScroll)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MinimapFrame(benchmark::State& state) {
  CDisplay display(state);
  if (!display.Ready()) return;
  auto* map = static_cast<CMinimap*>(NPlexa::g_pDrawableFab->CreateTypeRaw("CMinimap", "Map", nullptr));
  map->SetSize(190, 150);
  map->Create();
  map->SetPos(800, 580);
  NSkarnel::TextureHandle bg = NPlexa::TextureMgr()->LoadTexture("images\\Minimap_BG.yor");
  map->SetMapImage(bg);
  NPlexa::TextureMgr()->ReleaseTexture(bg);
  map->SetWorldSize(4864, 3840);
  map->SetMainViewRect(NPlexa::CRect{0, 0, 768, 1024});
  map->SetViewVisible(true);
  map->SetViewPos(2000, 1200);
  uint32_t seed = 11;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (uint16_t i = 0; i < 60; ++i) {
    map->AddTownMarker(CStadtHandle::Make(i, 1), int(next() % 4864), int(next() % 3840), 1 + i % 5);
    if (i % 12 == 0) map->SetTownMarkerFlags(CStadtHandle::Make(i, 1), 0x1000 | (1 + i % 5));
  }
  for (uint16_t i = 0; i < 200; ++i) {
    map->AddConvoyMarker(CConvoyHandle::Make(i, 1), int(next() % 4864), int(next() % 3840), 1 + i % 4);
    if (i % 25 == 0) map->SetUnitMarkerFlags(CConvoyHandle::Make(i, 1).GetValue(), 0x2000);
  }
  display.Frame();
  const double started = CDisplay::ProcessTimeMs();
  for (auto _ : state) display.Frame();
  display.Report(state, started);
  map->Destroy();
}
BENCHMARK(BM_MinimapFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChartMarkers(benchmark::State& state) {
  // The real chart's navigation data first: it sets the archives up its own way.
  CRealChart realChart;
  CDisplay display(state);
  if (!display.Ready()) return;
  const bool frame = state.range(0) != 0;
  {
    SHostEngine host;
    CConvoyWorld world;
    const std::vector<CStadtHandle> towns = world.AddChartTowns(realChart, 0, 60);
    for (CStadtHandle town : towns) town.Get()->SetStateBits(NTownState::kKnown);
    world.AddPlayer();
    CRandom random;
    random.Seed(200);
    std::vector<CKonvoi*> convoys;
    for (int i = 0; i < 200; ++i) {
      // Around the view, so that most markers are in it.
      const CMapPos pos(static_cast<int16_t>(1700 + random.Next() % 1400), static_cast<int16_t>(1000 + random.Next() % 1000));
      CKonvoi& convoy = world.AddSeaConvoy(4 + i % 6, uint8_t(i % 5), pos, {TYP_BRIGG, TYP_FREGATTE});
      convoy.SetCourseTo(CMapPos(static_cast<int16_t>(pos.x + 300), static_cast<int16_t>(pos.y + 100)));
      convoys.push_back(&convoy);
    }
    CGameScreen screen;
    SetGameScreen(&screen);
    screen.Init(nullptr);
    screen.SetViewMode(CGameScreen::VIEW_CHART);
    CSeaChartScreen* chart = screen.GetSeaChartPage();
    chart->SetViewOrigin(1900, 1100);
    for (CKonvoi* convoy : convoys) {
      convoy->MarkVisible();
      chart->AddShipMarker(convoy->GetHandle(), false);
    }
    screen.GetSelectionManager()->SelectConvoy(convoys.front()->GetHandle());
    display.Frame();
    const double started = CDisplay::ProcessTimeMs();
    for (auto _ : state) {
      screen.Update();
      if (frame) display.Frame();
    }
    display.Report(state, started);
    state.counters["watched"] = double(chart->ShipLayer.Count());
    state.counters["towns"] = double(chart->TownLayer.Count());
    screen.Shutdown();
    SetGameScreen(nullptr);
  }
}
BENCHMARK(BM_ChartMarkers)->ArgName("frame")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
