// Route search on the real chart: routes between random pairs of the 60 towns of a new
// game, from the town-route cache and computed afresh, and the straight-line test.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Simulation/Map/NavData.h"
#include "Simulation/Map/TownSites.h"
#include "plexa/ArchiveManager.h"
#include "plexa/IniFile.h"

#include "support/BuildTree.h"

namespace {

constexpr int kGameTowns = 60;

class CTowns : public ITownSites {
 public:
  void GetTownSites(std::vector<STownSite>& out) const override { out = sites; }
  bool GetTownSite(CStadtHandle town, STownSite& out) const override {
    if (town.GetIndex() >= sites.size()) return false;
    out = sites[town.GetIndex()];
    return true;
  }
  // As the town table answers: a walk that stops at the town, nothing copied.
  bool FindTownSiteAt(const CMapPos& pos, STownSite& out) const override {
    for (const STownSite& site : sites)
      if (site.pos == pos) {
        out = site;
        return true;
      }
    return false;
  }
  std::vector<STownSite> sites;
};

// The chart and the towns' positions, read once from the game's data folder.
CTowns& Chart() {
  static CTowns towns = [] {
    NPlexa::g_pArchiveMgr->SetDiscFolder(SourcePath("data"));
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    if (!NavData_Load()) std::abort();
    NPlexa::CIniFile ini;
    if (!ini.Load("./Data/verstecke.ini")) std::abort();
    CTowns t;
    for (int i = 0; i < kGameTowns; ++i) {
      int x = 0, y = 0;
      std::sscanf(ini.GetString("AnfahrPos", ("Pos" + std::to_string(i)).c_str()).c_str(), "%d,%d", &x, &y);
      t.sites.push_back({CStadtHandle::Make(uint16_t(i), 1), uint16_t(i), CMapPos(int16_t(x), int16_t(y))});
    }
    NavData().ResizeTownRouteCache(kGameTowns - 1);
    return t;
  }();
  return towns;
}

std::vector<CPosList> TownPairs(size_t count) {
  std::mt19937 rng(7);
  std::vector<CPosList> pairs(count);
  for (CPosList& p : pairs) {
    const uint32_t a = rng() % kGameTowns, b = (a + 1 + rng() % (kGameTowns - 1)) % kGameTowns;
    p.Append(Chart().sites[a].pos);
    p.Append(Chart().sites[b].pos);
  }
  return pairs;
}

void BM_GetRouteCached(benchmark::State& state) {
  SetTownSites(&Chart());
  const std::vector<CPosList> pairs = TownPairs(1024);
  CPosList* route;
  CStadtHandle a, b;
  for (const CPosList& p : pairs) NavData().GetRoute(p, route, a, b);  // fills the cache
  size_t i = 0;
  for (auto _ : state) {
    NavData().GetRoute(pairs[i++ % pairs.size()], route, a, b);
    benchmark::DoNotOptimize(route);
  }
  state.SetItemsProcessed(state.iterations());
  SetTownSites(nullptr);
}
BENCHMARK(BM_GetRouteCached);

// Without the towns connected the same positions are plain positions: every call searches.
void BM_GetRouteUncached(benchmark::State& state) {
  Chart();
  SetTownSites(nullptr);
  const std::vector<CPosList> pairs = TownPairs(256);
  CPosList* route;
  CStadtHandle a, b;
  size_t i = 0;
  for (auto _ : state) {
    NavData().GetRoute(pairs[i++ % pairs.size()], route, a, b);
    benchmark::DoNotOptimize(route);
    delete route;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetRouteUncached)->Unit(benchmark::kMicrosecond);

// Lines between random sea cells at most `range` cells apart on each axis.
void BM_IsLineFree(benchmark::State& state) {
  Chart();
  const CNavData& nav = NavData();
  const int32_t range = int32_t(state.range(0));
  std::mt19937 rng(11);
  auto seaCell = [&](int32_t x0, int32_t y0) {
    for (;;) {
      const CMapPos c(int16_t(x0 + int32_t(rng() % uint32_t(2 * range + 1)) - range),
                      int16_t(y0 + int32_t(rng() % uint32_t(2 * range + 1)) - range));
      if (!nav.IsBlocked(c)) return c;
    }
  };
  std::vector<std::pair<CMapPos, CMapPos>> lines(4096);
  for (auto& [a, b] : lines) {
    a = seaCell(nav.GetWidth() / 2, nav.GetHeight() / 2);
    b = seaCell(a.x, a.y);
  }
  size_t i = 0, free = 0;
  for (auto _ : state) {
    const auto& [a, b] = lines[i++ % lines.size()];
    free += nav.IsLineFree(a, b) ? 1 : 0;
  }
  benchmark::DoNotOptimize(free);
  state.counters["free"] = double(free) / double(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IsLineFree)->Arg(16)->Arg(64)->Arg(256)->Arg(600);

}  // namespace

BENCHMARK_MAIN();
