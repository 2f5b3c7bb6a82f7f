// The chart and the first day of a free game begun in the menu, played by hand: the chart moves
// under a held arrow key and under the mouse resting at the screen's edge; a right drag over the
// sea moves the chart and sends no convoy, while a right click there does; and the first day
// brings the player no "mission accomplished" he did nothing for.

#include <gtest/gtest.h>

#include <cstdlib>

#include "Frontend2D/Drawables/Seekarte.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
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
