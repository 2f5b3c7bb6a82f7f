// The start menu's 3D harbour drawn at 1024 x 768 on Mesa's software renderer (SDL's offscreen
// driver): one frame of the control with and without the reflection pass, the device waited
// for after each frame.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "Frontend2D/Drawables/3DHarbourScene.h"
#include "plexa/ArchiveManager.h"
#include "skarnel/DrawContext.h"
#include "support/BuildTree.h"
#include "BenchEngine.h"
#include "support/DeviceWindow.h"
#include "vlkext/Features.h"
#include "win/Window.h"

namespace {
using benchengine::kHeight;
using benchengine::kWidth;
using benchengine::ProcessMilliseconds;
using benchengine::SEngine;

SEngine& Engine() {
  static SEngine engine("/nonexistent-harbour-bench",
                        [](std::function<uint32_t()> clock) { C3DHarbourScene::SetClockSource(std::move(clock)); });
  return engine;
}

void DrawHarbour(benchmark::State& state, bool reflection) {
  SEngine& e = Engine();
  DestroyExtLoader();
  GetExtLoader()->EnableFeature(NVlkExt::kFeatureReflection, reflection);

  C3DHarbourScene harbour("STM_Harbour");
  harbour.SetSize(kWidth, kHeight);
  harbour.OnCreate();
  if (!harbour.HasScene() || (harbour.Reflection() != nullptr) != reflection) {
    state.SkipWithError("the harbour did not build as asked");
    return;
  }
  // Two seconds first, so that the fire burns and the water moves as in the menu.
  for (int i = 0; i < 50; ++i) {
    e.now += 40;
    harbour.OnDraw();
  }
  NSkarnel::FinishDrawing();
  const double work = ProcessMilliseconds();
  for (auto _ : state) {
    e.now += 40;
    g_pRenderer->BeginScene();
    harbour.OnDraw();
    NSkarnel::FinishDrawing();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["work_ms"] = (ProcessMilliseconds() - work) / static_cast<double>(state.iterations());
  harbour.OnDestroy();
}

void BM_HarbourFrame(benchmark::State& state) { DrawHarbour(state, false); }
void BM_HarbourFrameWithReflection(benchmark::State& state) { DrawHarbour(state, true); }

BENCHMARK(BM_HarbourFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_HarbourFrameWithReflection)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
