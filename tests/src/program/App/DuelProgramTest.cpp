// A sword duel in a game played by hand: a free game started from the menu, a battle at the
// start town offers the player a duel through the battles' own duel starter (the played sea
// battles that board ships come later; the battle here only hears the result), and the game
// screen switches to the duel with both fighters' panels. The duel's help is answered by its
// button, the duel is fought with left clicks into the move grid and right clicks, and its
// outcome goes back to the battle once; the view returns to the town. The frame is saved for
// docs/screens/duel.png and its pixels checked.

#include <gtest/gtest.h>

#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Fencing/FencingPages.h"
#include "Frontend2D/Fencing/FencingScreen.h"
#include "Frontend2D/Fencing/FencingView.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Simulation/Battles/DuelBattle.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "plexa/TextBoxEx.h"
#include "support/PlayedGame.h"
#include "support/TownFight.h"

namespace {

class DuelProgram : public play::CPlayedGameTest {
 protected:
  DuelProgram() : CPlayedGameTest("duel_program") {}
};

}  // namespace

TEST_F(DuelProgram, ADuelOfferedByABattleIsFoughtWithTheMouseAndReportsBack) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  auto* fight = new CTownFight;
  fight->town = GetGameScreen()->GetCurrentTown();
  fight->convoy = *trader->GetConvoys().begin();
  const CBattleHandle parent = AddBattle(fight);
  ASSERT_EQ(GetGameInfo().m_uFencingHelpCount, 0);

  const CBattleHandle duel = StartDuel(parent);
  auto* element = static_cast<CDuelBattle*>(duel.Get());
  ASSERT_NE(element, nullptr);
  // A short duel: the guard has little health left.
  element->SetOpponentHealth(20);
  ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_DUEL; }, 20));
  CFencingScreen* page = GetFencingPage();
  ASSERT_NE(page, nullptr);
  CFencingView* view = page->View();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetDuelHandle(), duel);
  EXPECT_EQ(view->FigureFile(1).rfind("Stadtwache_", 0), 0u);
  EXPECT_EQ(view->BackdropName().rfind("fechtkampf/background_wall_", 0), 0u);
  // Both panels, the town's commandant without crew and cannons.
  // The first panel is the screen file itself, the second its copy under "FencerEnemy_".
  auto* enemyName = dynamic_cast<NPlexa::CTextBoxEx*>(Player().Find("FencerEnemy_FKI_Name"));
  auto* playerName = dynamic_cast<NPlexa::CTextBoxEx*>(Player().Find("FKI_Name"));
  ASSERT_NE(enemyName, nullptr);
  ASSERT_NE(playerName, nullptr);
  EXPECT_EQ(enemyName->Text(), u"Town commandant");
  EXPECT_EQ(playerName->Text().rfind(u"Captain ", 0), 0u);
  // A duel at a town shows no crew and cannons, on either side.
  EXPECT_EQ(Player().Find("FencerEnemy_FKI_Crew"), nullptr);
  EXPECT_NE(Player().Window().FindDrawable("FencerEnemy_FKI_Crew", 0), nullptr);
  EXPECT_EQ(Player().Find("FKI_Kanonen"), nullptr);

  // The game's first duel shows the help; the countdown waits for its button.
  ASSERT_TRUE(program.Until([&] { return !GameMenu().MessageBoxes().empty(); }, 20));
  EXPECT_GT(view->Logic().startPause, 5.0f);
  EXPECT_EQ(GetGameInfo().m_uFencingHelpCount, 1);
  ASSERT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
  program.Frames(1);
  EXPECT_LE(view->Logic().startPause, 4.9f);

  // The frame with the figures, their panels and the backdrop.
  program.Frames(3);
  const play::SPicture picture = program.Grab();
  ASSERT_GT(picture.width, 0);
  EXPECT_GT(picture.Varied(), 200);
  program.Screenshot("duel.png");

  // Left clicks into the grid's cells and right clicks against the guard's attacks, until the
  // duel is over; the mouse is held captured while the right button is down.
  const NPlexa::CRect display = Player().Display();
  const auto at = [&](int x, int y) {
    return NPlexa::CPoint{display.left + x * display.Width() / 1024, display.top + y * display.Height() / 768};
  };
  const NPlexa::CPoint cells[] = {at(300, 200), at(700, 380), at(900, 600), at(700, 200)};
  int clicks = 0;
  for (int round = 0; round < 400 && !view->IsFinished(); ++round) {
    const CDuelFighter& guard = view->Logic().fighters[1];
    if (guard.state == FIGHTER_ATTACK) {
      Player().ClickAt(at(500, 300), play::CPlayHarness::RIGHT);
    } else {
      Player().ClickAt(cells[clicks % 4]);
      ++clicks;
    }
    program.Frames(1);
  }
  EXPECT_GT(clicks, 1);
  ASSERT_TRUE(view->IsFinished());
  // The outcome went to the battle once, and the view back to the town.
  ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_TOWN; }, 20));
  program.Frames(3);
  ASSERT_EQ(fight->results.size(), 1u);
  EXPECT_EQ(fight->results[0], view->Logic().fighters[1].health == 0 ? 0 : 1);
  EXPECT_EQ(duel.Get(), nullptr);
}
