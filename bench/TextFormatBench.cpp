// Turning numbers, money and dates into display text: every screen that lists goods, prices,
// convoys or letters formats dozens of values a frame. The game's own string tables are read
// from the source tree's data/loca.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Base/DateText.h"
#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Simulation/WorldTexts.h"
#include "plexa/StringManager.h"

#include "support/BuildTree.h"

namespace {
void LoadTables() {
  static const bool loaded = [] {
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath("data/loca"))) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      const std::string data = text.str();
      NPlexa::g_pStringMgr->Add(entry.path().stem().c_str(), data.data(), data.size());
    }
    InitTextFormats();
    return true;
  }();
  (void)loaded;
}

// Values across the whole range: small counts, prices, fortunes and debts.
int32_t Value(uint32_t i) {
  static constexpr int32_t kValues[] = {0, 7, 42, 999, 1000, 12345, -250, 1999999, -2000000000, 65535, 300, 8};
  return kValues[i % std::size(kValues)] + static_cast<int32_t>(i % 7);
}

void BM_GroupDigits(benchmark::State& state) {
  LoadTables();
  uint32_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(GroupDigits(Value(i++)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GroupDigits);

void BM_FormatGold(benchmark::State& state) {
  LoadTables();
  uint32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatGold(Value(i), (i & 1) != 0));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatGold);

void BM_DateText(benchmark::State& state) {
  LoadTables();
  uint32_t i = 0;
  for (auto _ : state) {
    const SDate date{static_cast<uint16_t>(1600 + i % 100), static_cast<uint8_t>(1 + i % 28),
                     static_cast<uint8_t>(1 + i % 12)};
    benchmark::DoNotOptimize(DateText(date));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DateText);

}  // namespace

BENCHMARK_MAIN();
