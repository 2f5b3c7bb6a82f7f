// The chart and the first day of a free game begun in the menu, played by hand: the chart moves
// under a held arrow key and under the mouse resting at the screen's edge; a right drag over the
// sea moves the chart and sends no convoy, while a right click there does; the course to a town
// ends at the town, one to the open sea in a buoy; and the first day brings the player no
// "mission accomplished" he did nothing for.

#include <gtest/gtest.h>

#include <cstdlib>

#include "Frontend2D/Drawables/Seekarte.h"
#include "Frontend2D/Drawables/SeekarteRoute.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Welt.h"
#include "support/PlayedGame.h"
#include "win/Keys.h"

namespace {

class ChartInputProgram : public play::CPlayedGameTest {
 protected:
  ChartInputProgram() : CPlayedGameTest("chart_input_program") {}

  CSeaChartScreen& Chart() const { return *GetGameScreen()->GetSeaChartPage(); }
  NPlexa::CPoint Centre() {
    const NPlexa::CRect display = Player().Display();
    return NPlexa::CPoint{(display.left + display.right) / 2, (display.top + display.bottom) / 2};
  }
  // A screen point of the chart near `near` whose chart points round it are all open sea.
  NPlexa::CPoint SeaNear(NPlexa::CPoint near) {
    const NPlexa::CPoint o = Chart().GetViewOrigin();
    const CNavData* nav = GetNavData();
    auto sea = [&](int px, int py) {
      for (int dy = -12; dy <= 12; dy += 4)
        for (int dx = -12; dx <= 12; dx += 4)
          if (!nav->IsSea(CMapPos(int16_t(o.x + px + dx), int16_t(o.y + py + dy - 26)))) return false;
      return Player().Reaches({px, py}) == static_cast<NPlexa::CDrawable*>(Chart().GetChart());
    };
    for (int r = 0; r < 300; r += 4)
      for (int dy = -r; dy <= r; dy += 4)
        for (int dx = -r; dx <= r; dx += 4)
          if ((std::abs(dx) == r || std::abs(dy) == r) && sea(near.x + dx, near.y + dy))
            return NPlexa::CPoint{near.x + dx, near.y + dy};
    ADD_FAILURE() << "no open sea on the chart near " << near.x << ", " << near.y;
    return near;
  }
};

TEST_F(ChartInputProgram, TheChartMovesUnderAHeldArrowAndAtTheScreensEdge) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  Player().MoveTo(Centre());
  program.Frames(1);
  // The start town lies in the east: the view begins at the chart's right edge.
  NPlexa::CPoint before = Chart().GetViewOrigin();
  Player().KeyDown(win::VK_LEFT);
  program.Frames(4);
  Player().KeyUp(win::VK_LEFT);
  EXPECT_LT(Chart().GetViewOrigin().x, before.x - 30) << "a held left arrow";
  EXPECT_EQ(Chart().GetViewOrigin().y, before.y);
  before = Chart().GetViewOrigin();
  Player().KeyDown(win::VK_UP);
  program.Frames(4);
  Player().KeyUp(win::VK_UP);
  EXPECT_LT(Chart().GetViewOrigin().y, before.y - 30) << "a held up arrow";
  before = Chart().GetViewOrigin();
  program.Frames(2);  // let go, it stays
  EXPECT_EQ(Chart().GetViewOrigin(), before);
  Player().MoveTo({Player().Display().left, Centre().y});
  program.Frames(4);
  EXPECT_LT(Chart().GetViewOrigin().x, before.x - 30) << "the mouse at the left edge";
  Player().MoveTo(Centre());
  before = Chart().GetViewOrigin();
  program.Frames(2);
  EXPECT_EQ(Chart().GetViewOrigin(), before);
}

TEST_F(ChartInputProgram, ARightDragOverTheSeaMovesTheChartAndSendsNoConvoy) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  CSeekarteStadt* marker = nullptr;
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(PickStartConvoy(marker, convoy));
  program.Frames(1);
  const NPlexa::CPoint from = SeaNear({Centre().x - 150, Centre().y});
  const NPlexa::CPoint before = Chart().GetViewOrigin();
  Player().Drag(from, {from.x + 120, from.y + 40}, play::CPlayHarness::RIGHT);
  EXPECT_NE(Chart().GetViewOrigin(), before) << "the drag moves the chart";
  program.Frames(20);
  EXPECT_EQ(convoy.Get()->GetState(), SHIPSTATE_TOWN) << "a drag is no order";
  // A right click on the sea sends the convoy there.
  Player().ClickAt(SeaNear({Centre().x - 150, Centre().y}), play::CPlayHarness::RIGHT);
  EXPECT_TRUE(program.Until([&] { return convoy.Get()->GetState() != SHIPSTATE_TOWN; }, 40)) << "a click is";
}

// The start convoy sent by a right click to another town on the screen: its course is dotted to
// the town and ends there; sent out to the open sea, it ends in a buoy.
TEST_F(ChartInputProgram, ACourseToATownEndsAtTheTownAndOneToTheSeaInABuoy) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  CSeekarteStadt* home = nullptr;
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(PickStartConvoy(home, convoy));
  program.Frames(1);
  // Another town whose picture lies on the screen.
  const NPlexa::CRect display = Player().Display();
  CSeekarteStadt* target = nullptr;
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle town) {
    CSeekarteStadt* marker = Chart().FindTownMarker(town);
    if (target || !marker || marker == home || !marker->IsVisible()) return;
    const NPlexa::CPoint p = play::PicturePoint(*marker);
    if (p.x > display.left + 40 && p.x < display.right - 40 && p.y > display.top + 40 && p.y < display.bottom - 200 &&
        Player().Reaches(p) == marker)
      target = marker;
  });
  ASSERT_NE(target, nullptr);
  const CStadtHandle town = target->m_town;
  Player().ClickAt(play::PicturePoint(*target), play::CPlayHarness::RIGHT);
  ASSERT_TRUE(program.Until([&] { return convoy.Get()->GetState() == SHIPSTATE_ONSEA; }, 40));
  ASSERT_EQ(convoy.Get()->GetDestTown(), town);
  program.Frames(2);
  const auto* route = static_cast<const CSeekarteRoute*>(Chart().RouteLayer.Find(int32_t(convoy.GetValue())));
  ASSERT_NE(route, nullptr);
  ASSERT_TRUE(route->IsVisible());
  ASSERT_FALSE(route->MarkerPoints().empty());
  EXPECT_FALSE(route->m_bEndBuoy) << "the course to a town ends in a buoy";
  // Its last dot lies at the town's harbour on the chart.
  const NPlexa::CPoint end = route->AbsPos() + route->MarkerPoints().back();
  const CMapPos at = town.Get()->GetPos();
  const NPlexa::CPoint origin = Chart().GetViewOrigin();
  const NPlexa::CPoint chart = Chart().GetChart()->AbsPos();
  EXPECT_NEAR(end.x, chart.x + at.x - origin.x, 30);
  EXPECT_NEAR(end.y, chart.y + at.y - origin.y, 30);
  program.Screenshot("route-to-town.png");

  // Sent out to the open sea instead: the course ends in a buoy.
  Player().ClickAt(SeaNear({Centre().x - 150, Centre().y}), play::CPlayHarness::RIGHT);
  ASSERT_TRUE(program.Until([&] { return convoy.Get()->GetDestTown() == CStadtHandle(); }, 40));
  program.Frames(2);
  route = static_cast<const CSeekarteRoute*>(Chart().RouteLayer.Find(int32_t(convoy.GetValue())));
  ASSERT_NE(route, nullptr);
  EXPECT_TRUE(route->m_bEndBuoy);
  program.Screenshot("route-to-sea.png");
}

TEST_F(ChartInputProgram, TheFirstDayBringsNoMissionAccomplished) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  const CPlayerData* data = GetPlayerHandle().Get()->GetPlayerData();
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->GetMissionsAccepted(), 2u);  // the prologue and the errand it gives
  // A day of play at the game's highest pace: the other traders' convoys come and go.
  const uint32_t start = GetWelt().GetGameTime();
  ASSERT_TRUE(program.UntilUndrawn([&] { return GetWelt().GetGameTime() >= start + 256; }, 100, 6400));
  EXPECT_EQ(data->GetMissionsCompleted(), 0u);
}

}  // namespace
