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
#include "support/DeviceWindow.h"
#include "win/Window.h"

namespace {
constexpr int kWidth = 1024, kHeight = 768;

struct SEngine {
  SEngine() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    NPlexa::g_pArchiveMgr->SetDiscFolder(SourcePath("data"));
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    if (StartEngine() != 1) std::abort();
    window = support::CreateHiddenWindow(kWidth, kHeight);
    if (!support::CreateDeviceOn(g_pRenderer, window, kWidth, kHeight)) std::abort();
    CFencingView::SetClockSource([this] { return now; });
    NSkarnel::SetClockSource([this] { return now; });
  }
  uint32_t now = 1000;
  win::HWND window = nullptr;
};

SEngine& Engine() {
  static SEngine engine;
  return engine;
}

double ProcessMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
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
