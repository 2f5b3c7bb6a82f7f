// The message book's frame while it writes and scrolls: 50 messages of one and two lines (town
// links, in-text symbols) given at once to the book on its 248 x 142 page, written at 80 pixels
// a second with the quill following the pen, the page scrolling up for each that does not fit
// and entries far above it dropped; when all are written the next 50 follow. The test clock
// moves 40 ms a frame. Argument 1: the whole frame, drawn by the engine on Mesa's renderer
// under the offscreen driver and waited for; 3: the game's side of the frame alone, on the
// engine's null device.

#include <string>

#include "BenchDisplay.h"
#include "Frontend2D/Screens/Interface/MessageBox.h"
#include "win/Time.h"

namespace {
constexpr int kMessages = 50;
const char16_t* const kTexts[] = {
    u"War! England and France are at war.",
    u"Your new Rum distillery in <col:FF000078>Havana<col> is finished.",
    u"Your workshops in <col:FF000078>Tortuga<col> are running short of raw materials.",
    u"<col:FF000078>The Sea Hawk<col> has lost a ship on its trade route.",
    u"Pirates have fallen upon <col:FF000078>The Good Hope<col>!",
    u"You have been granted a building licence in <col:FF000078>Nassau<col>. Your standing grows: the towns will "
    u"now deal with you on better terms.",
    u"A feast in <col:FF000078>Port Royal<col> costs 12,000 <g:intext_gold.screen>.",
    u"In <col:FF000078>Santo Domingo<col>:",
};

void BM_MessageBookFrame(benchmark::State& state) {
  const bool nullDevice = state.range(0) == 3;
  benchdisplay::CDisplay display(state, nullDevice);
  if (!display.Ready()) return;
  uint32_t now = 100000;
  win::SetTimeSource([&now] { return now; });
  {
    CMessageBox book;
    book.Setup(nullptr);
    book.SetPos(592, 620);
    int32_t next = 0;
    auto feed = [&] {
      for (int i = 0; i < kMessages; ++i, ++next)
        book.AddMessage(next, kTexts[next % int32_t(std::size(kTexts))], next % 3 == 1 ? 0x10000 + next : 0, 0, next % 8 != 7);
    };
    feed();
    display.Frame();  // textures and glyphs are made once, before the timing
    const double startTime = display.ProcessTimeMs();
    int64_t written = 0;
    for (auto _ : state) {
      now += 40;
      display.Frame(true, !nullDevice);
      if (book.State() == CMessageBox::STATE_WAITING) {
        ++written;
        feed();
      }
    }
    display.Report(state, startTime);
    state.counters["pages_of_50"] = double(written);
    book.Close();
  }
  win::SetTimeSource({});
}
BENCHMARK(BM_MessageBookFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace

BENCHMARK_MAIN();
