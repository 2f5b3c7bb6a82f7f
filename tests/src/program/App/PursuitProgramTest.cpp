// The player's attack on a convoy passing at sea, played by hand: the start convoy, manned and
// armed, sent out of its town by a right click on the chart, a rival trader's slower convoy passing it by, and a
// right click on the passing convoy's marker: the start convoy gives chase and the encounter
// dialog opens over the chart when it closes in. With CORVALA_SCREENSHOT_DIR set the dialog is
// written there as pursuit-encounter.png.

#include <gtest/gtest.h>

#include <optional>

#include "Frontend2D/Drawables/SeekarteSchiff.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Questions/BattleEncounterDialog.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "support/ChartSea.h"
#include "support/MarkerPoints.h"
#include "support/PlayedGame.h"

namespace {
class PursuitProgram : public play::CPlayedGameTest {
 protected:
  PursuitProgram() : CPlayedGameTest("pursuit_program") {}

  CSeaChartScreen& Chart() const { return *GetGameScreen()->GetSeaChartPage(); }
};
}  // namespace

TEST_F(PursuitProgram, ARightClickAttackOnAPassingConvoyEndsInTheEncounter) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  CSeekarteStadt* marker = nullptr;
  CConvoyHandle own;
  ASSERT_NO_FATAL_FAILURE(PickStartConvoy(marker, own));
  CKonvoi& mine = *own.Get();
  // Manned and armed as a player arms his sloop in the town, its one ship fighting.
  mine.FullyEquip();
  mine.GetShip(0)->SetBattleShip(true);
  const CStadt& home = *GetPlayerHandle().Get()->GetHomeTown().Get();

  // Out to sea by a right click beside the town; it stops there.
  Player().ClickAt(
      play::OpenSeaOnChart(Player(), play::ChartPointOf(CMapPos(int16_t(home.GetPos().x - 150), int16_t(home.GetPos().y - 150)))),
      play::CPlayHarness::RIGHT);
  ASSERT_TRUE(program.UntilUndrawn([&] { return mine.GetState() == SHIPSTATE_ONSEA; }, 20)) << "it sails";
  ASSERT_TRUE(program.UntilUndrawn([&] { return !mine.GetCourse(); }, 300, 1600)) << "it arrives";
  const CMapPos here = mine.GetPos();

  // A rival trader's fleute, slower than the start sloop, sails past 40 units off.
  CHaendlerHandle rival;
  GetWelt().Traders().WalkTakingNextAfter([&](CHaendlerHandle h) {
    if (h != GetPlayerHandle() && rival == CHaendlerHandle()) rival = h;
  });
  // Along x or along y, on either side and either way.
  std::optional<std::pair<CMapPos, CMapPos>> lane;
  for (int across : {0, 1})
    for (int side : {-1, 1})
      for (int flip : {-1, 1}) {
        const auto at = [&](int along, int off) {
          return across ? CMapPos(int16_t(here.x + off), int16_t(here.y + along))
                        : CMapPos(int16_t(here.x + along), int16_t(here.y + off));
        };
        const CMapPos from = at(-80 * flip, 40 * side), to = at(120 * flip, 40 * side);
        if (!lane && play::IsOpenSea(from) && play::IsOpenSea(to) && play::IsOpenSea(at(20 * flip, 40 * side))) lane = {from, to};
      }
  ASSERT_TRUE(lane.has_value()) << "no open sea beside " << here.x << "," << here.y;
  const CConvoyHandle passing = CConvoyCreate::NewKonvoiAtSea(lane->first, CreateSchiff(CStadtHandle(), rival, TYP_FLEUTE),
                                                              CONVOY_AI_TRADER, home.GetNation());
  CKonvoi* target = passing.Get();
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(target->SailTo(lane->second));
  ASSERT_LT(target->GetSpeed(), mine.GetSpeed());

  // Seen on the chart, and attacked by a right click on its marker.
  std::optional<NPlexa::CPoint> onMarker;
  ASSERT_TRUE(program.Until([&] {
    const CSeekarteSchiff* shown = Chart().FindShipMarker(passing);
    if (!shown || !shown->IsVisible() || target->GetSeen() == 0) return false;
    onMarker = Player().ClickPoint(*shown);
    return onMarker.has_value();
  }, 60));
  Player().ClickAt(*onMarker, play::CPlayHarness::RIGHT);
  program.Frames(1);
  ASSERT_EQ(mine.GetAttackTarget(), passing) << "the order is taken";

  // The chase ends in the encounter, not out of sight.
  ASSERT_TRUE(program.UntilUndrawn(
      [&] { return GameMenu().GetEncounterDialog() != nullptr || !(mine.GetAttackTarget() == passing); }, 400, 6400))
      << "the target at " << target->GetPos().x << "," << target->GetPos().y << ", the chaser at " << mine.GetPos().x << ","
      << mine.GetPos().y;
  ASSERT_NE(GameMenu().GetEncounterDialog(), nullptr) << "the chase was given up";
  program.Frames(2);
  program.Screenshot("pursuit-encounter.png");
  const play::SPicture shot = program.Grab();
  const NPlexa::CRect dialog = GameMenu().GetEncounterDialog()->GetScreen()->AbsRect();
  EXPECT_GT(shot.Differing(dialog, shot.At(dialog.left + 6, dialog.top + 6), 40, 4), 100) << "the dialog's texts and ships";
  EXPECT_NE(BoxButton("IDCV_SBD_KAEMPFEN"), nullptr) << "the fight offered";
}
