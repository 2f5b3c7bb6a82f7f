// The town view on its own: the grid's coordinates, the camera's scroll limits and zoom, the
// markers and the view's generator; with recording stand-ins for the parts built on it and
// test objects and walkers: the pick and the mouse's signals, the frame update's sounds and
// rain, the land battle's switches, placement, and the order of the calls of an activation, a
// frame update and a frame draw.

#include <gtest/gtest.h>

#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/Welt.h"
#include "TownViewFixture.h"
#include "win/Keys.h"

using townview::CTestWalker;
using townview::TownViewTest;

namespace {
// Frame steps of the zoom transition until it has reached its target; the seconds it took.
float ZoomUntilSettled(CLightningView& view, float frameSeconds) {
  view.SetFrameSeconds(frameSeconds);
  float elapsed = 0.0f;
  for (int i = 0; i < 10000 && view.GetZoomLevel() != view.GetTargetZoomLevel(); ++i) {
    view.StepZoom();
    elapsed += frameSeconds;
  }
  return elapsed;
}
}  // namespace

TEST(LightningViewGrid, EveryCellsCentreLiesInItsCellAndPointsOffTheMapClamp) {
  int wrong = 0;
  for (int column = 0; column < CLightningView::kGridColumns; ++column)
    for (int row = 0; row < CLightningView::kGridRows; ++row) {
      const NPlexa::CPoint p = CLightningView::CellToMapPos(column, row);
      int32_t c = -1, r = -1;
      CLightningView::MapPosToCell(p.x, p.y, c, r);
      wrong += (c != column || r != row) ? 1 : 0;
    }
  EXPECT_EQ(wrong, 0) << "of 28,928 cells";
  struct SCase {
    int32_t x, y, column, row;
  };
  for (const SCase& c : {SCase{0, 0, 0, 0}, SCase{-500, -300, 0, 0}, SCase{9000, 9000, 127, 225},
                         SCase{9000, 11, 127, 0}, SCase{-40, 2000, 0, 189}, SCase{2193, 1187, 64, 112}}) {
    int32_t column = -1, row = -1;
    CLightningView::MapPosToCell(c.x, c.y, column, row);
    EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
  }
  float x = 0, y = 0;
  CLightningView::CellToMapPos(3, 5, x, y);
  EXPECT_EQ(x, 34.0f * 3 + 34.0f);
  EXPECT_EQ(y, 21.0f * 2 + 22.0f);
}

TEST_F(TownViewTest, ScrollingStopsAtTheMapsMarginsAtEveryZoom) {
  PlugIn();
  loading.harbourBattle = true;  // level 3 too
  view->Activate(CStadtHandle());
  for (const int level : {0, 1, 2, 3}) {
    view->SetTargetZoomLevel(level);
    ZoomUntilSettled(*view, 0.05f);
    const float zoom = view->GetZoom();
    ASSERT_EQ(zoom, CLightningView::kZoomLevels[level]);
    view->ScrollBy(-100000.0f, -100000.0f);
    view->UpdateViewRect();
    EXPECT_NEAR(view->GetViewRect().left, 32.0f, 0.01f) << zoom;
    EXPECT_NEAR(view->GetViewRect().top, -20.0f * zoom, 0.01f) << zoom;
    view->ScrollBy(100000.0f, 100000.0f);
    view->UpdateViewRect();
    EXPECT_NEAR(view->GetViewRect().right, 4352.0f - 32.0f, 0.01f) << zoom;
    EXPECT_NEAR(view->GetViewRect().bottom, 2373.0f - 32.0f + 202.0f * zoom, 0.01f) << zoom;
    // The camera follows the view's centre.
    EXPECT_FLOAT_EQ(GetViewCamera().PositionX(), view->GetCentreX());
  }
  EXPECT_TRUE(log.Has("FollowView"));  // the harbour battle's camera follows
}

TEST_F(TownViewTest, TheWheelMovesOneLevelAndEveryTransitionTakesHalfASecond) {
  PlugIn();
  view->Activate(CStadtHandle());
  ASSERT_EQ(view->GetZoomLevel(), 1);
  view->OnMouseWheel(-480);
  EXPECT_EQ(view->GetTargetZoomLevel(), 2);
  view->OnMouseWheel(-120);  // refused while the transition runs
  EXPECT_EQ(view->GetTargetZoomLevel(), 2);
  const float took = ZoomUntilSettled(*view, 1.0f / 60.0f);
  EXPECT_GE(took, 0.5f - 1e-4f);
  EXPECT_LE(took, 0.5f + 1.0f / 60.0f + 1e-4f);  // a frame's rounding at most
  view->OnMouseWheel(-120);  // level 3 only in a harbour battle
  EXPECT_EQ(view->GetTargetZoomLevel(), 2);
  view->OnMouseWheel(480);
  EXPECT_EQ(view->GetTargetZoomLevel(), 1);

  // In a harbour battle level 3; from 3 to 0.5 in half a second at any frame rate, the last
  // step cut at 0.5.
  loading.harbourBattle = true;
  view->Activate(CStadtHandle());
  ASSERT_TRUE(view->IsHarbourBattle());
  ZoomUntilSettled(*view, 0.1f);
  for (int i = 0; i < 2; ++i) {
    view->ZoomOut();
    ZoomUntilSettled(*view, 0.1f);
  }
  ASSERT_EQ(view->GetZoomLevel(), 3);
  for (const float frame : {1.0f / 60.0f, 1.0f / 7.0f, 0.3f}) {
    view->SetTargetZoomLevel(0);
    const float took = ZoomUntilSettled(*view, frame);
    EXPECT_GE(took, 0.5f - 1e-4f) << frame;
    EXPECT_LE(took, 0.5f + frame + 1e-4f) << frame;
    EXPECT_EQ(view->GetZoom(), 0.5f);
    view->SetTargetZoomLevel(3);
    ZoomUntilSettled(*view, frame);
  }
  // After the battle the next activation falls back to level 2.
  loading.harbourBattle = false;
  view->Activate(CStadtHandle());
  EXPECT_EQ(view->GetZoomLevel(), 2);
  EXPECT_EQ(view->GetTargetZoomLevel(), 2);
  EXPECT_EQ(view->GetZoom(), 2.0f);
  EXPECT_EQ(view->GetPixelScale(), 0.5f);
}

TEST_F(TownViewTest, MarkersHoldThirtyTwoAndTheViewsGeneratorIsTheRuntimes) {
  for (int id = 100; id < 132; ++id) view->AddMapMarker(id);
  view->AddMapMarker(999);  // the 33rd
  const auto& markers = view->GetMapMarkers();
  EXPECT_EQ(std::count_if(markers.begin(), markers.end(), [](const auto& m) { return m.id == 999; }), 0);
  view->SetMapMarker(105, 300, 400, 2);
  view->SetMapMarker(777, 1, 1, 1);  // not held: ignored
  EXPECT_EQ(markers[5].kind, 2);
  EXPECT_EQ(markers[5].x, 300);
  view->RemoveMapMarker(105);
  view->AddMapMarker(999);  // into the freed entry
  EXPECT_EQ(markers[5].id, 999);
  EXPECT_EQ(markers[5].kind, -1);
  view->ClearMapMarkers();
  EXPECT_TRUE(std::all_of(markers.begin(), markers.end(), [](const auto& m) { return m.id == -1; }));

  view->SeedRandom(1);
  EXPECT_EQ(view->NextRandom(), 41);
  EXPECT_EQ(view->NextRandom(), 18467);
  EXPECT_EQ(view->NextRandom(), 6334);
}

TEST_F(TownViewTest, AGateClickReportsTheCellOfItsGateByVariantAndLeavesNothingHovered) {
  PlugIn();
  view->Activate(CStadtHandle());
  struct SCase {
    int16_t variant;
    int dc, dr;  // for an even row; an odd row adds 1 to the column of every moving variant
  };
  for (const int row : {112, 113})
    for (const SCase& c : {SCase{0, 1, 3}, SCase{1, 0, 1}, SCase{3, -2, 3}, SCase{4, -1, 1}, SCase{2, 0, 0}}) {
      grid.nodes.clear();
      view->CTownObjectTable::Clear();
      log.calls.clear();
      AddObject(7, 64, uint8_t(row), 45, 34, 60, 1, 1, c.variant);
      const NPlexa::CPoint cell = CLightningView::CellToMapPos(64, row);
      const NPlexa::CPoint at = Screen(float(cell.x - 5), float(cell.y - 30));
      // Hovered, a gate piece does not stay hovered.
      EXPECT_FALSE(view->PickAt(float(at.x), float(at.y), false));
      EXPECT_EQ(view->GetHoveredObject(), nullptr);
      view->OnMouseEvent(at, CLightningView::kLeftDown);
      view->OnMouseEvent(at, CLightningView::kLeftUp);
      const int odd = row & 1, moves = c.variant == 2 ? 0 : odd;
      const std::string expected =
          "Clicked " + std::to_string(64 + c.dc + moves) + "," + std::to_string(row + c.dr) + " 45";
      EXPECT_TRUE(log.Has(expected)) << "variant " << c.variant << " row " << row;
      EXPECT_EQ(view->GetHoveredObject(), nullptr);
    }
}

TEST_F(TownViewTest, TheMouseGivesClicksBandsPressesAndPlotClicks) {
  PlugIn();
  view->Activate(CStadtHandle());
  std::vector<std::string> signals;
  view->SignalClick.connect([&](NPlexa::CPoint, int32_t flags) { signals.push_back("click " + std::to_string(flags)); });
  view->SignalRectangle.connect([&](NPlexa::CRect r, int32_t flags) {
    signals.push_back("rect " + std::to_string(r.Width()) + "x" + std::to_string(r.Height()) + " " +
                      std::to_string(flags));
  });
  view->SignalPlotClick.connect([&](NPlexa::CPoint, int32_t b) { signals.push_back("plot " + std::to_string(b)); });
  view->SignalPress.connect([&](int32_t v) { signals.push_back("press " + std::to_string(v)); });

  // Open ground: only the press; on water (kind 14) only the plot click.
  const NPlexa::CPoint ground{500, 400};
  view->OnMouseEvent(ground, CLightningView::kLeftDown);
  view->OnMouseEvent(ground, CLightningView::kLeftUp);
  EXPECT_EQ(signals, std::vector<std::string>{"press 1"});
  signals.clear();
  int32_t column = 0, row = 0;
  view->ScreenToCell(ground, column, row);
  houseMap.waterColumn = column;
  houseMap.waterRow = row;
  view->OnMouseEvent(ground, CLightningView::kLeftDown);
  view->OnMouseEvent(ground, CLightningView::kLeftUp);
  view->OnMouseEvent(ground, CLightningView::kRightDown);
  view->OnMouseEvent(ground, CLightningView::kRightUp);
  EXPECT_EQ(signals, (std::vector<std::string>{"plot 1", "plot 2", "click 2"}));
  signals.clear();

  // A land battle: a press on ground starts the band; let go within a pixel it is a click,
  // dragged further a rectangle (Ctrl adds 8).
  view->StartLandBattle();
  view->OnMouseEvent(ground, CLightningView::kLeftDown);
  view->OnMouseEvent(ground + NPlexa::CPoint{1, 1}, CLightningView::kMove);
  view->OnMouseEvent(ground + NPlexa::CPoint{1, 1}, CLightningView::kLeftUp);
  EXPECT_EQ(signals, std::vector<std::string>{"click 1"});
  signals.clear();
  held = {win::VK_CONTROL};
  view->OnMouseEvent(ground, CLightningView::kLeftDown);
  view->OnMouseEvent(ground + NPlexa::CPoint{-30, 20}, CLightningView::kMove);
  view->OnMouseEvent(ground + NPlexa::CPoint{-30, 20}, CLightningView::kLeftUp);
  EXPECT_EQ(signals, std::vector<std::string>{"rect 30x20 9"});
  EXPECT_TRUE(log.Has("SelectInBand"));
  EXPECT_FALSE(view->IsBandActive());
}

TEST_F(TownViewTest, AClickOnAnInhabitantBeforeABuildingSelectsItLetsItSpeakAndClicksTheBuilding) {
  PlugIn();
  view->Activate(CStadtHandle());
  // A warehouse (type 60) at a cell, and two women standing in front of it, one nearer the
  // point than the other; a cat (type 12) that is not picked (inactive).
  AddObject(11, 64, 112, 60, 60, 80, 2, 2);
  const NPlexa::CPoint cell = CLightningView::CellToMapPos(64, 112);
  CTestWalker& far = AddTestWalker(9, cell.x - 6, cell.y - 10);
  CTestWalker& near = AddTestWalker(9, cell.x, cell.y - 10);
  CTestWalker& hidden = AddTestWalker(12, cell.x, cell.y - 10);
  hidden.active = 0;
  std::vector<NPlexa::CPoint> spoken;
  view->SignalSpeak.connect([&](NPlexa::CPoint p, int32_t flag) {
    EXPECT_EQ(flag, 1);
    spoken.push_back(p);
  });
  const NPlexa::CPoint at = Screen(float(cell.x), float(cell.y - 30));
  view->OnMouseEvent(at, CLightningView::kLeftDown);
  EXPECT_EQ(near.selection, 1);
  EXPECT_EQ(far.selection, 0);
  EXPECT_EQ(view->GetSpeakingWalker(), &near);
  EXPECT_EQ(view->GetSpeakingText(), u"Bla, Bla, Bla...");
  EXPECT_EQ(spoken, std::vector<NPlexa::CPoint>{at});
  EXPECT_EQ(effects, std::vector<int>{93});
  EXPECT_TRUE(log.Has("Clicked 64,112 60"));
  // A click elsewhere clears the speaker and the selection.
  view->OnMouseEvent(at, CLightningView::kLeftUp);
  view->OnMouseEvent(NPlexa::CPoint{5, 700}, CLightningView::kLeftDown);
  EXPECT_EQ(view->GetSpeakingWalker(), nullptr);
  EXPECT_EQ(near.selection, 0);
}

TEST_F(TownViewTest, ThePickTakesTheStripReachingLowestAndSeesThroughClearTexels) {
  PlugIn();
  view->Activate(CStadtHandle());
  // A tall tower behind (its foot higher up the map) and a low hall in front, overlapping; the
  // hall's left half is clear.
  AddObject(20, 64, 110, 40, 34, 120, 1, 1);
  AddObject(21, 64, 112, 59, 34, 40, 1, 1, 0, [](int x, int) { return x < 17; });
  const NPlexa::CPoint hall = CLightningView::CellToMapPos(64, 112);
  // On the hall's opaque half: the hall reaches lower.
  EXPECT_FALSE(view->PickAt(float(Screen(float(hall.x + 5), float(hall.y - 10)).x),
                            float(Screen(float(hall.x + 5), float(hall.y - 10)).y), false));
  ASSERT_NE(view->GetHoveredObject(), nullptr);
  EXPECT_EQ(view->GetHoveredObject()->type, 59);
  // On its clear half: the tower behind.
  const NPlexa::CPoint clear = Screen(float(hall.x - 12), float(hall.y - 25));
  view->PickAt(float(clear.x), float(clear.y), false);
  ASSERT_NE(view->GetHoveredObject(), nullptr);
  EXPECT_EQ(view->GetHoveredObject()->type, 40);
  // Far right of a wide picture with one strip, the strip taken is its last.
  AddObject(22, 20, 50, 41, 200, 30, 1, 1);
  const NPlexa::CPoint wide = CLightningView::CellToMapPos(20, 50);
  view->CenterOn(float(wide.x), GetViewCamera().MapToWorldY(float(wide.y)));
  const NPlexa::CPoint right = Screen(float(wide.x + 160), float(wide.y - 5));
  view->PickAt(float(right.x), float(right.y), false);
  ASSERT_NE(view->GetHoveredObject(), nullptr);
  EXPECT_EQ(view->GetHoveredObject()->type, 41);
  // The grid forgets a node: the view lets go of it.
  view->ForgetObject(view->GetHoveredObject());
  EXPECT_EQ(view->GetHoveredObject(), nullptr);
}

TEST_F(TownViewTest, TheMorningSoundsOnceAtTick128AndTheRainBringsItsAmbienceAndTakesItAway) {
  PlugIn();
  view->Activate(CStadtHandle());
  const uint32_t day = 256 * 400;
  for (const uint32_t tick : {100u, 127u, 128u, 129u, 200u, 256u + 127u, 256u + 130u}) {
    GetWelt().SetTime(day + tick);
    view->UpdateFrame();
  }
  EXPECT_EQ(std::count(effects.begin(), effects.end(), 23), 2);
  // Many trees in view: the birds are asked for each frame.
  view->SetTreeCount(100);
  view->UpdateFrame();
  EXPECT_EQ(std::count(effects.begin(), effects.end(), 22), 1);

  log.calls.clear();
  loading.rain = true;
  view->UpdateFrame();
  view->UpdateFrame();
  EXPECT_EQ(log.Count("StartRain"), 1);
  EXPECT_EQ(log.Count("PlayLoopingMusic 3,14"), 1);
  loading.rain = false;
  view->UpdateFrame();
  view->UpdateFrame();
  EXPECT_EQ(log.Count("StopMusic 3,14"), 1);
  EXPECT_EQ(log.Count("StopRain"), 1);
  // The game screen's storm ambience already plays: the view starts no second one. Without
  // the overlay the view keeps the rain's state itself.
  GetTownViewSeams().seaBattle = nullptr;
  sound.playing = true;
  log.calls.clear();
  loading.rain = true;
  view->UpdateFrame();
  EXPECT_EQ(log.Count("PlayLoopingMusic 3,14"), 0);
  EXPECT_TRUE(view->IsRainShown());
  loading.rain = false;
  view->UpdateFrame();
  EXPECT_EQ(log.Count("StopMusic 3,14"), 1);
  EXPECT_FALSE(view->IsRainShown());
}

TEST_F(TownViewTest, ActivationFrameUpdateAndDrawCallTheirPartsInOrder) {
  PlugIn();
  view->Activate(CStadtHandle());
  log.calls.clear();
  view->Activate(CStadtHandle());
  EXPECT_EQ(log.calls, (std::vector<std::string>{
                           "ResetRain", "ReleaseScene", "BindTown", "PrepareTown", "GetHarbourBattleOrigin",
                           "LoadTownScene", "LoadGroundTiles", "PaintLights", "ShowBuildings", "LoadMinimapTextures",
                           "RefreshScrollCell", "FillFromTown", "SpawnAmbientWalkers", "SpawnExtraWalkers",
                           "SpawnCitizens", "FollowScrollCell", "CentreOnObject 62", "SetTownAlight"}));

  // A frame update with a second gone: the minimap's markers and buildings, the scroll cell,
  // the citizens; the walkers step.
  CTestWalker& walker = AddTestWalker(8, 2000, 1000);
  view->UpdateFrame();  // the walkers' clock starts
  walker.moves = 0;
  view->SetObjectsChanged();
  view->SetFrameSeconds(1.1f);
  clock += 16;
  log.calls.clear();
  view->UpdateFrame();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"BuildMinimapMarkers", "BuildMinimapBuildings", "FollowScrollCell",
                                                 "RefillCitizens"}));
  EXPECT_EQ(walker.moves, 1);
  EXPECT_EQ(view->GetElapsed(), 16u);

  log.calls.clear();
  view->DrawFrame(nullptr);
  auto pass = [](ETownPass p) { return "Pass " + std::to_string(int(p)); };
  EXPECT_EQ(log.calls, (std::vector<std::string>{
                           "Harbour Update", pass(ETownPass::Ground), pass(ETownPass::FlatObjects), "RenderCoast",
                           pass(ETownPass::Shadows), pass(ETownPass::SelectionRings), "RenderWater",
                           pass(ETownPass::Objects), "RenderObjects", pass(ETownPass::Walkers),
                           pass(ETownPass::ObjectTops), pass(ETownPass::TargetCross), pass(ETownPass::AmbientWalkers),
                           "DrawFires", "DrawRain", pass(ETownPass::ProgressBars), "Marks 000",
                           "RefreshPlayerOffice"}));
  EXPECT_EQ(g_pScene->GetShadowStrength(), 0.9f);
}

TEST_F(TownViewTest, ALandBattleClosesTheGatesEmptiesTheStreetsAndEndsWithThemRefilled) {
  PlugIn();
  view->Activate(CStadtHandle());
  CTestWalker& walker = AddTestWalker(8, 2000, 1000);
  walker.selection = 1;
  log.calls.clear();
  view->StartLandBattle();
  EXPECT_TRUE(view->IsLandBattle());
  EXPECT_EQ(view->HighestWalkerIndex(), 0u);  // every walker removed
  EXPECT_EQ(log.calls, (std::vector<std::string>{"CloseGates", "ClearCounts", "Scene 1"}));
  // Centred 70 pixels above the battle cell (60, 100) as far as the margins allow.
  EXPECT_EQ(view->GetCentreX(), float(34 * 60 + 17));
  EXPECT_EQ(view->GetCentreY(), float(21 * 50 + 11 - 70));

  // Soldiers: hovered, the one under the mouse is marked; clicked, it flashes and is selected.
  CTestWalker& soldier = AddTestWalker(36, 2000, 1000);
  const NPlexa::CPoint at = Screen(2000.0f, 980.0f);
  view->PickAt(float(at.x), float(at.y), false);
  EXPECT_EQ(soldier.hoverMark, 1);
  EXPECT_EQ(soldier.state, CSoldierWalker::kStateHover);
  view->PickAt(float(at.x), float(at.y), true);
  EXPECT_EQ(soldier.state, CSoldierWalker::kStateClicked);
  EXPECT_EQ(soldier.selection, 1);
  EXPECT_FLOAT_EQ(soldier.flashTime, 0.3f);
  EXPECT_TRUE(effects.empty());  // no creature sound in a battle

  log.calls.clear();
  view->EndLandBattle();
  EXPECT_FALSE(view->IsLandBattle());
  EXPECT_EQ(log.calls, (std::vector<std::string>{"OpenGates", "SpawnExtraWalkers", "SpawnCitizens", "Scene 0"}));
}

TEST_F(TownViewTest, PlacementFollowsTheMouseBuildsOnceWherePressedAndPaintsTrees) {
  PlugIn();
  view->Activate(CStadtHandle());
  AddObject(30, 10, 10, 60, 34, 30);
  grid.templateIndex = 30;
  view->StartPlacement(60, 0, 0);
  ASSERT_TRUE(view->IsPlacing());
  EXPECT_EQ(view->GetPreviewObject(), 30);
  EXPECT_TRUE(log.Has("SetPlotType 60"));
  log.calls.clear();
  const NPlexa::CPoint point{400, 300};
  int32_t column = 0, row = 0;
  view->ScreenToCell(point, column, row);
  houseMap.blockedColumn = column;
  view->OnMouseEvent(point, CLightningView::kMove);
  EXPECT_EQ(view->GetFootprintColour(), CLightningView::kFootprintBlocked);
  view->OnMouseEvent(point + NPlexa::CPoint{40, 0}, CLightningView::kMove);
  EXPECT_EQ(view->GetFootprintColour(), CLightningView::kFootprintAllowed);
  EXPECT_TRUE(log.calls.empty());
  view->OnMouseEvent(point + NPlexa::CPoint{40, 0}, CLightningView::kLeftDown);
  view->OnMouseEvent(point + NPlexa::CPoint{80, 0}, CLightningView::kMove);
  view->OnMouseEvent(point + NPlexa::CPoint{80, 0}, CLightningView::kLeftUp);
  int32_t builtColumn = 0, builtRow = 0;
  view->ScreenToCell(point + NPlexa::CPoint{40, 0}, builtColumn, builtRow);
  EXPECT_EQ(log.Count("Build 60 " + std::to_string(builtColumn) + "," + std::to_string(builtRow)), 1);
  EXPECT_EQ(std::count_if(log.calls.begin(), log.calls.end(), [](const std::string& c) { return c.rfind("Build", 0) == 0; }),
            1);  // the press only: the release on another cell builds no second one
  // Trees are laid while the button is held.
  view->StartPlacement(5, 0, 0);
  log.calls.clear();
  view->OnMouseEvent(point, CLightningView::kLeftDown);
  view->OnMouseEvent(point + NPlexa::CPoint{40, 0}, CLightningView::kMove);
  view->OnMouseEvent(point + NPlexa::CPoint{80, 0}, CLightningView::kMove);
  view->OnMouseEvent(point + NPlexa::CPoint{80, 0}, CLightningView::kLeftUp);
  view->OnMouseEvent(point + NPlexa::CPoint{120, 0}, CLightningView::kMove);
  EXPECT_EQ(std::count_if(log.calls.begin(), log.calls.end(), [](const std::string& c) { return c.rfind("Build 5", 0) == 0; }),
            4);
}
