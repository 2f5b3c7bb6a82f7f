// Drawing the display controls: a 1024 x 768 screen with a list of 500 rows that scrolls every
// frame, each row a waving flag (128 one-column textures), an experience bar and a tinted
// marker, beside a diagram of 12 curves of 1,000 points each, drawn by the engine on Mesa's
// renderer under the offscreen driver and waited for. Argument 1: the whole frame; 2: the
// window's 2D pass alone, without the present; 3: the game's side of the frame alone, on the
// engine's null device (every control's logic and every vertex, nothing rasterised).

#include <string>
#include <vector>

#include "BenchDisplay.h"
#include "Frontend2D/Drawables/ColorStatic.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Frontend2D/Drawables/ScrollObject.h"
#include "Frontend2D/Drawables/VorluneDiagramm.h"
#include "Frontend2D/Drawables/XpBar.h"
#include "support/InterfaceDemo.h"

namespace {
constexpr int kRows = 500, kRowHeight = 44, kListHeight = 736;
constexpr int kCurves = 12, kPoints = 1000;

std::string Screen() {
  std::string text =
      "CScreen BENCH_CONTROLS 0 0 1024 768\n"
      "\tCScrollObject BC_List 16 16 520 736\n";
  for (int i = 0; i < kRows; ++i) {
    const std::string n = std::to_string(i);
    text += "\t\tCScreen BC_Row" + n + " 0 " + std::to_string(i * kRowHeight) + " 520 40 color=0x40000000\n";
    text += "\t\t\tCFlag BC_Flag" + n + " 4 2 64 36\n";
    text += "\t\t\tCXPBar BC_Xp" + n + " 84 14 320 12 anim=scripts/Cv2_XpBar.anim\n";
    text += "\t\t\tCColorStatic BC_Mark" + n + " 424 12 16 16 image=images/interface/intext/haus.yor\n";
  }
  text +=
      "\tCStatic BC_ChartBg 552 16 456 736 image=images/interface/page_bg.yor border=8\n"
      "\tCVorluneDiagramm BC_Chart 552 16 456 736\n";
  return text;
}

// The flags of the rows: the four nations, the pirates and the player's pirate flag in turn.
std::string FlagFile(int row) {
  const int k = row % 35;
  if (k < 4) return "images/interface/nation0" + std::to_string(k) + ".yor";
  if (k == 4) return "images/interface/nation_piraten.yor";
  if (k == 5) return "images/interface/piraten/spielerpirat.yor";
  const int pirate = k - 6;
  return std::string("images/interface/piraten/pirat") + char('0' + pirate / 10) + char('0' + pirate % 10) + ".yor";
}

void BM_DisplayControlsFrame(benchmark::State& state) {
  const int64_t kind = state.range(0);
  benchdisplay::CDisplay display(state, kind == 3);
  if (!display.Ready()) return;
  NPlexa::CDrawable* screen = demo::LoadText(Screen());
  if (!screen) {
    state.SkipWithError("the screen does not load");
    return;
  }
  auto find = [&](const std::string& name) { return CBaseControl::FindDrawable(name); };
  for (int i = 0; i < kRows; ++i) {
    const std::string n = std::to_string(i);
    static_cast<CFlag*>(find("BC_Flag" + n))->LoadFlag(FlagFile(i));
    auto* xp = static_cast<CXpBar*>(find("BC_Xp" + n));
    xp->SetMaximum(1000);
    xp->SetValue(uint32_t(i * 37 % 1000));
    static_cast<CColorStatic*>(find("BC_Mark" + n))->SetColor(0xFF000000u | (uint32_t(i * 0x2F1B7) & 0xFFFFFFu));
  }
  auto* list = static_cast<CScrollObject*>(find("BC_List"));
  list->StoreChildPositions(true);
  const int range = -(kRows * kRowHeight - kListHeight);
  list->SetScrollParameters(CScrollObject::AXIS_VERTICAL, range, 0, 0);

  auto* chart = static_cast<CVorluneDiagramm*>(find("BC_Chart"));
  chart->SetHorizontalAxis(0, kPoints - 1, 100, 1, true);
  chart->SetVerticalAxis(0, 1000, 100, 1, true);
  chart->SetPlotRect(NPlexa::CRect{24, 60, 700, 440});
  for (int curve = 0; curve < kCurves; ++curve) {
    std::vector<NPlexa::CPoint> points;
    for (int x = 0; x < kPoints; ++x)
      points.push_back(NPlexa::CPoint{x, 80 * curve + 60 + ((x * (curve + 3) * 7) % 120)});
    chart->AddCurve(0xFF000000u | (uint32_t(0x3A5F8D * (curve + 1)) & 0xFFFFFFu), points, 1 + curve % 3, u"", 0);
  }

  int offset = 0;
  auto scroll = [&] {
    // Seven pixels a frame, from the top to the end and round again.
    offset = offset - 7 <= range ? 0 : offset - 7;
    list->ScrollTo(offset);
  };
  scroll();
  display.Frame();  // textures and glyphs are made once, before the timing
  const bool present = kind == 1;
  const double startTime = display.ProcessTimeMs();
  for (auto _ : state) {
    scroll();
    display.Frame(true, present);
  }
  display.Report(state, startTime);
  screen->Destroy();
}
BENCHMARK(BM_DisplayControlsFrame)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace

BENCHMARK_MAIN();
