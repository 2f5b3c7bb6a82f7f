// A land battle in a game played by hand: a free game started from the menu opens in its start
// town, the player's start convoy waits outside it with an armed crew, and a land battle
// against the town begins. The battle takes the game screen into its land-battle view; the
// player answers the battle's boxes by their buttons (the troop question's box sends every man
// with a sabre) and, the town having no soldiers, it falls at once and is raided; the town's
// goods after the raid are left by the transfer's close button; the view goes back to the town.

#include <gtest/gtest.h>

#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/Battles/LandBattle.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "support/PlayedGame.h"

namespace {

class LandBattleProgram : public play::CPlayedGameTest {
 protected:
  LandBattleProgram() : CPlayedGameTest("land_battle_program") {}
};

}  // namespace

TEST_F(LandBattleProgram, ALandBattleAtTheShownTownTakesTheViewAndGivesItBack) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  const CStadtHandle home = GetGameScreen()->GetCurrentTown();
  CKonvoi* convoy = nullptr;
  for (CConvoyHandle handle : trader->GetConvoys())
    if (CKonvoi* c = handle.Get(); c && c->GetTownHandle() == home) convoy = c;
  ASSERT_NE(convoy, nullptr);
  convoy->SendOutsideTown();
  convoy->AddSailors(40);
  convoy->AddArms(0, 30);
  home.Get()->SetSoldiers(0);
  const int32_t crew = convoy->GetCrew();

  const CBattleHandle battle = NewLandBattle(convoy->GetHandle());
  ASSERT_NE(battle, CBattleHandle());
  ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_LAND_BATTLE; }, 20));
  EXPECT_EQ(GetGameScreen()->GetCurrentTown(), home);
  EXPECT_TRUE(GetLightningView()->IsLandBattle());

  // Every box the battle raises is answered by its first button, and the transfer of the town's
  // goods closed by its button, until the battle is over.
  int boxes = 0;
  const auto transfer = [this] { return GameMenu().IsOpen(MENU_WND_TRANSFER); };
  while (GetLandBattle(battle) && boxes < 8) {
    if (!program.Until([&] { return !GameMenu().MessageBoxes().empty() || transfer() || !GetLandBattle(battle); }, 100))
      break;
    if (transfer()) {
      ASSERT_TRUE(Player().Click(*GameMenu().GetInterfaceBar()->GetTabWindow()->CloseButton()));
      program.Frames(1);
      continue;
    }
    if (GameMenu().MessageBoxes().empty()) break;
    ASSERT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
    ++boxes;
    program.Frames(1);
  }
  EXPECT_GE(boxes, 2);  // the troops and the raid
  EXPECT_EQ(GetLandBattle(battle), nullptr);
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  EXPECT_FALSE(GetLightningView()->IsLandBattle());
  EXPECT_FALSE(home.Get()->HasState(NTownState::kLandBattle));
  EXPECT_EQ(convoy->GetCrew(), crew);  // nobody fell
  EXPECT_NE(convoy->GetState(), SHIPSTATE_BATTLE);
}
