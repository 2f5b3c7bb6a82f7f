// A sword duel in a game played by hand: a free game started from the menu, a battle at the
// start town offers the player a duel through the battles' own duel starter (the played sea
// battles that board ships come later; the battle here only hears the result), and the game
// screen switches to the duel with both fighters' panels. The duel's help is answered by its
// button, the duel is fought with left clicks into the move grid and right clicks, and its
// outcome goes back to the battle once; the view returns to the town. The frame is saved for
// docs/screens/duel.png and its pixels checked. In a second duel the player attacks until he
// has no strength left: his panel's exhaustion symbol pulses red over the following frames and
// the panel keeps its colours (docs/screens/duel-exhausted.png).

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>

#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Fencing/FencingInterface.h"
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

  // A battle at the start town offers the player a duel through the battles' own duel starter
  // (`prepare` sees the duel before the view takes it up); the duel's view shown. The battle,
  // to hear the result.
  CTownFight* OfferTownDuel(CBattleHandle& duel, const std::function<void(CDuelBattle&)>& prepare = {}) {
    CHaendler* trader = GetPlayerHandle().Get();
    EXPECT_NE(trader, nullptr);
    if (!trader) return nullptr;
    auto* fight = new CTownFight;
    fight->town = GetGameScreen()->GetCurrentTown();
    fight->convoy = *trader->GetConvoys().begin();
    duel = StartDuel(AddBattle(fight));
    auto* element = static_cast<CDuelBattle*>(duel.Get());
    EXPECT_NE(element, nullptr);
    if (!element) return nullptr;
    if (prepare) prepare(*element);
    EXPECT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_DUEL; }, 20));
    return fight;
  }
  // Screen points of the display given in 1024 x 768.
  NPlexa::CPoint At(int x, int y) {
    const NPlexa::CRect display = Player().Display();
    return NPlexa::CPoint{display.left + x * display.Width() / 1024, display.top + y * display.Height() / 768};
  }
  // How red the rectangle looks: red above green, summed over its pixels.
  static int Redness(const play::SPicture& picture, const NPlexa::CRect& r) {
    int red = 0;
    picture.ForSamples(r, 1, [&](uint32_t c) { red += std::max(0, int(c >> 16 & 0xFF) - int(c >> 8 & 0xFF)); });
    return red;
  }
};

}  // namespace

TEST_F(DuelProgram, ADuelOfferedByABattleIsFoughtWithTheMouseAndReportsBack) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  ASSERT_EQ(GetGameInfo().m_uFencingHelpCount, 0);

  // A short duel: the guard has little health left.
  CBattleHandle duel;
  CTownFight* fight = OfferTownDuel(duel, [](CDuelBattle& element) { element.SetOpponentHealth(20); });
  ASSERT_NE(fight, nullptr);
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_DUEL);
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
  const NPlexa::CPoint cells[] = {At(300, 200), At(700, 380), At(900, 600), At(700, 200)};
  int clicks = 0;
  for (int round = 0; round < 400 && !view->IsFinished(); ++round) {
    const CDuelFighter& guard = view->Logic().fighters[1];
    if (guard.state == FIGHTER_ATTACK) {
      Player().ClickAt(At(500, 300), play::CPlayHarness::RIGHT);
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

TEST_F(DuelProgram, AnExhaustedFightersSymbolPulsesRed) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CBattleHandle duel;
  ASSERT_NE(OfferTownDuel(duel), nullptr);
  auto* element = static_cast<CDuelBattle*>(duel.Get());
  ASSERT_NE(element, nullptr);
  CFencingView* view = GetFencingPage()->View();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(program.Until([&] { return !GameMenu().MessageBoxes().empty(); }, 20));
  ASSERT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
  ASSERT_TRUE(program.Until([&] { return view->Logic().startPause <= 0.0f; }, 100));
  const NPlexa::CDrawable* symbol = Player().Find("FKI_Symbol_A");
  ASSERT_NE(symbol, nullptr);
  program.Frames(1, 50);
  const int rested = Redness(program.Grab(), symbol->AbsRect());

  // Attack after attack into the grid, until the player has no strength left for the next.
  const NPlexa::CPoint cells[] = {At(300, 200), At(700, 380), At(900, 600), At(700, 200)};
  for (int i = 0; i < 400 && !element->GetExhausted(0) && !view->IsFinished(); ++i) {
    Player().ClickAt(cells[i % 4]);
    program.Frames(1, 50);
  }
  ASSERT_TRUE(element->GetExhausted(0));
  ASSERT_FALSE(view->IsFinished());

  // The symbol is drawn red at strengths that come and go, frame after frame, while the
  // fighter stays exhausted; the panel keeps its colours meanwhile (the sparks of the last
  // hits do not wash out its health bar).
  const NPlexa::CDrawable* health = Player().Find("FKI_Progress_Health");
  ASSERT_NE(health, nullptr);
  int weakest = INT32_MAX, strongest = 0;
  for (int frame = 0; frame < 8 && element->GetExhausted(0); ++frame) {
    program.Frames(1, 40);
    const play::SPicture picture = program.Grab();
    const int red = Redness(picture, symbol->AbsRect());
    weakest = std::min(weakest, red);
    strongest = std::max(strongest, red);
    if (red == strongest) program.Screenshot("duel-exhausted.png");
    EXPECT_GT(picture.Matching(health->AbsRect(), CFencingInterface::kHealthColour & 0xFFFFFF, 40), 200) << frame;
  }
  EXPECT_GT(strongest, rested + symbol->Width() * symbol->Height() * 40) << "drawn red";
  EXPECT_GT(strongest - weakest, symbol->Width() * symbol->Height() * 40) << "at strengths that change";
}
