// The bar's map panel in a free game begun in the menu, played by hand. On the chart the panel
// shows the Caribbean: the start town lit under the pointer, the start convoy's dot once it
// sails out on an order given with the panel's right button; a left press moves the chart. A
// click on the start town in the panel enters it and the panel shows the town map, where a
// press moves the town view. A queued event video plays in the panel and gives the town map back
// at its end; a battle with a pirate shows the sea-battle map with the ships.

#include <gtest/gtest.h>

#include <cstdlib>

#include "Frontend2D/Drawables/Minimap.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/InterfaceMap.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Frontend2D/TownView/Harbour/TownMap.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Towns/Stadt.h"
#include "support/PlayedGame.h"

namespace {
class MapPanelProgram : public play::CPlayedGameTest {
 protected:
  MapPanelProgram() : CPlayedGameTest("map_panel_program") {}
  CInterfaceMap* Panel() { return dynamic_cast<CInterfaceMap*>(GameMenu().GetInterfaceBar()->GetMapPanel()); }
  // The panel's pixel of a chart point.
  NPlexa::CPoint OnChart(CMinimap& map, int x, int y) {
    const NPlexa::CPoint o = map.AbsPos();
    return NPlexa::CPoint{o.x + x * map.Width() / 4864, o.y + y * map.Height() / 3840};
  }
  // A pixel of the map a few pixels from `near` whose chart points round it are all open sea.
  NPlexa::CPoint SeaNear(CMinimap& map, NPlexa::CPoint near) {
    const NPlexa::CPoint o = map.AbsPos();
    const CNavData* nav = GetNavData();
    auto sea = [&](int px, int py) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = (px + dx - o.x) * 4864 / map.Width(), y = (py + dy - o.y) * 3840 / map.Height();
          if (!nav->IsSea(CMapPos(int16_t(x), int16_t(y)))) return false;
        }
      return true;
    };
    for (int r = 4; r < 30; ++r)
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
          if ((std::abs(dx) == r || std::abs(dy) == r) && sea(near.x + dx, near.y + dy))
            return NPlexa::CPoint{near.x + dx, near.y + dy};
    ADD_FAILURE() << "no sea near the town on the panel";
    return near;
  }
  // Samples of the panel's area unlike its middle: a map has more than one colour.
  int Varied(const play::SPicture& picture) {
    const NPlexa::CRect r = Panel()->GetScreen()->AbsRect();
    return picture.Differing(r, picture.At((r.left + r.right) / 2, (r.top + r.bottom) / 2), 24, 2);
  }
};
}  // namespace

TEST_F(MapPanelProgram, TheCaribbeanTheTownMapAVideoAndTheSeaBattleMapInOneGame) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CInterfaceMap* panel = Panel();
  ASSERT_NE(panel, nullptr);
  // The game opens in the start town: the town map, its textures made for the visit.
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeTown);
  CTownMap* townMap = panel->GetTownMap();
  ASSERT_NE(townMap, nullptr);
  EXPECT_NE(townMap->BuildingTexture(), 0u);
  const CStadtHandle start = GetGameScreen()->GetCurrentTown();

  // The chart: the Caribbean map with the towns the player knows.
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeCaribbean);
  CMinimap& map = *panel->GetCaribbeanMap();
  EXPECT_TRUE(map.IsVisible());
  ASSERT_TRUE(map.HasTownMarker(start));
  // The pointer on the start town lights it: the player may enter it.
  const NPlexa::CPoint town = OnChart(map, start.Get()->GetPos().x, start.Get()->GetPos().y);
  ASSERT_EQ(Player().Reaches(town), panel->GetEventFilterDrawable());
  Player().MoveTo(town);
  Player().MoveTo(town);
  program.Frames(1);
  EXPECT_TRUE(map.GetTownMarkerType(start) & CInterfaceMap::kHighlight);

  // The start convoy selected on the chart and sent out with the panel's right button: its dot
  // comes onto the map when it leaves the town.
  CSeekarteStadt* marker = nullptr;
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(PickStartConvoy(marker, convoy));
  const NPlexa::CPoint sea = SeaNear(map, town);
  Player().MoveTo(sea);
  Player().ClickAt(sea, play::CPlayHarness::RIGHT);
  CKonvoi* sailing = convoy.Get();
  ASSERT_NE(sailing, nullptr);
  ASSERT_TRUE(program.Until([&] { return sailing->IsOnChart(); }, 300)) << "the convoy sails out";
  ASSERT_TRUE(program.Until([&] { return map.HasUnitMarker(convoy.GetValue()); }, 100))
      << "at " << sailing->GetPos().x << "," << sailing->GetPos().y;
  EXPECT_EQ(map.GetUnitMarkerType(convoy.GetValue()) & 0xFF, 1);
  program.Frames(2);
  EXPECT_GT(Varied(program.Grab()), 200) << "land, sea and the markers";
  program.Screenshot("map-panel.png");

  // A left press on the sea moves the chart there, centred and clamped.
  CSeaChartScreen* chart = GetGameScreen()->GetSeaChartPage();
  const NPlexa::CPoint far{map.AbsPos().x + map.Width() - 2, map.AbsPos().y + 2};
  ASSERT_EQ(Player().Reaches(far), panel->GetEventFilterDrawable());
  Player().ClickAt(far);
  program.Frames(1);
  EXPECT_EQ(chart->GetViewOrigin(), (NPlexa::CPoint{4864 - 1024, 0}));
  Player().ClickAt(town);

  // A click on the start town in the panel enters it: the town map, where a press moves the view.
  ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_TOWN; }, 50));
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeTown);
  ASSERT_TRUE(townMap->IsVisible());
  CLightningView* view = GetLightningView();
  ASSERT_NE(view, nullptr);
  const NPlexa::CRect r = townMap->AbsRect();
  const NPlexa::CPoint corner{r.left + 10, r.top + 10};
  ASSERT_EQ(Player().Reaches(corner), panel->GetEventFilterDrawable());
  Player().ClickAt(corner);
  program.Frames(2);
  EXPECT_LT(view->GetCentreX(), 1000.0f);
  EXPECT_LT(view->GetCentreY(), 600.0f);
  EXPECT_FALSE(townMap->IsDragging());
  EXPECT_GT(Varied(program.Grab()), 200) << "the town's ground, buildings and the frame";

  // A queued event video plays in the panel at once here and gives the town map back at its end.
  GameMenu().PlayVideo(105, 0x100);
  program.Frames(1);
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeVideo);
  EXPECT_TRUE(panel->IsVideoActive());
  EXPECT_GT(Varied(program.Grab()), 50) << "the clip's frame";
  ASSERT_TRUE(program.Until([&] { return !panel->IsVideoActive(); }, 200));
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeTown);

  // A pirate attacks: the sea battle shows its map with the ships.
  CConvoyHandle own, pirate;
  ASSERT_NO_FATAL_FAILURE(FightAPirate(own, pirate));
  program.Frames(3);
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeBattle);
  CMinimap& battleMap = *panel->GetBattleMap();
  EXPECT_TRUE(battleMap.IsVisible());
  EXPECT_GE(battleMap.GetUnitMarkers().size(), 2u);
  EXPECT_GT(Varied(program.Grab()), 20) << "the water and the ships' dots";
}
