// A ship moved between the start convoy and the harbour in a game played by hand: a second ship
// of the player's lying in the start town is dragged into the convoy on the ship transfer page,
// the convoy is manned and armed, and the ship is dragged back into the harbour with its men
// and guns aboard; the convoy, which counts no more than its own ship holds, sails out by a
// right click on the chart and comes home by a right click on the town; the ship dragged into
// the convoy again brings the men and guns back: no sailor and no cannon is lost on the way.
// With CORVALA_SCREENSHOT_DIR set the transfer page with the manned ship in the harbour is
// written there as transfer-harbour.png.

#include <gtest/gtest.h>

#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Screens/Shipyard/SchiffsTransfer.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "support/ChartSea.h"
#include "support/MarkerPoints.h"
#include "support/PlayedGame.h"

namespace {
// What the player has of men and guns: in the convoy and on the ship lying in the harbour.
struct SCounts {
  int32_t sailors = 0, cannons = 0, cutlasses = 0;
  bool operator==(const SCounts&) const = default;
};
void PrintTo(const SCounts& c, std::ostream* os) {
  *os << c.sailors << " sailors, " << c.cannons << " cannons, " << c.cutlasses << " cutlasses";
}

class ShipInHarbourProgram : public play::CPlayedGameTest {
 protected:
  ShipInHarbourProgram() : CPlayedGameTest("ship_in_harbour_program") {}

  // The ship transfer page opened by a right click on the town's ground.
  CSchiffsTransfer* OpenTransfer() {
    for (NPlexa::CPoint p : {NPlexa::CPoint{512, 320}, NPlexa::CPoint{300, 300}, NPlexa::CPoint{760, 300}})
      if (Player().Reaches(p) == GetLightningView()) {
        Player().ClickAt(p, play::CPlayHarness::RIGHT);
        program.Frames(2);
        break;
      }
    EXPECT_TRUE(GameMenu().IsOpen(MENU_WND_TRANSFER));
    if (!GameMenu().IsOpen(MENU_WND_TRANSFER)) return nullptr;
    return dynamic_cast<CSchiffsTransfer*>(GameMenu().Slot(MENU_WND_TRANSFER).pages.front().get());
  }
  // The ship's card dragged from its panel onto the other panel's drop area.
  void DragShip(CSchiffsTransfer& page, CSchiffHandle ship, int to) {
    for (const auto& card : page.Cards(1 - to))
      if (card->ship == ship) {
        const NPlexa::CRect from = card->drawable->AbsRect(), area = page.DropArea(to)->AbsRect();
        Player().Drag({(from.left + from.right) / 2, (from.top + from.bottom) / 2},
                      {(area.left + area.right) / 2, (area.top + area.bottom) / 2}, play::CPlayHarness::LEFT);
        program.Frames(2);
        return;
      }
    ADD_FAILURE() << "no card of the ship on panel " << 1 - to;
  }
  // The convoy's men and guns and those of the ship when it lies in the harbour.
  static SCounts Count(CConvoyHandle convoy, CSchiffHandle ship) {
    SCounts c;
    if (const CKonvoi* k = convoy.Get()) {
      c.sailors += k->GetCrew();
      c.cannons += k->GetArmsAmount(NGoods::KANONEN);
      c.cutlasses += k->GetArmsAmount(NGoods::ENTERMESSER);
    }
    if (const CSchiff* s = ship.Get(); s && s->GetConvoy() == CConvoyHandle()) {
      c.sailors += s->GetSailors();
      c.cannons += s->GetCannons();
      c.cutlasses += s->GetCutlasses();
    }
    return c;
  }
  void EnterHomeTown(CSeekarteStadt& marker) {
    // A convoy come home leaves the chart: its marker over the town fades first.
    ASSERT_TRUE(program.Until([&] { return Player().Reaches(play::PicturePoint(marker)) == &marker; }, 50));
    Player().ClickAt(play::PicturePoint(marker));
    program.Frames(2);
    ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  }
};
}  // namespace

TEST_F(ShipInHarbourProgram, AShipLeftInPortKeepsItsMenAndGunsAndBringsThemBack) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  CSeekarteStadt* marker = nullptr;
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(PickStartConvoy(marker, convoy));
  CStadt& town = *GetPlayerHandle().Get()->GetHomeTown().Get();
  // A second ship of the player's lies in the town (bought at the shipyard).
  const CSchiffHandle second = CreateSchiff(town.GetHandle(), GetPlayerHandle(), TYP_FLEUTE);
  ASSERT_NE(second.Get(), nullptr);
  ASSERT_NO_FATAL_FAILURE(EnterHomeTown(*marker));

  // Into the convoy; the convoy manned and armed to the full.
  CSchiffsTransfer* page = OpenTransfer();
  ASSERT_NE(page, nullptr);
  ASSERT_NO_FATAL_FAILURE(DragShip(*page, second, 1));
  CKonvoi& fleet = *convoy.Get();
  ASSERT_EQ(fleet.GetShipCount(), 2);
  fleet.FullyEquip();
  const SCounts before = Count(convoy, second);
  ASSERT_GT(second.Get()->GetSailors(), 0);
  ASSERT_GT(second.Get()->GetCannons(), 0);
  ASSERT_GT(fleet.GetCrew(), fleet.GetShip(0)->GetCrew()) << "more men than the first ship holds";

  // Back into the harbour: the ship keeps its men and guns, the convoy counts only its own.
  ASSERT_NO_FATAL_FAILURE(DragShip(*page, second, 0));
  ASSERT_EQ(fleet.GetShipCount(), 1);
  EXPECT_EQ(Count(convoy, second), before);
  EXPECT_LE(fleet.GetCrew(), fleet.GetMaxCrew());
  EXPECT_LE(fleet.GetArmsAmount(NGoods::KANONEN), fleet.GetCannonCapacity());
  EXPECT_GT(second.Get()->GetSailors(), 0) << "the ship in the harbour is manned";
  program.Frames(2);
  for (const auto& card : page->Cards(0))
    if (card->ship == second) {
      EXPECT_GT(card->bars[1]->Step(), 0u) << "its card's cannons";
      EXPECT_GT(card->bars[2]->Step(), 0u) << "its card's sailors";
    }
  program.Screenshot("transfer-harbour.png");
  Player().Press(win::VK_ESCAPE);
  program.Frames(2);

  // The convoy sails out and comes home.
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  Player().ClickAt(play::OpenSeaOnChart(Player(), play::ChartPointOf(CMapPos(int16_t(town.GetPos().x - 60), town.GetPos().y))),
                   play::CPlayHarness::RIGHT);
  ASSERT_TRUE(program.UntilUndrawn([&] { return fleet.GetState() == SHIPSTATE_ONSEA; }, 20)) << "it sails";
  EXPECT_TRUE(GameMenu().MessageBoxes().empty()) << "no box says it cannot";
  ASSERT_TRUE(program.UntilUndrawn([&] { return !fleet.GetCourse() && !(fleet.GetPos() == town.GetPos()); }, 400, 1600))
      << "it reaches the point";
  EXPECT_EQ(Count(convoy, second), before) << "nobody left behind at sea";
  const std::optional<NPlexa::CPoint> home = play::ReachedPicturePoint(Player(), *marker);
  ASSERT_TRUE(home.has_value()) << "the town's picture is covered";
  Player().ClickAt(*home, play::CPlayHarness::RIGHT);
  ASSERT_TRUE(program.UntilUndrawn([&] { return fleet.GetState() == SHIPSTATE_TOWN; }, 400, 1600)) << "it comes home";

  // The ship taken into the convoy again brings its men and guns.
  ASSERT_NO_FATAL_FAILURE(EnterHomeTown(*marker));
  page = OpenTransfer();
  ASSERT_NE(page, nullptr);
  ASSERT_NO_FATAL_FAILURE(DragShip(*page, second, 1));
  ASSERT_EQ(fleet.GetShipCount(), 2);
  EXPECT_EQ(Count(convoy, second), before);
  EXPECT_EQ(fleet.GetCrew(), fleet.GetMaxCrew());
  EXPECT_EQ(fleet.GetArmsAmount(NGoods::KANONEN), fleet.GetCannonCapacity());
}
