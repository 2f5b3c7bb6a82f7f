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
#include "Frontend2D/Fencing/FencingPages.h"
#include "Frontend2D/Fencing/FencingScreen.h"
#include "Frontend2D/Fencing/FencingView.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/Battles/DuelBattle.h"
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
  // The duel on screen: the guard weakened for a short fight, then left clicks into the grid and
  // right clicks against his attacks until it is over.
  void FightDuel() {
    CFencingScreen* page = GetFencingPage();
    ASSERT_NE(page, nullptr);
    CFencingView* view = page->View();
    ASSERT_NE(view, nullptr);
    if (auto* duel = static_cast<CDuelBattle*>(view->GetDuelHandle().Get())) duel->SetOpponentHealth(20);
    const NPlexa::CRect display = Player().Display();
    const auto at = [&](int x, int y) {
      return NPlexa::CPoint{display.left + x * display.Width() / 1024, display.top + y * display.Height() / 768};
    };
    const NPlexa::CPoint cells[] = {at(300, 200), at(700, 380), at(900, 600), at(700, 200)};
    int clicks = 0;
    for (int round = 0; round < 400 && !view->IsFinished(); ++round) {
      if (view->Logic().fighters[1].state == FIGHTER_ATTACK) {
        Player().ClickAt(at(500, 300), play::CPlayHarness::RIGHT);
      } else {
        Player().ClickAt(cells[clicks++ % 4]);
      }
      program.Frames(1);
    }
    ASSERT_TRUE(view->IsFinished());
    ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() != CGameScreen::VIEW_DUEL; }, 20));
  }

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
  // A duel the battle offers at its end is fought with the mouse.
  const auto duelling = [] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_DUEL; };
  while (GetLandBattle(battle) && boxes < 8) {
    if (!program.Until([&] { return !GameMenu().MessageBoxes().empty() || transfer() || duelling() || !GetLandBattle(battle); }, 100))
      break;
    if (transfer()) {
      ASSERT_TRUE(Player().Click(*GameMenu().GetInterfaceBar()->GetTabWindow()->CloseButton()));
      program.Frames(1);
      continue;
    }
    if (!GameMenu().MessageBoxes().empty()) {
      ASSERT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
      ++boxes;
      program.Frames(1);
      continue;
    }
    if (!duelling()) break;
    ASSERT_NO_FATAL_FAILURE(FightDuel());
  }
  EXPECT_GE(boxes, 2);  // the troops and the raid
  EXPECT_EQ(GetLandBattle(battle), nullptr);
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  EXPECT_FALSE(GetLightningView()->IsLandBattle());
  EXPECT_FALSE(home.Get()->HasState(NTownState::kLandBattle));
  EXPECT_EQ(convoy->GetCrew(), crew);  // nobody fell
  EXPECT_NE(convoy->GetState(), SHIPSTATE_BATTLE);
}
