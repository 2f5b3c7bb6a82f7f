// An ocean battle in a game played by hand: a free game started from the menu, a pirate beside
// the player's start convoy attacks it; the box offers to fight, and the player fights. The
// game screen enters the sea-battle view with that battle, the player lets the battle run with
// the fast-forward key and answers what the battle asks by the boxes' and dialogs' buttons;
// at its end the chart is back with the player's convoy selected, out of the battle, the
// clock running and saving allowed.

#include <gtest/gtest.h>

#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Simulation/Battles/ChooseBattle.h"
#include "Simulation/Battles/OceanBattle.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/StringManager.h"
#include "support/PlayedGame.h"
#include "win/Keys.h"

namespace {

class OceanBattleProgram : public play::CPlayedGameTest {
 protected:
  OceanBattleProgram() : CPlayedGameTest("ocean_battle_program") {}
};

}  // namespace

TEST_F(OceanBattleProgram, APirateAttacksThePlayerFightsAndTheChartComesBackWithHisConvoy) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CConvoyHandle own, pirate;
  ASSERT_NO_FATAL_FAILURE(FightAPirate(own, pirate));
  const CBattleHandle battle = GetGameScreen()->GetCurrentBattle();
  const auto* ocean = dynamic_cast<const COceanBattle*>(battle.Get());
  ASSERT_NE(ocean, nullptr);
  EXPECT_EQ(ocean->GetConvoy(1), own);
  EXPECT_FALSE(GetSynchronisation().IsRunning());

  // The player lets it run and answers it to its end.
  Player().Press(0x20);
  const int answered = AnswerBattleToItsEnd(battle);
  ASSERT_TRUE(program.Until([&] { return !battle.Get(); }, 100));
  EXPECT_GE(answered, 1);  // won: the spoils; lost: the losses
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_CHART);
  if (const CKonvoi* convoy = own.Get()) {
    EXPECT_NE(convoy->GetState(), SHIPSTATE_BATTLE);
    EXPECT_EQ(convoy->GetBattle().GetIndex(), NHandle::kNoIndex);
    EXPECT_EQ(GetGameScreen()->GetSelectionManager()->GetFirstConvoy(), own);
  }
  program.Frames(2);
  EXPECT_TRUE(GetSynchronisation().IsRunning());
  EXPECT_TRUE(GetWelt().CanSaveGame());
  program.Screenshot("ocean_battle_over");
}
