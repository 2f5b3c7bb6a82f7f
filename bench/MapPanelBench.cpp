// The bar's map panel on the Caribbean (mode 2), whose update runs every frame the bar is shown:
// 60 known towns on the real chart, the player with 100 convoys at sea and an office in every
// fifth town, 100 foreign convoys sailing, 100 sea markers the player's convoys have found and
// 24 known pirate islands; the update alone (object markers rebuilt, towns' kinds and lights,
// convoy markers moved) and a whole 1024 x 768 frame with the bar's map drawn.

#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "BenchDisplay.h"
#include "BenchHostEngine.h"
#include "Frontend2D/Drawables/Minimap.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceMap.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/PiratesIslands.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "support/ConvoyWorld.h"
#include "support/IslandsScope.h"

namespace {
using benchdisplay::CDisplay;
using benchdisplay::SHostEngine;

void BM_MapPanelUpdate(benchmark::State& state) {
  CRealChart realChart;
  CDisplay display(state);
  if (!display.Ready()) return;
  const bool frame = state.range(0) != 0;
  {
    SHostEngine host;
    CConvoyWorld world;
    CIslandsScope islandsScope;
    SeaMarkers_Connect();
    const std::vector<CStadtHandle> towns = world.AddChartTowns(realChart, 0, 60);
    for (CStadtHandle town : towns) town.Get()->SetStateBits(NTownState::kKnown);
    const CHaendlerHandle player = world.AddPlayer().GetHandle();
    for (size_t i = 0; i < towns.size(); i += 5) CreateKontor(player, towns[i]);
    CRandom random;
    random.Seed(73);
    // The player's convoys at sea; each has found a sea marker where it lies.
    for (int i = 0; i < 100; ++i) {
      CKonvoi& convoy = world.AddTraderConvoy(player, towns[size_t(i) % towns.size()], {TYP_BRIGG});
      const CMapPos pos(static_cast<int16_t>(800 + random.Next() % 3200), static_cast<int16_t>(600 + random.Next() % 2600));
      convoy.SetAtSea();
      convoy.SetPosition(pos.x, pos.y);
      convoy.ShowOnMap(nullptr);
      if (CSeaMarker* marker = CSeaMarker::CreateAt(CSeaMarker::kScripted, pos.x, pos.y, 100000)) marker->OnContact();
    }
    for (int i = 0; i < 100; ++i) {
      const CMapPos pos(static_cast<int16_t>(800 + random.Next() % 3200), static_cast<int16_t>(600 + random.Next() % 2600));
      CKonvoi& convoy = world.AddSeaConvoy(4 + i % 6, uint8_t(i % 5), pos, {TYP_BRIGG});
      convoy.SetCourseTo(CMapPos(static_cast<int16_t>(pos.x + 300), static_cast<int16_t>(pos.y + 100)));
    }
    for (int i = 0; i < 24; ++i) {
      const CIslandHandle handle = CIslandHandle::GetTable() ? CIslandHandle::GetTable()->Insert() : CIslandHandle();
      if (CPiratesIsland* island = handle.Get()) {
        island->SetPosition(static_cast<int16_t>(500 + i * 160), static_cast<int16_t>(700 + (i * 371) % 2500));
        island->Discover();
      }
    }
    CGameScreen screen;
    SetGameScreen(&screen);
    screen.Init(nullptr);
    screen.SetCurrentTown(towns.front());
    CInterfaceMap panel;
    panel.Setup(nullptr);
    panel.SetPos(848, 620);
    panel.SetMapMode(CInterfaceMap::kModeCaribbean);
    panel.ShowChartOutline(true);
    GetWelt().Convoys().WalkTakingNextAfter([&](CConvoyHandle convoy) { panel.AddConvoy(convoy); });
    screen.GetSelectionManager()->SelectConvoy(*player.Get()->GetConvoys().begin());
    int32_t markers = 0, islands = 0;
    GetWelt().SeaMarkers().WalkTakingNextAfter([&](CSeaMarkerHandle h) { markers += h.Get()->IsDiscovered() ? 1 : 0; });
    GetWelt().Islands().WalkTakingNextAfter([&](CIslandHandle h) { islands += h.Get()->IsKnown() ? 1 : 0; });
    display.Frame();
    const double started = CDisplay::ProcessTimeMs();
    for (auto _ : state) {
      panel.Update();
      if (frame) display.Frame();
    }
    display.Report(state, started);
    state.counters["towns"] = double(towns.size());
    state.counters["convoy_markers"] = double(panel.GetCaribbeanMap()->GetUnitMarkers().size());
    state.counters["sea_markers"] = markers;
    state.counters["islands"] = islands;
    panel.Close();
    screen.Shutdown();
    SetGameScreen(nullptr);
  }
}
BENCHMARK(BM_MapPanelUpdate)->ArgName("frame")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
