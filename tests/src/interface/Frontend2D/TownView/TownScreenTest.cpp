// The town page over the town view in a game state's window with the game screen: what it
// does before its set-up and while hidden, the arrows and screen edges of its frame step, the
// speech bubble and its timer, centring on a map rectangle, the selection mirrored on the
// harbour's ships, its close, and what the host answers the missions and the characters.

#include <gtest/gtest.h>

#include <set>

#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/SprechBlase.h"
#include "Frontend2D/TownView/TownKeys.h"
#include "Frontend2D/TownView/TownPageHost.h"
#include "Frontend2D/TownView/TownScreen.h"
#include "../InterfaceFixture.h"
#include "SeaBattle/ArenaEntry.h"
#include "SeaBattle/SeaBattleSeams.h"
#include "Simulation/Konvoi.h"
#include "Frontend2D/TownView/Harbour/TownMap.h"
#include "TownViewFixture.h"
#include "support/GameMenuWorld.h"
#include "kestrand/LuaState.h"
#include "missions/GlobalGameFunctions.h"
#include "Simulation/MissionSeams.h"
#include "Simulation/Towns/TownNames.h"
#include "missions/npc/NPC.h"
#include "win/Keys.h"

namespace {
class TownScreenTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    w.Build();
    SetTownKeySource({[this](int key) { return held.count(key) != 0; }, [] { return false; }, [] { return true; }});
    CGameScreen::SetCursorSource([] { return true; });
    GetTownViewSeams().harbour = &harbour;
  }
  void TearDown() override {
    if (page) page->Close();
    page.reset();
    DestroyTownView();
    GetTownViewSeams() = STownViewSeams{};
    SetTownKeySource({});
    CGameScreen::SetCursorSource({});
    w.Tear();
    InterfaceTest::TearDown();
  }
  // The page set up and shown on the town, as the game screen shows it.
  void ShowPage() {
    page = std::make_unique<CTownScreen>();
    page->Setup(nullptr);
    ASSERT_NE(page->View(), nullptr);
    page->Show(true);
    page->ActivateTown(w.town.GetValue());
  }
  CLightningView& View() { return *page->View(); }
  // One frame step, as the view's frame event runs it.
  void Step() { page->UpdateKeyScroll(16); }

  gamemenu::SGameMenuWorld w;
  townview::SLog log;
  townview::CRecordingHarbour harbour{log};
  std::set<int> held;
  std::unique_ptr<CTownScreen> page;
};
}  // namespace

TEST_F(TownScreenTest, NothingHappensBeforeTheSetUpOrWhileThePageIsHidden) {
  CTownScreen early;
  NPlexa::CMouseEvent press(NPlexa::EVENT_MOUSE_DOWN, {100, 100}, NPlexa::MOUSE_LEFT);
  NPlexa::CDrawEvent frame(NPlexa::EVENT_FRAME, 16);
  EXPECT_FALSE(early.EventFilter(nullptr, &press));
  EXPECT_FALSE(early.EventFilter(nullptr, &frame));
  early.CenterOnMapPos(100, 100);  // no view: nothing

  page = std::make_unique<CTownScreen>();
  page->Setup(nullptr);
  ASSERT_NE(page->View(), nullptr);
  EXPECT_EQ(page->GetScreen(), page->View());
  EXPECT_FALSE(View().IsVisible());
  EXPECT_EQ(View().GetPage(), page.get());
  ASSERT_NE(page->Bubble(), nullptr);
  EXPECT_EQ(page->Bubble()->Name(), "Stadt_Bewohner_Info");
  EXPECT_EQ(page->Bubble()->ParentDrawable(), page->View());
  EXPECT_FALSE(page->Bubble()->IsVisible());
  EXPECT_EQ(page->Bubble()->Width(), 100);
  EXPECT_EQ(page->Bubble()->Height(), 15);
  // Hidden: the view hears nothing of the mouse, and the edges and keys do not scroll.
  View().SetLastMouse(7, 7);
  NPlexa::CMouseEvent move(NPlexa::EVENT_MOUSE_MOVE, {300, 200});
  EXPECT_FALSE(page->EventFilter(page->View(), &move));
  EXPECT_EQ(View().GetLastMouseX(), 7.0f);
  page->CenterOnMapPos(600, 500);
  EXPECT_NE(View().GetCentreX(), 600.0f);

  page->Show(true);
  page->ActivateTown(w.town.GetValue());
  EXPECT_FALSE(page->EventFilter(page->View(), &move));  // it passes on
  EXPECT_EQ(View().GetLastMouseX(), 300.0f);
  NPlexa::CEvent leave(NPlexa::EVENT_LEAVE);
  page->EventFilter(page->View(), &leave);
  EXPECT_EQ(View().GetLastMouseX(), -1.0f);
}

TEST_F(TownScreenTest, OpposedArrowsCancelAndArrowsBeatTheEdgesResettingTheirDwell) {
  ShowPage();
  page->CenterOnMapPos(2000, 1200);
  struct SCase {
    std::set<int> keys;
    float dx, dy;
  };
  const float step = CTownScreen::kScrollStep * View().GetZoom();
  for (const SCase& c : {SCase{{win::VK_LEFT, win::VK_RIGHT}, 0, 0}, SCase{{win::VK_UP, win::VK_DOWN}, 0, 0},
                         SCase{{win::VK_UP, win::VK_DOWN, win::VK_LEFT}, -step, 0},
                         SCase{{win::VK_UP, win::VK_RIGHT}, step, -step}, SCase{{win::VK_DOWN}, 0, step}}) {
    held = c.keys;
    const float x = View().GetCentreX(), y = View().GetCentreY();
    Step();
    EXPECT_EQ(View().GetCentreX() - x, c.dx);
    EXPECT_EQ(View().GetCentreY() - y, c.dy);
  }
  held.clear();

  // The mouse resting on the left edge scrolls from the second frame on.
  page->SetMousePoint({500, 400});
  Step();
  page->SetMousePoint({2, 300});
  float x = View().GetCentreX();
  Step();
  EXPECT_EQ(View().GetCentreX(), x);
  Step();
  EXPECT_EQ(View().GetCentreX(), x - step);
  // An arrow wins over the edge and resets its dwell: after the key, the resting mouse does
  // not scroll until it moves, and then from its second frame.
  held = {win::VK_RIGHT};
  x = View().GetCentreX();
  Step();
  EXPECT_EQ(View().GetCentreX(), x + step);
  held.clear();
  x = View().GetCentreX();
  Step();
  Step();
  EXPECT_EQ(View().GetCentreX(), x);
  page->SetMousePoint({3, 300});
  Step();
  EXPECT_EQ(View().GetCentreX(), x);
  Step();
  EXPECT_EQ(View().GetCentreX(), x - step);
  // Locked input, or the game screen's switch off: nothing scrolls.
  held = {win::VK_LEFT};
  page->SetScrollKeys(false);
  x = View().GetCentreX();
  Step();
  EXPECT_EQ(View().GetCentreX(), x);
  page->SetScrollKeys(true);
  w.screen->PushInputLock("test");
  Step();
  EXPECT_EQ(View().GetCentreX(), x);
  w.screen->PopInputLock("test");
  // While the player drags on the bar's town minimap the arrows wait for the drag's end.
  CTownMap minimap("MAP_TownMap");
  minimap.SetSize(168, 142);
  GetTownViewSeams().minimap = &minimap;
  minimap.LoadTextures(View());
  minimap.OnMouse({84, 71}, CLightningView::kLeftDown);
  ASSERT_TRUE(minimap.IsDragging());
  x = View().GetCentreX();
  Step();
  EXPECT_EQ(View().GetCentreX(), x);
  minimap.OnMouse({300, 300}, CLightningView::kLeftUp);
  Step();
  EXPECT_EQ(View().GetCentreX(), x - step);
  // Page Down zooms out a level over half a second.
  held = {win::VK_NEXT};
  page->UpdateKeyScroll(100);
  EXPECT_EQ(View().GetTargetZoomLevel(), 2);
  held.clear();
  for (int i = 0; i < 5; ++i) page->UpdateKeyScroll(100);
  EXPECT_EQ(View().GetZoomLevel(), 2);
}

TEST_F(TownScreenTest, TheBubbleSizesToItsTextSitsAboveItsPointAndHidesThreeSecondsAfterTheLastShow) {
  ShowPage();
  CSprechBlase* bubble = page->Bubble();
  ASSERT_NE(bubble, nullptr);
  page->SetSpeechText(u"Fine weather for the harvest!");
  EXPECT_GT(bubble->Width(), 100);
  EXPECT_EQ(bubble->Width(), bubble->GetWidth());
  EXPECT_EQ(bubble->Height(), 15);
  page->PlaceSpeechBubble(400, 300);
  EXPECT_EQ(bubble->Pos().x, 400 - bubble->Width() / 2);
  EXPECT_EQ(bubble->Pos().y, 300 - 15);
  EXPECT_EQ(bubble->FrameColor(), 0x80323232u);
  EXPECT_EQ(bubble->FillColor(), 0x80ffffffu);

  NPlexa::CTimerManager& timers = client->GetTimerManager();
  page->ShowSpeechBubble(true);
  EXPECT_TRUE(bubble->IsVisible());
  now += 2000;
  timers.Update(now);
  page->ShowSpeechBubble(true);  // again: the three seconds start over
  now += 2500;
  timers.Update(now);
  EXPECT_TRUE(bubble->IsVisible());
  now += 600;
  timers.Update(now);
  EXPECT_FALSE(bubble->IsVisible());
  EXPECT_EQ(page->BubbleTimer(), 0u);
}

TEST_F(TownScreenTest, CentringOnAMapRectangleKeepsTheWholeRectangleOnTheMap) {
  ShowPage();
  struct SCase {
    float x, y, width, height;
  };
  for (const SCase& c : {SCase{4340, 2370, 200, 100}, SCase{4352, 2373, 60, 60}, SCase{4300, 1000, 300, 40},
                         SCase{10, 2360, 50, 300}, SCase{2000, 1200, 100, 100}}) {
    page->CenterOnMapRect(c.x, c.y, c.width, c.height);
    EXPECT_GE(View().GetCentreX() - c.width / 2, 0.0f) << c.x << "," << c.y;
    EXPECT_LE(View().GetCentreX() + c.width / 2, 4352.0f) << c.x << "," << c.y;
    EXPECT_GE(View().GetCentreY() - c.height / 2, 0.0f) << c.x << "," << c.y;
    EXPECT_LE(View().GetCentreY() + c.height / 2, 2373.0f) << c.x << "," << c.y;
  }
}

TEST_F(TownScreenTest, TheSelectionShowsOnTheHarboursShipsAndClosingLeavesTheViewReset) {
  ShowPage();
  w.screen->SetCurrentTown(w.town);
  w.screen->SetViewMode(CGameScreen::VIEW_TOWN);
  CSelectionManager* selection = w.screen->GetSelectionManager();
  page->ConnectSelection(selection);
  const CConvoyHandle own = w.world->AddTraderConvoy(w.player, w.town, {TYP_FLEUTE}).GetHandle();
  const CConvoyHandle other = w.world->AddSeaConvoy(CONVOY_TRANSPORT, 0, CMapPos(400, 400), {TYP_FLEUTE}).GetHandle();
  log.calls.clear();
  selection->SelectConvoy(own);
  selection->SelectConvoy(other);
  EXPECT_TRUE(log.Has("Selection " + std::to_string(own.GetValue()) + " 2"));
  EXPECT_TRUE(log.Has("Selection " + std::to_string(own.GetValue()) + " 0"));
  EXPECT_TRUE(log.Has("Selection " + std::to_string(other.GetValue()) + " 1"));

  CLightningView* view = page->View();
  page->Close();
  EXPECT_EQ(page->GetScreen(), nullptr);
  EXPECT_EQ(page->Bubble(), nullptr);
  EXPECT_EQ(GetLightningView(), view);  // the view outlives the page
  EXPECT_FALSE(view->IsVisible());
  EXPECT_FALSE(view->IsEntered());
  EXPECT_EQ(view->GetPage(), nullptr);
}

TEST_F(TownScreenTest, TheHostAnswersTheTownShownAndSetsTheMarksOfTheCharactersPlaces) {
  CTownPageHost host;
  CStadtHandle shown;
  EXPECT_FALSE(host.GetViewTown(shown));  // no view
  host.ShowPage(true, w.town, w.screen->GetSelectionManager());
  ASSERT_TRUE(host.HasPage());
  host.Activate(w.town);
  ASSERT_TRUE(host.GetViewTown(shown));
  EXPECT_EQ(shown, w.town);
  EXPECT_TRUE(host.ShowsTown(w.town));
  host.SetMarker(1, true);
  host.SetMarker(2, true);
  CLightningView* view = GetLightningView();
  EXPECT_TRUE(view->GetMark(0));
  EXPECT_FALSE(view->GetMark(1));
  EXPECT_TRUE(view->GetMark(2));
  host.SetMarker(3, true);
  EXPECT_TRUE(view->GetMark(1));
  // Hidden, the view shows no town to the scripts.
  host.ShowPage(false, w.town, nullptr);
  EXPECT_FALSE(host.GetViewTown(shown));
  host.DestroyPage();
  EXPECT_FALSE(host.HasPage());
  EXPECT_FALSE(view->IsVisible());
}

TEST_F(TownScreenTest, TheSeaBattleReadsTheShownTownsCoastFromItsPlot) {
  float left = 0, top = 0, right = 0, bottom = 0;
  ShowPage();
  CHouseMap& plot = w.town.Get()->GetHouseMap();
  // Water everywhere but two land cells, the view's cells (3, 4) and (10, 21).
  for (int32_t i = 0; i < CHouseMap::kCells; ++i) plot.SetCell(i, CHouseMap::kWater);
  plot.SetCell(CHouseMap::IndexOf(3, 4), CHouseMap::kFree);
  plot.SetCell(CHouseMap::IndexOf(10, 21), CHouseMap::kRoad);
  ASSERT_TRUE(View().GetLandRect(left, top, right, bottom));
  // Cell centres (119, 53) and (374, 232), half a cell round them.
  EXPECT_EQ(left, 102.0f);
  EXPECT_EQ(top, 42.0f);
  EXPECT_EQ(right, 391.0f);
  EXPECT_EQ(bottom, 243.0f);
  // The sea battle's placing grid reads them through the town page's host, in arena units: the
  // land and the harbour scene from the view's map offset.
  CTownPageHost coastHost;
  float rects[2][4];
  ASSERT_EQ(coastHost.GetCoastBlocks(rects), 2);
  const CViewCamera& camera = GetViewCamera();
  EXPECT_EQ(rects[0][0], camera.MapToWorldX(left));
  EXPECT_EQ(rects[0][1], camera.MapToWorldY(top));
  EXPECT_EQ(rects[0][3], camera.MapToWorldY(bottom));
  GetSeaBattleSeams().townView = &coastHost;
  CPlacementGrid grid;
  grid.BuildCoastGrid();
  GetSeaBattleSeams().townView = nullptr;
  EXPECT_LT(grid.CountFree(), 16u * 15u);
  // No land at all: no rectangle.
  plot.SetCell(CHouseMap::IndexOf(3, 4), CHouseMap::kOutside);
  plot.SetCell(CHouseMap::IndexOf(10, 21), CHouseMap::kWater);
  EXPECT_FALSE(View().GetLandRect(left, top, right, bottom));
  // The coast faces where the harbour battle's moved town leaves the sea, whatever side the
  // plot's own water lies on: Corpus Christi moved left and up, Margarita left, Puerto Santo down.
  for (const auto& [number, direction] : {std::pair{0, 3}, {56, 2}, {57, 0}}) {
    w.town.Get()->SetupHouseMap(uint8_t(number), false);
    w.town.Get()->GetHouseMap().SetSides(4, 255);
    EXPECT_EQ(View().GetHarbourDirection(), direction) << NTownNames::GetName(uint32_t(number));
  }
  // No town: no rectangle, no direction.
  page->ActivateTown(0);
  EXPECT_FALSE(View().GetLandRect(left, top, right, bottom));
  EXPECT_EQ(View().GetHarbourDirection(), 255);
}

TEST_F(TownScreenTest, TheCharactersAndTheScriptsReachTheViewThroughTheGamesOwnCalls) {
  CTownPageHost host;
  SetNPCTownView(&host);
  GetMissionSeams().townView = &host;
  const auto viewTown = [] {
    std::unique_ptr<NKestrand::CLuaState> lua = NKestrand::CLuaState::Create(8);
    EXPECT_EQ(LUAGlobal_GetViewTown(lua.get()), 1);
    return lua->ToInteger(-1);
  };
  EXPECT_EQ(viewTown(), -1);  // no view yet
  host.ShowPage(true, w.town, w.screen->GetSelectionManager());
  host.Activate(w.town);
  EXPECT_EQ(viewTown(), int64_t(w.town.GetValue()));
  // The characters' refresh of a place recomputes its mark from the town (no governor there).
  CLightningView* view = GetLightningView();
  view->SetMark(0, true);
  view->SetMark(1, true);
  RefreshNPCMarker(w.town, CNPC::PLACE_PALACE);
  EXPECT_FALSE(view->GetMark(0));
  EXPECT_TRUE(view->GetMark(1));
  RefreshNPCMarker(w.town, CNPC::PLACE_TAVERN);
  EXPECT_FALSE(view->GetMark(1));
  // Another town's refresh leaves the view alone; hidden, the view shows the scripts no town.
  view->SetMark(2, true);
  RefreshNPCMarker(CStadtHandle(), CNPC::PLACE_MARKET);
  EXPECT_TRUE(view->GetMark(2));
  host.ShowPage(false, w.town, nullptr);
  EXPECT_EQ(viewTown(), -1);
  host.DestroyPage();
  SetNPCTownView(nullptr);
  GetMissionSeams().townView = nullptr;
}
