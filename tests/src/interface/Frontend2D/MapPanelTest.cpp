// The bar's map panel over a world of real convoys on the real chart: the Caribbean map's towns
// by kind and light, the convoys' kinds and markers, the trade route, the switch and the videos
// that choose what the panel shows, the sea battle's ships, and the mouse over the maps, all
// with real mouse messages at points the window gives to the panel's drawables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/Minimap.h"
#include "Frontend2D/Ingame/InterfaceMap.h"
#include "Frontend2D/TownView/Harbour/TownMap.h"
#include "Frontend2D/TownView/TownViewSeams.h"
#include "SeaChartWorld.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Ships/ConvoyEnlisted.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "plexa/ArchiveManager.h"
#include "plexa/VideoSKS.h"
#include "support/SeaBattleWorld.h"
#include "win/Window.h"

namespace {
constexpr int kPanelLeft = 848, kPanelTop = 620, kMapWidth = 168, kMapHeight = 142;
constexpr const char* kClip = "videos/15_Fest.wmv";

class MapPanelTest : public SeaChartDrawTest {
 protected:
  void SetUp() override {
    SeaChartDrawTest::SetUp();
    ASSERT_TRUE(NPlexa::g_pArchiveMgr->AddArchive("cv2_arcs.quz"));
    panel = std::make_unique<CInterfaceMap>();
    panel->Setup(nullptr);
    ASSERT_NE(panel->GetScreen(), nullptr);
    panel->SetPos(kPanelLeft, kPanelTop);
    panel->SignalTownClicked.connect([this](CStadtHandle t) { Log("town " + std::to_string(t.GetIndex())); });
    panel->SignalTownOrder.connect([this](CStadtHandle t) { Log("order " + std::to_string(t.GetIndex())); });
    panel->SignalChartView.connect([this](int16_t x, int16_t y) { Log("chart " + Pair(x, y)); });
    panel->SignalSeaClicked.connect(
        [this](NPlexa::CPoint p, int32_t button) { Log("sea " + Pair(p.x, p.y) + " " + std::to_string(button)); });
    panel->SignalVideoFinished.connect([this] { Log("video end"); });
    panel->SignalBattleView.connect([this](int16_t x, int16_t y) { Log("battle " + Pair(x, y)); });
    home.Get()->SetStateBits(NTownState::kKnown);
  }
  void TearDown() override {
    panel->Close();
    panel.reset();
    SeaChartDrawTest::TearDown();
  }
  static std::string Pair(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  void Log(const std::string& s) { log.push_back(s); }
  // The screen point of a chart point on the Caribbean map, and back.
  static NPlexa::CPoint OnMap(int x, int y) { return NPlexa::CPoint{kPanelLeft + x * kMapWidth / 4864, kPanelTop + y * kMapHeight / 3840}; }
  static NPlexa::CPoint World(NPlexa::CPoint s) { return NPlexa::CPoint{(s.x - kPanelLeft) * 4864 / kMapWidth, (s.y - kPanelTop) * 3840 / kMapHeight}; }
  NPlexa::CPoint TownPoint(CStadtHandle town) { return OnMap(town.Get()->GetPos().x, town.Get()->GetPos().y); }
  int32_t TownType(CStadtHandle town) { return panel->GetCaribbeanMap()->GetTownMarkerType(town); }
  void ClickSwitch() {
    const NPlexa::CRect r = panel->GetSwitchButton()->AbsRect();
    ASSERT_EQ(Window().HitTest(NPlexa::CPoint{r.left + 17, r.top + 21}), panel->GetSwitchButton());
    Click(r.left + 17, r.top + 21);
  }
  void Press(NPlexa::CPoint p, bool left = true) {
    client->MsgMouseMove(p.x, p.y, 0);
    if (left)
      client->MsgLButtonDown(p.x, p.y, win::MK_LBUTTON);
    else
      client->MsgRButtonDown(p.x, p.y, win::MK_RBUTTON);
  }
  void Release(NPlexa::CPoint p, bool left = true) {
    if (left)
      client->MsgLButtonUp(p.x, p.y, 0);
    else
      client->MsgRButtonUp(p.x, p.y, 0);
  }
  // The clip's frames stepped until it has run out (its three frames take 1.2 s).
  void PlayOut() {
    for (int i = 0; i < 4; ++i) {
      now += 400;
      Frame(panel->GetScreen());
    }
  }

  std::unique_ptr<CInterfaceMap> panel;
  std::vector<std::string> log;
};
}  // namespace

TEST_F(MapPanelTest, TheCaribbeanShowsKnownTownsByKindTheVisitedOneLitAndTheConvoysTheScreenAdds) {
  panel->SetMapMode(CInterfaceMap::kModeCaribbean);
  CMinimap& map = *panel->GetCaribbeanMap();
  // The home town holds the player's convoys: kind 2; the other is not known yet.
  EXPECT_EQ(TownType(home) & 0xFF, 2);
  EXPECT_FALSE(map.HasTownMarker(other));
  other.Get()->SetStateBits(NTownState::kKnown);
  panel->Update();
  EXPECT_EQ(TownType(other) & 0xFF, 1);
  // Trading offices: 3 alone, 4 with the convoys; the player's own town is 5 whatever else holds.
  ASSERT_NE(CreateKontor(player, other), nullptr);
  ASSERT_NE(CreateKontor(player, home), nullptr);
  panel->Update();
  EXPECT_EQ(TownType(other) & 0xFF, 3);
  EXPECT_EQ(TownType(home) & 0xFF, 4);
  home.Get()->SetStateBits(NTownState::kFounded);
  panel->Update();
  EXPECT_EQ(TownType(home) & 0xFF, 5);
  // The visited town is lit; another town no longer once the visit moves on.
  screen->SetCurrentTown(other);
  panel->Update();
  EXPECT_EQ(TownType(other), CInterfaceMap::kHighlight | 3);
  screen->SetCurrentTown(home);
  panel->Update();
  EXPECT_EQ(TownType(other), 3);

  // Convoys: the player's blue, a pirate's and one of a nation at reputation level 0 black,
  // one of a nation the player stands well with white.
  player.Get()->SetReputation(1, 0);
  player.Get()->SetReputation(2, 60);
  EXPECT_EQ(CInterfaceMap::ConvoyMarkerKind(*own1.Get()), 1);
  EXPECT_EQ(CInterfaceMap::ConvoyMarkerKind(*foreign.Get()), 2);
  EXPECT_EQ(CInterfaceMap::ConvoyMarkerKind(*foreign2.Get()), 3);
  foreign2.Get()->SetConvoyFlags(CONVOY_FLAG_PIRATE);
  EXPECT_EQ(CInterfaceMap::ConvoyMarkerKind(*foreign2.Get()), 2);
  foreign2.Get()->ClearConvoyFlags(CONVOY_FLAG_PIRATE);
  // A convoy that becomes visible gets its marker from the game screen, lit when selected.
  Select({foreign});
  panel->AddConvoy(foreign);
  panel->AddConvoy(foreign2);
  EXPECT_EQ(map.GetUnitMarkerType(foreign.GetValue()), CInterfaceMap::kHighlight | 2);
  EXPECT_EQ(map.GetUnitMarkerType(foreign2.GetValue()), 3);
  Select({foreign2});
  panel->Update();
  EXPECT_EQ(map.GetUnitMarkerType(foreign.GetValue()), 2);
  EXPECT_EQ(map.GetUnitMarkerType(foreign2.GetValue()), CInterfaceMap::kHighlight | 3);
  // One leaving the chart (into a town) loses its marker at the next update.
  foreign.Get()->RemoveFromMap();
  panel->Update();
  EXPECT_FALSE(map.HasUnitMarker(foreign.GetValue()));
  EXPECT_TRUE(map.HasUnitMarker(foreign2.GetValue()));

  // The trade route of a convoy, in opaque red the first time too; hidden again.
  CAutoTradeLogic* route = own1.Get()->GetAutoTradeRoute();
  ASSERT_NE(route, nullptr);
  route->AddStation(home);
  route->AddStation(other);
  panel->SetRouteConvoy(own1);
  panel->ShowConvoyRoute(true, 0xFFFF0000u);
  EXPECT_EQ(map.GetRoute().size(), 2u);
  EXPECT_EQ(map.GetRouteColour(), 0xFFFF0000u);
  panel->ShowConvoyRoute(false, 0);
  EXPECT_TRUE(map.GetRoute().empty());
}

TEST_F(MapPanelTest, TheSwitchAndTheVideosChooseWhatThePanelShows) {
  panel->SetMapMode(CInterfaceMap::kModeTown);
  EXPECT_TRUE(panel->GetTownMap()->IsVisible());
  EXPECT_EQ(GetTownViewSeams().minimap, panel->GetTownMap());
  ClickSwitch();
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeCaribbean);
  EXPECT_TRUE(panel->GetCaribbeanMap()->IsVisible());
  EXPECT_FALSE(panel->GetTownMap()->IsVisible());
  ClickSwitch();
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeTown);
  panel->SetMapMode(CInterfaceMap::kModeBattle);
  ClickSwitch();
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeTown);

  // An event video interrupts the town map and gives it back at its end, then says so.
  panel->PlayVideo(kClip, 0);
  EXPECT_TRUE(panel->IsVideoActive());
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeVideo);
  EXPECT_FALSE(panel->GetTownMap()->IsVisible());
  // Over the video the switch shows the town map; from there the Caribbean, from there the
  // video again while it plays.
  ClickSwitch();
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeTown);
  ClickSwitch();
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeCaribbean);
  ClickSwitch();
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeVideo);
  PlayOut();
  EXPECT_FALSE(panel->IsVideoActive());
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeTown);
  EXPECT_EQ(log, std::vector<std::string>{"video end"});

  // A looping interior stays in mode 4 at its end; a second video makes 4 the mode to return
  // to, so stopping it leaves the video mode.
  panel->PlayVideo(kClip, 1);
  PlayOut();
  EXPECT_TRUE(panel->IsVideoActive());
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeVideo);
  EXPECT_GE(log.size(), 2u);
  panel->PlayVideo("videos/14_Heirat.wmv", 1);
  EXPECT_EQ(panel->GetModeBeforeVideo(), CInterfaceMap::kModeVideo);
  panel->StopVideo();
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeVideo);
  EXPECT_FALSE(panel->IsVideoActive());
  // A file that is no video plays nothing.
  panel->SetMapMode(CInterfaceMap::kModeCaribbean);
  panel->PlayVideo("videos/none.wmv", 0);
  EXPECT_FALSE(panel->IsVideoActive());
  EXPECT_EQ(panel->GetMapMode(), CInterfaceMap::kModeCaribbean);
}

TEST_F(MapPanelTest, TheMouseOnTheCaribbeanLightsTownsMovesTheChartAndGivesOrders) {
  panel->SetMapMode(CInterfaceMap::kModeCaribbean);
  panel->ShowChartOutline(true);
  const NPlexa::CPoint town = TownPoint(home);
  ASSERT_EQ(Window().HitTest(town), panel->GetEventFilterDrawable());
  // The first move on a town makes it blink; the next lights it, as the player may enter it.
  client->MsgMouseMove(town.x, town.y, 0);
  EXPECT_EQ(TownType(home), CInterfaceMap::kBlink | 2);
  client->MsgMouseMove(town.x, town.y, 0);
  EXPECT_EQ(TownType(home), CInterfaceMap::kHighlight | 2);

  // Pressed on the town, dragged away and let go over the sea: no town entered; the outline
  // shown, the chart moves to the release point.
  const NPlexa::CPoint sea{kPanelLeft + 100, kPanelTop + 80};
  Press(town);
  client->MsgMouseMove(sea.x, sea.y, win::MK_LBUTTON);
  log.clear();
  Release(sea);
  const NPlexa::CPoint p = World(sea);
  EXPECT_EQ(log, std::vector<std::string>{"chart " + Pair(p.x - 512, p.y - 384)});
  // Pressed and let go on the town: it is entered.
  log.clear();
  client->MsgMouseMove(town.x, town.y, 0);
  Press(town);
  Release(town);
  EXPECT_EQ(log, std::vector<std::string>{"town " + std::to_string(home.GetIndex())});

  // A press on open sea: the click first, then the chart centred there and clamped; at the far
  // right the chart's right edge.
  log.clear();
  Press(sea);
  Release(sea);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "sea " + Pair(p.x, p.y) + " 1");
  EXPECT_EQ(log[1], "chart " + Pair(p.x - 512, p.y - 384));
  log.clear();
  const NPlexa::CPoint corner{kPanelLeft + kMapWidth - 1, kPanelTop + 2};
  Press(corner);
  Release(corner);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[1], "chart " + Pair(4864 - 1024, 0));

  // The right button: over a town an order there, elsewhere the sea click with button 2; a
  // drag with it lights what it passes but never moves the chart.
  log.clear();
  client->MsgMouseMove(town.x, town.y, 0);
  Press(town, false);
  Release(town, false);
  EXPECT_EQ(log, std::vector<std::string>{"order " + std::to_string(home.GetIndex())});
  log.clear();
  client->MsgMouseMove(sea.x, sea.y, 0);
  Press(sea, false);
  client->MsgMouseMove(town.x, town.y, win::MK_RBUTTON);
  EXPECT_TRUE(TownType(home) & CInterfaceMap::kBlink);
  client->MsgMouseMove(sea.x + 20, sea.y, win::MK_RBUTTON);
  Release(NPlexa::CPoint{sea.x + 20, sea.y}, false);
  const NPlexa::CPoint q = World(NPlexa::CPoint{sea.x + 20, sea.y});
  EXPECT_EQ(log, std::vector<std::string>{"sea " + Pair(q.x, q.y) + " 2"});

  // While a video plays nothing reacts.
  panel->SetMapMode(CInterfaceMap::kModeCaribbean);
  panel->PlayVideo(kClip, 1);
  panel->SetMapMode(CInterfaceMap::kModeCaribbean);
  log.clear();
  Press(sea);
  Release(sea);
  EXPECT_TRUE(log.empty());
}

TEST_F(MapPanelTest, TheSeaBattleMapShowsTheShipsInPlayGreysOneGivenUpAndDropsTheOthers) {
  CKonvoi& own = BattleFleet(*world, player, home, 2);
  CKonvoi& pirates = BattleFleet(*world, CHaendlerHandle(), CStadtHandle(), 2);
  CTestSeaBattle& element = NewSeaBattle(own, pirates, 10);
  AddConvoyShips(element.battle, own);
  AddConvoyShips(element.battle, pirates);
  CSeaBattle& battle = element.battle;
  for (uint8_t slot = 0; slot < 4; ++slot) {
    ASSERT_NE(battle.GetShip(slot), nullptr);
    PlaceAt(*battle.GetShip(slot), 1000.0f + 1000.0f * slot, 6000.0f - 500.0f * slot, 0.0f);
    battle.GetShip(slot)->SetState(2);
  }
  screen->EnterSeaBattle(element.GetHandle());
  panel->SetMapMode(CInterfaceMap::kModeBattle);
  CMinimap& map = *panel->GetBattleMap();
  ASSERT_EQ(map.GetUnitMarkers().size(), 4u);
  // The player's ships blue, the pirates red; y is 8000 less the ship's second coordinate, in
  // the camera's scale.
  const CSchiffHandle first = battle.GetShip(0)->GetShipHandle(), third = battle.GetShip(2)->GetShipHandle();
  EXPECT_EQ(map.GetUnitMarkerType(first.GetValue()), 1);
  EXPECT_EQ(map.GetUnitMarkerType(third.GetValue()), 2);
  const CMinimapMarker* marker = map.FindUnitMarker(first.GetValue());
  EXPECT_EQ(marker->position.x, 1000 * kMapWidth / 8000 - 2);
  EXPECT_EQ(marker->position.y, int(2000.0f * (21.0f / 34.0f)) * kMapHeight / 4941 - 2);
  // A ship given up turns grey where it is drawn; one sunk or gone (states 0, 1, 3, 5) leaves.
  battle.GetShip(2)->SetState(6);
  battle.GetShip(1)->SetState(3);
  panel->Update();
  ASSERT_EQ(map.GetUnitMarkers().size(), 3u);
  EXPECT_EQ(map.GetUnitMarkers()[1]->key, third.GetValue());
  EXPECT_EQ(map.GetUnitMarkerType(third.GetValue()), 4);
  EXPECT_FALSE(map.HasUnitMarker(battle.GetShip(1)->GetShipHandle().GetValue()));

  // A press in the middle of the map centres the battle view there.
  const NPlexa::CPoint middle{kPanelLeft + 84, kPanelTop + 71};
  Press(middle);
  Release(middle);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "battle " + Pair(84 * 8000 / kMapWidth, 71 * 4941 / kMapHeight));
}

TEST_F(MapPanelTest, TownsPastIndex63CountTheirConvoysAndAMapWithoutItsPictureMapsNoPoint) {
  // Town indexes reach 75: a convoy of the player in a town of a high index makes it kind 2.
  CStadtHandle last;
  while (last.GetIndex() == NHandle::kNoIndex || last.GetIndex() < 70)
    last = world->AddTownAt(0, chart->positions[3]).GetHandle();
  last.Get()->SetStateBits(NTownState::kKnown);
  world->AddTraderConvoy(player, last, {2});
  panel->SetMapMode(CInterfaceMap::kModeCaribbean);
  EXPECT_EQ(TownType(last) & 0xFF, 2);

  // Without its picture the Caribbean map has no size to scale the pointer by: nothing happens.
  panel->GetCaribbeanMap()->SetMapImage(0);
  const NPlexa::CPoint sea{kPanelLeft + 100, kPanelTop + 80};
  Press(sea);
  Release(sea);
  EXPECT_TRUE(log.empty());
}
