#pragma once
// The program's components for the benchmarks that run the shipped world: brought up once on
// first use, without a window, and taken down at the end of main while the program's other
// objects still stand.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "Simulation/GameInfo.h"
#include "support/ProgramWorld.h"

namespace benchprogram {

inline std::unique_ptr<CProgramWorld>& Holder() {
  static std::unique_ptr<CProgramWorld> program;
  return program;
}

inline CProgramWorld& Program() {
  std::unique_ptr<CProgramWorld>& program = Holder();
  if (!program) program = std::make_unique<CProgramWorld>();
  return *program;
}

// The player every benchmark game starts with.
inline void ChooseStart() {
  GetGameInfo().Reset();
  GetGameInfo().m_sFirstName = u"Mary";
  GetGameInfo().m_sSurname = u"Reade";
}

// A new game of the seed after its pre-run, at the start of play.
inline void StartNewGame(uint32_t seed = 2024) {
  Program();
  ChooseStart();
  CProgramWorld::RunStages(seed);
  CProgramWorld::PreRunAndStart();
}

// The body of main: the benchmarks asked for, then the program taken down.
inline int RunAll(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  Holder().reset();
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchprogram
