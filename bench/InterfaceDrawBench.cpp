// Drawing the interface: a 1024 x 768 screen full of controls (the interface test's screen of
// pictures, a tab window with a list and a message box, plus a board of 48 icon buttons and
// their labels) drawn by the engine on Mesa's renderer under the offscreen driver, and waited
// for. Argument 0: a frame with nothing on it (clear and present); 1: the whole frame; 2: the
// window's 2D pass alone, without the present.

#include <string>

#include "BenchDisplay.h"
#include "Frontend2D/Drawables/InterfaceIcons.h"
#include "support/InterfaceDemo.h"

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
  benchdisplay::CDisplay display(state);
  if (!display.Ready()) return;
  demo::Screen screen;
  screen.Build();
  NPlexa::CDrawable* board = demo::LoadText(Board());
  for (int i = 0; i < 48; ++i)
    static_cast<CIconButton*>(CBaseControl::FindDrawable("BB_Btn" + std::to_string(i)))
        ->SetIcon(0, i % INTERFACE_ICON_COUNT, nullptr, true, true);
  display.Frame();  // textures and glyphs are made once, before the timing
  const int64_t kind = state.range(0);
  const double startTime = display.ProcessTimeMs();
  for (auto _ : state) display.Frame(kind != 0, kind != 2);
  display.Report(state, startTime);
  board->Destroy();
  screen.Tear();
}
BENCHMARK(BM_InterfaceFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace

BENCHMARK_MAIN();
