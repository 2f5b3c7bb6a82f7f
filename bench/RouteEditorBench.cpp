// The route editor: the political map's nation overlay built from a whole area file (640 x 505
// bytes, every pixel a town of 60) with the towns' nations, and one 1024 x 768 frame under the
// offscreen driver with the editor open: the console of 16 stations and the route map over it
// with the route of 16 stations drawn, redrawn before every frame.

#include <vector>

#include "BenchDisplay.h"
#include "Frontend2D/AutoTrade/AutoHandelConsole.h"
#include "Frontend2D/AutoTrade/AutoHandelKarte.h"
#include "Frontend2D/AutoTrade/AutoTradeCenter.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Logbook/PoliticalMap.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Towns/TownFlags.h"
#include "support/ConvoyWorld.h"
#include "win/Time.h"

namespace {
using benchdisplay::CDisplay;

constexpr int kMapWidth = 640, kMapHeight = 505;

// Towns along the chart, known to the player, of the four nations.
struct STownsWorld {
  CConvoyWorld world;
  std::vector<CStadtHandle> towns;
  CConvoyHandle convoy;
  explicit STownsWorld(int count) {
    for (int i = 0; i < count; ++i) {
      CStadt& town = world.AddTownAt(uint8_t(i % 4), CMapPos(int16_t(300 + (i * 277) % 4200), int16_t(400 + (i * 613) % 3000)));
      town.SetStateBits(NTownState::kKnown);
      towns.push_back(town.GetHandle());
    }
    const CHaendlerHandle player = world.AddPlayer().GetHandle();
    convoy = world.AddTraderConvoy(player, towns.front(), {TYP_FLEUTE}).GetHandle();
  }
};

void BM_PoliticalOverlay(benchmark::State& state) {
  STownsWorld w(60);
  std::vector<uint8_t> area(size_t(kMapWidth) * kMapHeight);
  for (size_t i = 0; i < area.size(); ++i) area[i] = uint8_t((i / 7) % 64);  // a few bytes name no town
  for (auto _ : state) {
    std::vector<uint32_t> pixels = CPoliticalMap::BuildOverlayPixels(area, kMapWidth, kMapHeight, w.towns);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(area.size()));
}
BENCHMARK(BM_PoliticalOverlay)->Unit(benchmark::kMicrosecond);

void BM_RouteEditorFrame(benchmark::State& state) {
  CDisplay display(state);
  if (!display.Ready()) return;
  uint32_t now = 100000;
  win::SetTimeSource([&now] { return now; });
  LoadResolutionLayout(0);
  {
    STownsWorld w(20);
    CAutoTradeCenter editor;
    editor.SetConvoy(w.convoy);
    editor.OpenEditor();
    editor.OpenRouteMap(true);
    for (int i = 0; i < 16; ++i) editor.OnMapTownClicked(w.towns[size_t(i)]);
    CAutoHandelKarte* map = editor.GetRouteMap();
    if (!map || !editor.GetConsole() || editor.GetConsole()->Entries().size() != 16) {
      state.SkipWithError("the editor does not open");
      return;
    }
    const std::vector<CStadtHandle> route = editor.GetDraft().Towns();
    display.Frame();
    const double start = CDisplay::ProcessTimeMs();
    for (auto _ : state) {
      now += 40;
      map->DrawRoute(route);
      display.Frame();
    }
    display.Report(state, start);
    editor.Reset();
  }
  UnloadLayoutTemplates();
  win::SetTimeSource({});
}
BENCHMARK(BM_RouteEditorFrame)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
