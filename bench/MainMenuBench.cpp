// The main menu: the sepia tone of a whole 1280 x 1024 picture (the in-game menu's backdrop),
// one frame of the start menu (the harbour, the plank board at rest, the title) and of the
// in-game menu over its still picture, and the way from the start menu's beginning to its
// first painted frame. Drawn on Mesa's software renderer under SDL's offscreen driver.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "App/StartMenu.h"
#include "Base/EngineHost.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/ToneConversion.h"
#include "plexa/ArchiveManager.h"
#include "plexa/ContextObject.h"
#include "plexa/StringManager.h"
#include "skarnel/DrawContext.h"
#include "skarnel/Skarnel.h"
#include "support/BuildTree.h"
#include "support/DeviceWindow.h"
#include "win/Time.h"

namespace {
constexpr int kWidth = 1024, kHeight = 768;

void BM_SepiaTone1280x1024(benchmark::State& state) {
  std::vector<uint32_t> pixels(1280 * 1024);
  uint32_t seed = 1;
  for (uint32_t& p : pixels) p = seed = seed * 1664525u + 1013904223u;
  for (auto _ : state) {
    SepiaTone(pixels.data(), 1280, 1024);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(pixels.size()));
}
BENCHMARK(BM_SepiaTone1280x1024)->Unit(benchmark::kMillisecond);

// The engine on a device of the start menu's size, the game's data from the source tree, the
// clock under the benchmark's hand.
struct SEngine {
  SEngine() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("XDG_CONFIG_HOME", "/nonexistent-menu-bench", 1);
    NPlexa::g_pArchiveMgr->SetDiscFolder(SourcePath("data"));
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    NPlexa::g_pStringMgr->LoadArchiveTables();
    if (StartEngine() != 1) std::abort();
    window = support::CreateHiddenWindow(kWidth, kHeight);
    if (!support::CreateDeviceOn(g_pRenderer, window, kWidth, kHeight)) std::abort();
    win::SetTimeSource([this] { return now; });
    NSkarnel::SetClockSource([this] { return now; });
    CreateHotkeyTable();
  }
  uint32_t now = 1000;
  win::HWND window = nullptr;
};

SEngine& Engine() {
  static SEngine engine;
  return engine;
}

void Paint(NPlexa::CSkarnelClient& state) {
  const float depth = 1.0f;
  g_pRenderer->BeginScene();
  g_pRenderer->Clear(NSkarnel::kClearTarget | NSkarnel::kClearZBuffer, 0, nullptr, 0xFF000000u, &depth, 0);
  state.Render();
  g_pRenderer->EndScene();
  g_pRenderer->Present(nullptr, nullptr, nullptr);
  NSkarnel::FinishDrawing();
}

// The start-menu state entered, its menu at rest; in game the menu opens over a still picture.
void MenuFrame(benchmark::State& state, bool inGame) {
  SEngine& e = Engine();
  CStartMenu menuState;
  menuState.Init();
  menuState.OnSizeChange(kWidth, kHeight);
  NPlexa::CContextObject::SetContext(&menuState);
  menuState.Enter();
  CMainMenu* menu = menuState.FrontEnd();
  if (inGame) {
    menu->Close();
    menu->Open(true, true, true);
  }
  for (int i = 0; i < 400; ++i) {
    e.now += 16;
    menuState.Logic();
    Paint(menuState);
  }
  if (!menu->Board() || menu->Board()->State() != CMenuBoard::STATE_SHOWN) state.SkipWithError("the board did not drop in");
  for (auto _ : state) {
    e.now += 16;
    menuState.Logic();
    Paint(menuState);
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  menuState.Leave();
  menuState.Exit();
  NPlexa::CContextObject::SetContext(nullptr);
}

void BM_StartMenuFrame(benchmark::State& state) { MenuFrame(state, false); }
void BM_InGameMenuFrame(benchmark::State& state) { MenuFrame(state, true); }
BENCHMARK(BM_StartMenuFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_InGameMenuFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// From the start menu's beginning (classes, keys, options) through its entry (layout, menu,
// harbour) to the first painted frame.
void BM_StartToMenu(benchmark::State& state) {
  Engine();
  for (auto _ : state) {
    auto menuState = std::make_unique<CStartMenu>();
    menuState->Init();
    menuState->OnSizeChange(kWidth, kHeight);
    NPlexa::CContextObject::SetContext(menuState.get());
    menuState->Enter();
    menuState->Logic();
    Paint(*menuState);
    state.PauseTiming();
    menuState->Leave();
    menuState->Exit();
    NPlexa::CContextObject::SetContext(nullptr);
    menuState.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToMenu)->Unit(benchmark::kMillisecond)->MinTime(3.0);
}  // namespace

BENCHMARK_MAIN();
