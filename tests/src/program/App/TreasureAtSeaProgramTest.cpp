// Finds at sea in a free game played by hand: the game lays a treasure chest at the start of
// play; the start convoy, sent there with the map panel's right button, comes near it and the
// chart shows the chest; a click on the chest sends the convoy onto it, the chest gives the
// player an artefact in its display, and the logbook's success page then shows the artefact's
// button and count, which opens the artefact. A bottle found by a convoy of nine ships brings
// the tenth, and its notice says she joined. With CORVALA_SCREENSHOT_DIR set the pictures are
// written there as treasure-chest.png, artifact-found.png and bonus-ship.png.

#include <gtest/gtest.h>

#include <functional>

#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/Minimap.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/InterfaceMap.h"
#include "Frontend2D/Logbook/ErfolgsPage.h"
#include "Frontend2D/Questions/ArtifactDisplay.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Welt.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"
#include "support/PlayedGame.h"

namespace {
class TreasureAtSeaProgram : public play::CPlayedGameTest {
 protected:
  TreasureAtSeaProgram() : CPlayedGameTest("treasure_at_sea_program") {}

  CMinimap& Map() {
    auto* panel = dynamic_cast<CInterfaceMap*>(GameMenu().GetInterfaceBar()->GetMapPanel());
    EXPECT_NE(panel, nullptr);
    return *panel->GetCaribbeanMap();
  }
  // The map panel's pixel of a chart point.
  NPlexa::CPoint OnMap(CMapPos at) {
    CMinimap& map = Map();
    return NPlexa::CPoint{map.AbsPos().x + at.x * map.Width() / 4864, map.AbsPos().y + at.y * map.Height() / 3840};
  }
  // The one marker of the kind at sea, null when there is none or more.
  static CSeaMarker* OnlyMarker(uint8_t kind) {
    CSeaMarker* found = nullptr;
    int count = 0;
    GetWelt().SeaMarkers().WalkTakingNextAfter([&](CSeaMarkerHandle h) {
      if (CSeaMarker* m = h.Get(); m && m->GetKind() == kind) {
        found = m;
        ++count;
      }
    });
    return count == 1 ? found : nullptr;
  }
  // The game run on, 8 ticks a frame, until the condition holds: the boxes that come on the way
  // (news, the missions' pop-ups) answered by their first button, as long as the wanted one is
  // not among them.
  bool SailUntil(const std::function<bool()>& done, int frames) {
    return program.UntilUndrawn(
        [&] {
          if (done()) return true;
          if (!GameMenu().MessageBoxes().empty()) {
            EXPECT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
          }
          return false;
        },
        frames, 6400);
  }
  // The marker's object on the chart, brought into view by a left click on the map panel, and
  // clicked: the selected convoys sail onto the marker.
  void ClickMarkerOnChart(const CSeaMarker& marker) {
    CSeaChartScreen* chart = GetGameScreen()->GetSeaChartPage();
    Player().ClickAt(OnMap(marker.GetPos()));
    program.Frames(2);
    NPlexa::CDrawable* object = chart->FindSeaObject(int32_t(marker.GetHandle().GetValue()));
    ASSERT_NE(object, nullptr) << "the chart shows the marker";
    ASSERT_TRUE(Player().Click(*object));
  }
};
}  // namespace

TEST_F(TreasureAtSeaProgram, AChestLaidAtTheStartGivesAnArtifactThatTheSuccessPageShows) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  CSeekarteStadt* home = nullptr;
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(PickStartConvoy(home, convoy));
  CHaendler& player = *GetPlayerHandle().Get();
  ASSERT_EQ(player.GetNumArtifacts(), 0u);

  // A chest lies at one of the treasure places, hidden from the chart until a convoy comes near.
  CSeaMarker* chest = OnlyMarker(CSeaMarker::kChest);
  ASSERT_NE(chest, nullptr) << "the start of play lays a chest";
  const CSeaMarkerHandle chestHandle = chest->GetHandle();
  const CMapPos at = chest->GetPos();
  const int32_t artifact = chest->GetDataValue(0);
  ASSERT_TRUE(artifact >= 0 && artifact < 20);
  ASSERT_TRUE(GetNavData()->IsSea(at));
  CSeaChartScreen* chart = GetGameScreen()->GetSeaChartPage();
  EXPECT_EQ(chart->FindSeaObject(int32_t(chestHandle.GetValue())), nullptr);

  // The convoy sent towards it with the map panel's right button: near it, the chart shows it.
  Player().ClickAt(OnMap(at), play::CPlayHarness::RIGHT);
  ASSERT_TRUE(SailUntil([&] { return chestHandle.Get() && chestHandle.Get()->IsDiscovered(); }, 3000))
      << "the convoy at " << convoy.Get()->GetPos().x << "," << convoy.Get()->GetPos().y << ", the chest at " << at.x
      << "," << at.y;
  ASSERT_NO_FATAL_FAILURE(ClickMarkerOnChart(*chestHandle.Get()));
  program.Frames(2);
  program.Screenshot("treasure-chest.png");

  // On it: the artefact is the player's, shown in its display.
  ASSERT_TRUE(SailUntil([&] { return GameMenu().IsOpen(MENU_WND_ARTIFACTS); }, 400));
  EXPECT_EQ(chestHandle.Get(), nullptr) << "the opened chest is gone";
  EXPECT_EQ(player.GetArtifacts(), 1u << artifact);
  auto* display = dynamic_cast<CArtifactDisplay*>(GameMenu().Slot(MENU_WND_ARTIFACTS).window);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->GetCurrent(), artifact);
  program.Frames(2);
  program.Screenshot("artifact-found.png");
  {
    const play::SPicture shot = program.Grab();
    const NPlexa::CRect box = display->GetScreen()->AbsRect();
    EXPECT_GT(shot.Differing(box, shot.At(box.left + 4, box.top + 4), 40, 4), 100) << "the artefact's picture and text";
  }
  // The next chest lies at another treasure place.
  CSeaMarker* next = OnlyMarker(CSeaMarker::kChest);
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next->GetPos(), at);
  ASSERT_TRUE(Player().Click(*display->GetButton(0)));
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_ARTIFACTS));

  // The success page shows the artefact's button and count; the button shows the artefact.
  Player().Press(g_DefaultHotkeys[10]);
  program.Frames(3);
  auto* logbook = dynamic_cast<CTabScreen*>(GameMenu().Slot(MENU_WND_LOGBOOK).window);
  ASSERT_NE(logbook, nullptr);
  ASSERT_TRUE(Player().Click(*logbook->GetTabButton(CErfolgsPage::kTabKey)));
  program.Frames(3);
  ASSERT_EQ(logbook->GetActiveTab(), CErfolgsPage::kTabKey);
  for (const char* shown : {"LOE_Btn_Artefakte", "LOE_Icn_01", "LOE_TxtCap_05"})
    EXPECT_NE(Player().Find(shown), nullptr) << shown;
  ASSERT_TRUE(Player().Click("LOE_Btn_Artefakte"));
  program.Frames(3);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_ARTIFACTS));
  display = dynamic_cast<CArtifactDisplay*>(GameMenu().Slot(MENU_WND_ARTIFACTS).window);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->GetCurrent(), artifact);
}

TEST_F(TreasureAtSeaProgram, ABottleFoundByAConvoyOfNineSaysTheTenthShipJoined) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  CSeekarteStadt* home = nullptr;
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(PickStartConvoy(home, convoy));
  CKonvoi& nine = *convoy.Get();
  // A fleet of nine in the home town, and the bottle the governor's wife lays at the selected
  // treasure place when the player holds every artefact.
  while (nine.GetShipCount() < 9)
    ASSERT_TRUE(nine.TakeShip(CreateSchiff(nine.GetTownHandle(), GetPlayerHandle(), TYP_PINASSE)));
  CSeaMarker* bottle = CSeaMarker::Create(CSeaMarker::kBottle, 255, 0xFFFFFFFF);
  ASSERT_NE(bottle, nullptr);
  const CSeaMarkerHandle bottleHandle = bottle->GetHandle();
  ASSERT_TRUE(GetNavData()->IsSea(bottle->GetPos()));
  program.Frames(2);

  // A click on the bottle on the chart sends the fleet onto it.
  ASSERT_NO_FATAL_FAILURE(ClickMarkerOnChart(*bottle));
  const std::u16string header = NPlexa::g_pStringMgr->GetText("ID_SEAMAP_POPUP_BONUSSHIP_HDR");
  const auto notice = [&]() -> CGenericDialog* {
    for (const auto& open : GameMenu().MessageBoxes())
      if (open.box->Caption() && open.box->Caption()->Text() == header) return open.box;
    return nullptr;
  };
  ASSERT_TRUE(SailUntil([&] { return notice() != nullptr; }, 3000))
      << "the fleet at " << nine.GetPos().x << "," << nine.GetPos().y;
  EXPECT_EQ(nine.GetShipCount(), 10);
  EXPECT_EQ(nine.GetShip(9)->GetType(), CSeaMarker::kBonusShipType);
  EXPECT_EQ(bottleHandle.Get(), nullptr);
  EXPECT_EQ(notice()->TextBox()->Text(), NPlexa::g_pStringMgr->GetText("ID_SEAMAP_POPUP_BONUSSHIP_TEXT") +
                                     NPlexa::g_pStringMgr->GetText("ID_SEAMAP_POPUP_BONUSSHIP_ADD_01"));
  program.Frames(2);
  program.Screenshot("bonus-ship.png");
}
