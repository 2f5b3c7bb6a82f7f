// The town's walkers on the engine's null device (textures in memory): 300 citizens walking
// their routes cell by cell and drawn (figure and shadow) each frame; one route planned with
// its A* search across a town's walk grid; and a refill's worth of new walkers (three of each
// of the five groups), each with two target picks and its search.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Base/EngineHost.h"
#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/TownViewSeams.h"
#include "Frontend2D/TownView/Walkers/BuergerDaten.h"
#include "Frontend2D/TownView/Walkers/BuergerVerwaltung.h"
#include "Frontend2D/TownView/Walkers/WalkerList.h"
#include "Frontend2D/TownView/Walkers/WalkerTypes.h"
#include "plexa/ContextObject.h"
#include "plexa/SkarnelClient.h"
#include "skarnel/Renderer2D.h"
#include "skarnel/Skarnel.h"

namespace {
constexpr int kWalkers = 300;
constexpr uint8_t kTypes[] = {2, 3, 4, 5, 6, 7, 8, 9, 11};

// A walk grid like a town's: open streets between blocks of houses two cells apart, water
// along one side.
void FillTownGrid(CCitizenGrid& grid) {
  grid.Fill(3);
  for (int y = 0; y < CTownGrid::kHeight; ++y)
    for (int x = 0; x < CTownGrid::kWidth; ++x) {
      if (x < 20) grid.SetCell(x, y, 9);
      else if (x % 12 >= 2 && y % 10 >= 2 && (x / 12 + y / 10) % 3 != 0) grid.SetCell(x, y, 7);
      else if (x % 12 < 2 || y % 10 < 2) grid.SetCell(x, y, 0);
    }
}

std::array<std::vector<SPathPos>, CBuergerDaten::kKinds> Places() {
  std::array<std::vector<SPathPos>, CBuergerDaten::kKinds> places;
  for (int16_t y = 15; y < 230; y += 20)
    for (int16_t x = 40; x < 230; x += 24) {
      places[12].push_back({x, y});
      places[14].push_back({int16_t(x + 6), int16_t(y + 5)});
    }
  for (int k : {2, 3, 4, 5, 6, 7, 8, 9, 13}) places[size_t(k)] = {{int16_t(60 + 10 * k), int16_t(40 + 12 * k)}};
  return places;
}

class CBenchTown {
 public:
  CBenchTown() {
    NSkarnel::UseNullDevice(true);
    StartEngine();
    NPlexa::CContextObject::SetContext(&client);
    client.OnSizeChange(1024, 768);
    CLightningView::SetClockSource([this] { return now; });
    GetTownViewSeams().walkers = &GetBuergerVerwaltung();
    view = std::make_unique<CLightningView>("CLightningView");
    view->Initialized(true);
    view->Resize(1024, 768);
    view->Create();
    view->SetTownNation(0);
    NSkarnel::TextureDesc desc;
    desc.width = 200;
    desc.height = 330;
    texture = g_pTextureMgr->CreateTexture("walkers", NSkarnel::kTextureKindPicture, desc);
    for (uint8_t type : kTypes)
      for (int s = 0; s < 4; ++s) {
        CWalkerGraphics& set = WalkerClassList(type)->AddSet();
        set.type = type;
        set.sequences = 8;
        set.frameTime = 125;
        set.speed = 300;
        set.frames[CWalkerGraphics::kFigure].assign(8, std::vector<SLcrFrame>(8, SLcrFrame{0, 0, 20, 40, -10, -38}));
        set.frames[CWalkerGraphics::kShadow].assign(8, std::vector<SLcrFrame>(8, SLcrFrame{0, 300, 14, 5, -7, -2}));
        set.frameCounts.assign(8, 8);
        set.animations = {{0, 3, 2}, {4, 5, 3}, {6, 7, 5}};
        for (int image = 0; image < 2; ++image) {
          g_pTextureMgr->AddRef(texture);
          set.textures[size_t(image)] = texture;
        }
      }
    FillTownGrid(GetCitizenGrid());
    GetBuergerVerwaltung().UsePlanner(std::make_unique<CBuergerDaten>(GetCitizenGrid(), Places()));
    view->SetCentre(1500.0f, 1000.0f);
    view->ScrollBy(0.0f, 0.0f);
  }
  ~CBenchTown() {
    view->ClearWalkers(false);
    GetBuergerVerwaltung().Release();
    for (uint8_t type : kTypes) WalkerClassList(type)->ReleaseAll();
    g_pTextureMgr->ReleaseTexture(texture);
    view.reset();
    CLightningView::SetClockSource({});
    GetTownViewSeams() = STownViewSeams{};
    NPlexa::CContextObject::SetContext(nullptr);
    StopEngine();
    NSkarnel::UseNullDevice(false);
  }
  int Spawn(int n) {
    int made = 0;
    for (int i = 0; i < n; ++i)
      made += GetBuergerVerwaltung().SpawnWalker(*view, kTypes[size_t(i) % std::size(kTypes)], true, true) ? 1 : 0;
    return made;
  }

  NPlexa::CW32SkarnelClient client;
  std::unique_ptr<CLightningView> view;
  NSkarnel::TextureHandle texture = 0;
  uint32_t now = 10000;
};

// One frame of 33 ms: every walker moved (legs, path cells, animation), then drawn with its
// shadow; walkers whose routes end are replaced so the crowd stays at 300.
void BM_MoveAndDraw300(benchmark::State& state) {
  CBenchTown town;
  InterfaceRandom().Seed(3);
  town.Spawn(kWalkers);
  town.view->UpdateWalkers(town.now);
  int64_t replaced = 0;
  for (auto _ : state) {
    town.now += 33;
    town.view->UpdateWalkers(town.now);
    town.view->UpdateViewRect();
    g_pRenderer2D->Begin2D();
    town.view->ForEachWalker([&](CWalker& w) {
      w.DrawShadow(*town.view);
      w.DrawFigure(*town.view);
    });
    g_pRenderer2D->End2D();
    int present = 0;
    town.view->ForEachWalker([&](CWalker&) { ++present; });
    if (present < kWalkers) replaced += kWalkers - present, town.Spawn(kWalkers - present);
  }
  state.SetItemsProcessed(state.iterations() * kWalkers);
  state.counters["replaced"] = benchmark::Counter(double(replaced), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MoveAndDraw300)->Unit(benchmark::kMicrosecond);

// One route of a citizen (type 8: houses, the trading house, the harbour, the palace, the
// hospital, the stalls), planned and released.
void BM_CreateRoute(benchmark::State& state) {
  CCitizenGrid grid;
  FillTownGrid(grid);
  CBuergerDaten planner(grid, Places());
  win::CRand random(11);
  int64_t cells = 0;
  for (auto _ : state) {
    CWalkerRoute* route = planner.CreateRoute(8, random.Next(), true);
    if (route) {
      cells += route->Count();
      planner.ReleaseRoute(route);
    }
  }
  state.counters["cells"] = benchmark::Counter(double(cells), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CreateRoute)->Unit(benchmark::kMicrosecond);

// A refill's worth of walkers: three of each group's types, each placed with its route.
void BM_Refill(benchmark::State& state) {
  CBenchTown town;
  InterfaceRandom().Seed(5);
  for (auto _ : state) {
    benchmark::DoNotOptimize(town.Spawn(15));
    state.PauseTiming();
    town.view->ClearWalkers(false);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Refill)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
