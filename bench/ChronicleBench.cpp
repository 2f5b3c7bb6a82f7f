// The chronicle's events page over a year of entries (360 entries of one or two lines, one or
// two a day, as the world publishes them). BM_ChronicleUpdate: the page's update at its
// interval; argument 0 when nothing changed (the walk over the letter handler against the
// list), 1 when one new entry came and the oldest left (the walk, the sort, every entry filled
// and laid out again). BM_ChronicleFrame: the frame with the page shown, drawn by the engine
// on Mesa's renderer under the offscreen driver and waited for.

#include <string>

#include "BenchDisplay.h"
#include "Frontend2D/Logbook/ChronikEntries.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "support/TraderWorld.h"
#include "win/Time.h"

namespace {
constexpr int kEntries = 360;

// A chronicle entry of the scripts' letter class on a day, in the player's mailbox.
CLetterHandle Publish(int i) {
  GetWelt().SetTime(uint32_t(i / 2 + 1) * CWelt::kTicksPerDay);
  std::u16string text = u"The governor of Port Royal reports that the harbour has been enlarged.";
  if (i % 3 == 0) text += u" Merchants from every nation are welcome to trade in the new docks.";
  SMissionLetterRecord record{{15}, text, u"News from the colonies", 2, CLetterBase::kCategoryChronicle};
  CLetterBase* letter = GetLetterHandler().CreateAndGet(record);
  return letter ? letter->GetHandle() : CLetterHandle();
}

struct SYearOfEntries {
  CTraderWorld world;
  std::vector<CLetterHandle> entries;
  int next = 0;
  SYearOfEntries() {
    world.AddPlayer();
    GetLetterHandler().Reset();
    for (; next < kEntries; ++next) entries.push_back(Publish(next));
  }
  ~SYearOfEntries() { GetLetterHandler().Reset(); }
  // One more entry, the oldest gone.
  void Turn() {
    GetLetterHandler().RemoveElement(entries.front());
    entries.erase(entries.begin());
    entries.push_back(Publish(next++));
  }
};

void BM_ChronicleUpdate(benchmark::State& state) {
  benchdisplay::CDisplay display(state, true);
  if (!display.Ready()) return;
  {
    SYearOfEntries year;
    CChronikEntries page;
    page.Setup(nullptr);
    page.Update();
    if (page.Entries().size() != size_t(kEntries)) state.SkipWithError("the entries are not listed");
    for (auto _ : state) {
      if (state.range(0) == 1) {
        state.PauseTiming();
        year.Turn();
        state.ResumeTiming();
      }
      page.Update();
    }
    page.Close();
  }
}
BENCHMARK(BM_ChronicleUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ChronicleFrame(benchmark::State& state) {
  benchdisplay::CDisplay display(state);
  if (!display.Ready()) return;
  uint32_t now = 100000;
  win::SetTimeSource([&now] { return now; });
  {
    SYearOfEntries year;
    CChronikEntries page;
    page.Setup(nullptr);
    page.SetPos(272, 184);
    page.Update();
    display.Frame();  // textures and glyphs are made once, before the timing
    const double startTime = display.ProcessTimeMs();
    for (auto _ : state) {
      now += 40;
      display.Frame();
    }
    display.Report(state, startTime);
    page.Close();
  }
  win::SetTimeSource({});
}
BENCHMARK(BM_ChronicleFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace

BENCHMARK_MAIN();
