// A year of a new game of the shipped content, the free game with the headless player taking
// its turns: the whole world after the new game, ticked through the synchronisation object as
// the year run drives it, on one core. The headline is the year's time (365 days of 256 ticks);
// the counters give the ticks per second and the world's size at the start and the end.
//
// `bench_YearBench --image=PATH [--days=N] [--scenario=NAME]` runs no benchmark: it writes the
// save image of day N (30 by default) of the benchmark's game (or of the scenario of that
// section name) to PATH, so a change meant to leave every result alone can be checked byte for
// byte against the image of the build before it. `--save=NAME` writes that day's game as a saved
// game of that name into the user's save folder instead (the year-end save that the start
// menu's load is timed with, docs/benchmarks.md).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/YearRun.h"

namespace {

void SetSize(benchmark::State& state, const char* when, const SWorldSize& size) {
  const std::string prefix = when;
  state.counters[prefix + "_towns"] = size.towns;
  state.counters[prefix + "_traders"] = size.traders;
  state.counters[prefix + "_convoys"] = size.Convoys();
  state.counters[prefix + "_ships"] = size.ships;
  state.counters[prefix + "_events"] = size.events;
  state.counters[prefix + "_missions"] = size.missions;
}

void BM_YearOfNewGame(benchmark::State& state) {
  SWorldSize start, end;
  for (auto _ : state) {
    state.PauseTiming();
    CYearRun run;
    run.StartNewGame();
    start = SWorldSize::Measure();
    state.ResumeTiming();
    run.RunDays(CYearRun::kDaysPerYear);
    state.PauseTiming();
    end = SWorldSize::Measure();
    state.SetLabel("start: " + start.Text() + " | end: " + end.Text());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{CYearRun::kDaysPerYear} * CWelt::kTicksPerDay);
  SetSize(state, "start", start);
  SetSize(state, "end", end);
}
BENCHMARK(BM_YearOfNewGame)->Unit(benchmark::kMillisecond);

// The image of day `days` written to `path`, or the game saved under `save`; the process's exit
// code.
int WriteImage(const char* path, const char* save, uint32_t days, const std::string& scenario) {
  std::vector<uint8_t> image;
  bool saved = true;
  {
    CYearRun run({scenario});
    run.StartNewGame();
    run.RunDays(days);
    if (save) saved = GetSynchronisation().SaveGame(save);
    image = CYearRun::SaveImage();
    const CHeadlessPlayer::SFigures& figures = run.Player().Figures();
    std::printf("day %u: %s\nplayer: %u questions, %u turns, %u barrels sold, %u bought, %u voyages ordered\n",
                run.Day(), SWorldSize::Measure().Text().c_str(), figures.questions, figures.turns, figures.barrelsSold,
                figures.barrelsBought, figures.voyagesOrdered);
    for (const std::string& line : run.Player().QuestionLog()) std::printf("  %s\n", line.c_str());
  }
  CYearRun::ReleaseProgram();
  if (save) return saved ? 0 : 1;
  FILE* file = std::fopen(path, "wb");
  if (!file) return 1;
  const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* imagePath = nullptr;
  const char* saveName = nullptr;
  uint32_t days = 30;
  std::string scenario;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--image=", 8) == 0) imagePath = argv[i] + 8;
    if (std::strncmp(argv[i], "--save=", 7) == 0) saveName = argv[i] + 7;
    if (std::strncmp(argv[i], "--days=", 7) == 0) days = static_cast<uint32_t>(std::strtoul(argv[i] + 7, nullptr, 10));
    if (std::strncmp(argv[i], "--scenario=", 11) == 0) scenario = argv[i] + 11;
  }
  if (imagePath || saveName) return WriteImage(imagePath, saveName, days, scenario);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  CYearRun::ReleaseProgram();
  benchmark::Shutdown();
  return 0;
}
