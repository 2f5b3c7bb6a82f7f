// Drawing the interface: a 1024 x 768 screen full of controls (the interface test's screen of
// pictures, a tab window with a list and a message box, plus a board of 48 icon buttons and
// their labels) drawn by the engine on Mesa's renderer under the offscreen driver, and waited
// for. Argument 0: a frame with nothing on it (clear and present); 1: the whole frame; 2: the
// window's 2D pass alone, without the present.

#include <sys/resource.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <string>

#include "Frontend2D/Drawables/DrawableTypes.h"
#include "Frontend2D/Drawables/InterfaceIcons.h"
#include "plexa/ArchiveManager.h"
#include "plexa/ContextObject.h"
#include "plexa/EngineLink.h"
#include "plexa/SkarnelClient.h"
#include "skarnel/Skarnel.h"
#include "support/DeviceWindow.h"
#include "support/InterfaceDemo.h"
#include "win/Window.h"

namespace {
// The board of icon buttons, each with an icon of the table and a label below it.
std::string Board() {
  std::string text = "CScreen BENCH_BOARD 600 380 424 388 color=0xC0201810\n";
  for (int i = 0; i < 48; ++i) {
    const int x = 8 + (i % 8) * 52, y = 8 + (i / 8) * 62;
    text += "\tCIconButton BB_Btn" + std::to_string(i) + " " + std::to_string(x) + " " + std::to_string(y) +
            " 48 34 image=images/interface/button_short.yor looks=4 border=8\n";
    text += "\tCTextBox BB_Label" + std::to_string(i) + " " + std::to_string(x) + " " + std::to_string(y + 36) +
            " 48 16 font=FONT_WHITE_12 align=center text=\"No " + std::to_string(i) + "\"\n";
  }
  return text;
}

void BM_InterfaceFrame(benchmark::State& state) {
  if (!support::StartVideo()) {
    state.SkipWithError("no video");
    return;
  }
  NSkarnel::IRenderer* renderer = nullptr;
  NSkarnel::IRenderer2D* renderer2D = nullptr;
  NSkarnel::ITextureManager* textures = nullptr;
  NSkarnel::EnterSkarnel(1, 2, 1, 0, nullptr, &renderer, &renderer2D, nullptr, &textures, nullptr, nullptr, 1);
  win::HWND window = support::CreateHiddenWindow(1024, 768);
  if (!support::CreateDeviceOn(renderer, window, 1024, 768)) {
    state.SkipWithError("no device");
    return;
  }
  NPlexa::SetEngine(renderer2D, textures);
  NPlexa::g_pArchiveMgr->SetDiscFolder(CORVALA_SOURCE_DIR "/data");
  NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
  RegisterStartMenuDrawables();
  RegisterMainGameDrawables();
  {
    NPlexa::CW32SkarnelClient client;
    client.OnSizeChange(1024, 768);
    NPlexa::CContextObject::SetContext(&client);
    demo::Screen screen;
    screen.Build();
    NPlexa::CDrawable* board = demo::LoadText(Board());
    for (int i = 0; i < 48; ++i)
      static_cast<CIconButton*>(CBaseControl::FindDrawable("BB_Btn" + std::to_string(i)))
          ->SetIcon(0, i % INTERFACE_ICON_COUNT, nullptr, true, true);
    const float depth = 1.0f;
    auto frame = [&] {
      renderer->BeginScene();
      renderer->Clear(NSkarnel::kClearTarget | NSkarnel::kClearZBuffer, 0, nullptr, 0xFF1B2A36, &depth, 0);
      client.Render();
      renderer->EndScene();
      renderer->Present(nullptr, nullptr, nullptr);
      glFinish();
    };
    frame();  // textures and glyphs are made once, before the timing
    const int64_t kind = state.range(0);
    // The processor time of every thread (the renderer's own threads included) per frame: the
    // work a frame is, whatever else the machine is doing.
    auto processTime = [] {
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
             double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    };
    const double startTime = processTime();
    for (auto _ : state) {
      if (kind == 1) {
        frame();
        continue;
      }
      renderer->BeginScene();
      renderer->Clear(NSkarnel::kClearTarget | NSkarnel::kClearZBuffer, 0, nullptr, 0xFF1B2A36, &depth, 0);
      if (kind == 2) client.Render();
      renderer->EndScene();
      if (kind == 0) renderer->Present(nullptr, nullptr, nullptr);
      glFinish();
    }
    state.counters["all_threads_ms"] = (processTime() - startTime) / double(state.iterations());
    const NSkarnel::Render2DStats stats = renderer2D->GetFrameStats();
    state.counters["batches"] = stats.batches;
    state.counters["rectangles"] = stats.quads;
    state.counters["runs"] = stats.runs;
    board->Destroy();
    screen.Tear();
    NPlexa::CContextObject::SetContext(nullptr);
  }
  NPlexa::SetEngine(nullptr, nullptr);
  NPlexa::g_pArchiveMgr->Reset();
  NSkarnel::ExitSkarnel();
  win::DestroyWindow(window);
}
BENCHMARK(BM_InterfaceFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace

BENCHMARK_MAIN();
