// The land battle's hot paths on the shipped plots: the longest search from the attackers'
// entry to a gate, a citizens' search cut at 9,640 nodes, one tick of twenty units, and a
// combat round with the town's army AI (docs/benchmarks.md).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Simulation/Battles/LandBattleEngine.h"
#include "support/ShippedPlot.h"
#include "win/Rand.h"

namespace {

// The town's battle grid of a plot, its estimate as the battle sets it.
std::unique_ptr<CTownGrid> BattleGrid(uint32_t plot) {
  auto grid = ShippedBattleGrid(plot);
  grid->SetAverageCost(grid->GetCost(4));
  return grid;
}

struct SLongest {
  std::unique_ptr<CTownGrid> grid;
  SPathPos to;
  uint32_t cost = 0;
};

// Of every town's plot and both gates, the entry-to-gate search that costs most.
SLongest& Longest() {
  static SLongest longest = [] {
    SLongest best;
    std::vector<SPathPos> path;
    for (uint32_t n = 0; n < NTownNames::kTownCount; ++n) {
      auto grid = BattleGrid(n);
      CAStar search(*grid, &CTownGrid::StepCost, &CTownGrid::Heuristic);
      uint32_t townCost = 0;
      SPathPos townTo;
      for (const CTownGrid::STargetBuilding& b : grid->GetTargetBuildings()) {
        SPathPos beside;
        if (!grid->FindFreeCell(b.Centre(), beside, b.Width() / 2 + 1)) continue;
        const uint32_t cost = search.FindPath(grid->GetEntry(), beside, path);
        if (cost > townCost) townCost = cost, townTo = beside;
      }
      if (townCost > best.cost) best.cost = townCost, best.to = townTo, best.grid = std::move(grid);
    }
    return best;
  }();
  return longest;
}

void BM_LongestEntryToGateSearch(benchmark::State& state) {
  SLongest& longest = Longest();
  CAStar search(*longest.grid, &CTownGrid::StepCost, &CTownGrid::Heuristic);
  std::vector<SPathPos> path;
  for (auto _ : state) benchmark::DoNotOptimize(search.FindPath(longest.grid->GetEntry(), longest.to, path));
  state.counters["nodes"] = double(CAStar::StoredNodes());
  state.counters["cells"] = double(path.size());
}
BENCHMARK(BM_LongestEntryToGateSearch)->Unit(benchmark::kMicrosecond);

// The citizens' grid: the same cells with the search cut at 9,640 nodes.
class CCitizenGrid : public CTownGrid {
 public:
  int32_t MaxNodes() const override { return 9640; }
  int32_t MaxSteps(SPathPos, SPathPos) const override { return 0; }
};

void BM_CitizenSearch9640Nodes(benchmark::State& state) {
  CCitizenGrid grid;
  {
    auto battle = BattleGrid(0);
    std::copy(battle->GetCells(), battle->GetCells() + size_t(IWalkGrid::kSize) * IWalkGrid::kSize, grid.GetCells());
  }
  grid.SetAverageCost(0);  // no estimate: the search spreads until its limit
  CAStar search(grid, &CTownGrid::StepCost, &CTownGrid::Heuristic);
  SPathPos from{0, 0}, to{0, 0};
  for (int16_t y = 0; y < CTownGrid::kHeight && !grid.IsPassable(from); ++y)
    for (int16_t x = 0; x < CTownGrid::kWidth; ++x)
      if (grid.IsPassable({x, y})) {
        from = {x, y};
        break;
      }
  for (int16_t y = CTownGrid::kHeight - 1; y >= 0 && !grid.IsPassable(to); --y)
    for (int16_t x = CTownGrid::kWidth - 1; x >= 0; --x)
      if (grid.IsPassable({x, y})) {
        to = {x, y};
        break;
      }
  std::vector<SPathPos> path;
  for (auto _ : state) benchmark::DoNotOptimize(search.FindPath(from, to, path));
  state.counters["nodes"] = double(CAStar::StoredNodes());
}
BENCHMARK(BM_CitizenSearch9640Nodes)->Unit(benchmark::kMicrosecond);

// Two armies of ten units on the first town's plot, both sides searching their paths.
struct SBattle {
  std::unique_ptr<CTownGrid> grid = BattleGrid(0);
  CLandArmy army0{0, 1}, army1{1, 0};
  std::unique_ptr<CLandBattleEngine> engine;
  SBattle() {
    win::srand(1);
    PlaceArmies(*grid, army0, army1, 500, 500, 500, 500, false);
    engine = std::make_unique<CLandBattleEngine>(*grid, army0, army1, false);
    // Every unit of the player's army sent to the farther gate, so that paths are searched.
    const auto& gates = grid->GetTargetBuildings();
    for (int32_t i = 0; i < CLandArmy::kUnits; ++i) engine->OrderMove(i, gates[size_t(i % 2)].post);
  }
};

void BM_TwentyUnitTick(benchmark::State& state) {
  auto battle = std::make_unique<SBattle>();
  int64_t ticks = 0;
  for (auto _ : state) {
    if (!battle->engine->Step() || ++ticks % 2000 == 0) {
      state.PauseTiming();
      battle = std::make_unique<SBattle>();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_TwentyUnitTick)->Unit(benchmark::kMicrosecond);

// A tick in which both sides search: every unit's path dropped before it, the attackers bound
// for the gates' posts and the defenders for the entry, across the town.
void BM_TickWithBothSidesSearching(benchmark::State& state) {
  auto battle = std::make_unique<SBattle>();
  const SPathPos entry = battle->grid->GetEntry();
  const auto& gates = battle->grid->GetTargetBuildings();
  int64_t searches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int32_t i = 0; i < CLandArmy::kUnits; ++i) {
      CLandUnit::SCommand toGate, toEntry;
      toGate.c = toEntry.c = CLandUnit::MOVE;
      toGate.pos = gates[size_t(i % 2)].post;
      toEntry.pos = entry;
      if (battle->army0.units[i].IsAlive()) battle->army0.units[i].SetCommand(toGate);
      if (battle->army1.units[i].IsAlive()) battle->army1.units[i].SetCommand(toEntry);
    }
    state.ResumeTiming();
    battle->engine->Step();
    state.PauseTiming();
    for (CLandArmy* army : {&battle->army0, &battle->army1})
      for (const CLandUnit& unit : army->units) searches += unit.IsAlive() && !unit.needsPath;
    state.ResumeTiming();
  }
  state.counters["searches per tick"] = double(searches) / double(state.iterations());
}
BENCHMARK(BM_TickWithBothSidesSearching)->Unit(benchmark::kMicrosecond);

void BM_CombatRoundWithAI(benchmark::State& state) {
  auto battle = std::make_unique<SBattle>();
  for (int tick = 0; tick < 400; ++tick) battle->engine->Step();  // the armies closed in
  for (auto _ : state) {
    battle->engine->CombatRound();
    battle->engine->EvaluateArmies();
    state.PauseTiming();
    if (battle->army0.IsDefeated() || battle->army1.IsDefeated()) {
      battle = std::make_unique<SBattle>();
      for (int tick = 0; tick < 400; ++tick) battle->engine->Step();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CombatRoundWithAI)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
