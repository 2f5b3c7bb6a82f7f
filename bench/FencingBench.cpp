// The sword duel at 1024 x 768 on Mesa's software renderer (SDL's offscreen driver): setting a
// duel up (the scene, the 17 figures' files it needs and the 94 clip files read and decoded),
// and one frame of the view (the backdrop, both animated figures with their shadow, a spark),
// the device waited for after each frame.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>

#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "Frontend2D/Fencing/FencingView.h"
#include "plexa/ArchiveManager.h"
#include "plexa/RenderData.h"
#include "skarnel/DrawContext.h"
#include "skarnel/Renderer2D.h"
#include "support/BuildTree.h"
#include "BenchEngine.h"
#include "support/DeviceWindow.h"
#include "win/Window.h"

namespace {
using benchengine::kHeight;
using benchengine::kWidth;
using benchengine::ProcessMilliseconds;
using benchengine::SEngine;

SEngine& Engine() {
  static SEngine engine(nullptr,
                        [](std::function<uint32_t()> clock) { CFencingView::SetClockSource(std::move(clock)); });
  return engine;
}

void Frame(CFencingView& view, SEngine& e) {
  e.now += 40;
  g_pRenderer->BeginScene();
  g_pRenderer2D->Begin2D();
  NPlexa::CRenderData render(g_pRenderer2D, g_pTextureMgr, e.now, 40);
  view.RenderFrame(render);
  g_pRenderer2D->End2D();
  g_pRenderer->EndScene();
  NSkarnel::FinishDrawing();
}

void SetUpDuel(benchmark::State& state) {
  Engine();
  CFencingView view("FencingView");
  view.SetSize(kWidth, kHeight);
  view.LoadResources();
  for (auto _ : state) {
    view.SetupDuel(CBattleHandle());
    view.ReleaseDuel();
  }
  view.ReleaseResources();
}
BENCHMARK(SetUpDuel)->Unit(benchmark::kMillisecond);

void DuelFrame(benchmark::State& state) {
  SEngine& e = Engine();
  CFencingView view("FencingView");
  view.SetSize(kWidth, kHeight);
  view.Show(true);
  view.LoadResources();
  view.SetupDuel(CBattleHandle());
  if (view.Clips().Count() != 112) {
    state.SkipWithError("the duel's clips did not load");
    return;
  }
  view.SetStartCountdown();
  for (int i = 0; i < 50; ++i) Frame(view, e);
  const double work = ProcessMilliseconds();
  for (auto _ : state) {
    // A spark now and then, as the fight gives them.
    if (view.Logic().sparkKind < 0) view.Logic().ShowSpark(1, 4, 1);
    Frame(view, e);
  }
  state.counters["cpu_ms"] = (ProcessMilliseconds() - work) / static_cast<double>(state.iterations());
  view.ReleaseDuel();
  view.ReleaseResources();
}
BENCHMARK(DuelFrame)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
