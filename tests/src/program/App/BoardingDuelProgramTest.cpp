// Boarding duels in games played by hand: a free game started from the menu, a raider beside
// the player's start convoy attacks it and the player takes the fight. Once the sea battle runs,
// the player lays his commanded ship alongside the raider's duel ship with the bar's boarding
// button and the right button; the pair boards in the duel's state, the battle's next step opens
// the duel in view mode 6 with both fighters' panels, the duel is fought with the mouse, and the
// sea battle comes back in view mode 3 with the boarding decided by the duel.

#include <gtest/gtest.h>

#include <cmath>

#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Fencing/FencingInterface.h"
#include "Frontend2D/Ingame/ControlInterface.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/InterfaceSchiffe.h"
#include "Frontend2D/SeaBattle/SeaBattlePages.h"
#include "Frontend2D/SeaBattle/SeaBattleScreen.h"
#include "Frontend2D/SeaBattle/SeaBattleView.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaShipState.h"
#include "Simulation/Battles/OceanBattle.h"
#include "Simulation/Captain.h"
#include "Simulation/Names.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/TextBoxEx.h"
#include "support/PlayedGame.h"

namespace {

class BoardingDuelProgram : public play::CPlayedGameTest {
 protected:
  BoardingDuelProgram() : CPlayedGameTest("boarding_duel_program") {}

  // A French navy convoy gone buccaneer, with its captain under a buccaneer's name.
  static void MakeBuccaneer(CKonvoi& convoy) {
    if (!convoy.GetCaptainHandle().Get()) CreateConvoyCaptain(convoy.GetHandle());
    convoy.SetType(CONVOY_BUCCANEER, 1);
    if (CCaptain* captain = convoy.GetCaptainHandle().Get()) captain->TakeBuccaneerName(1);
  }
  // The player lays his commanded ship alongside the target by hand: the bar's boarding button
  // stops its loading, and every few moments a click on its panel in the ship list brings the
  // view to it and the right button sets the course towards the target. Until the duel's view
  // is shown, with the fast-forward key held.
  void BoardByHand(CSeaBattle& sea, const CShipLocal& target) {
    auto* control = dynamic_cast<CControlInterface*>(GameMenu().GetInterfaceBar()->GetControlInterface());
    ASSERT_NE(control, nullptr);
    CShipLocal* mine = sea.GetPlayerShip();
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(Player().Click("ISHS_Enter"));
    ASSERT_EQ(mine->GetCannonDeck().ammo, NAmmunition::kNone);
    const ShipInfoSlot& panel = control->GetShipList()->GetSlot(0);
    ASSERT_EQ(panel.ship, mine->GetShipHandle());
    CSeaBattleView& view = *GetSeaBattlePage()->View();
    Player().KeyDown(0x20);
    for (int frame = 0; frame < 3000 && GetGameScreen()->GetViewMode() == CGameScreen::VIEW_SEA_BATTLE; ++frame) {
      if (frame % 4 == 0 && mine->GetState() == SEASHIP_PLAYER) {
        Player().ClickAt(panel.panel->AbsPos() + NPlexa::CPoint{10, 10});
        const NPlexa::CPoint from = view.ScreenPosOfShip(*mine);
        const float heading = std::atan2(target.GetX() - mine->GetX(), target.GetY() - mine->GetY());
        Player().ClickAt({from.x + int(120 * std::sin(heading)), from.y - int(120 * 21 / 34.0f * std::cos(heading))},
                         play::CPlayHarness::RIGHT);
      }
      program.Frames(1);
    }
    Player().KeyUp(0x20);
  }
  // Pixels of a panel's health bar in its red.
  static int RedPixels(const play::SPicture& picture, const NPlexa::CObject* bar) {
    const auto* drawable = dynamic_cast<const NPlexa::CDrawable*>(bar);
    if (!drawable) return -1;
    return picture.Matching(drawable->AbsRect(), CFencingInterface::kHealthColour & 0xFFFFFF, 40);
  }
};

}  // namespace

TEST_F(BoardingDuelProgram, ABuccaneersBoardingIsFoughtAsADuelAndTheSeaBattleResumesWithItsResult) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CConvoyHandle own, buccaneer;
  ASSERT_NO_FATAL_FAILURE(FightAPirate(own, buccaneer, CONVOY_MILITARY, 1, MakeBuccaneer));
  ASSERT_EQ(buccaneer.Get()->GetType(), CONVOY_BUCCANEER);
  const CBattleHandle battle = GetGameScreen()->GetCurrentBattle();
  auto* ocean = dynamic_cast<COceanBattle*>(battle.Get());
  ASSERT_NE(ocean, nullptr);
  CSeaBattle* sea = GetSeaBattleOfBattle(battle);
  ASSERT_NE(sea, nullptr);
  // A buccaneer's battle ship is the battle's duel ship.
  ASSERT_NE(ocean->GetDuelShip().Get(), nullptr);

  // The fast-forward key starts the battle.
  program.Frames(1);
  Player().Press(0x20);
  ASSERT_TRUE(program.Until([&] { return ocean->GetState() == COceanBattle::kFighting; }, 200));
  CShipLocal* mine = sea->GetPlayerShip();
  ASSERT_NE(mine, nullptr);
  CShipLocal* duelShip = nullptr;
  for (uint8_t i = 0; i < CSeaBattle::kSlots && sea->GetShip(i); ++i)
    if (sea->GetShip(i)->GetShipHandle() == ocean->GetDuelShip()) duelShip = sea->GetShip(i);
  ASSERT_NE(duelShip, nullptr);

  // Laid alongside, the pair boards and the battle's next step opens the duel: view mode 6 and
  // both panels.
  ASSERT_NO_FATAL_FAILURE(BoardByHand(*sea, *duelShip));
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_DUEL);
  EXPECT_EQ(duelShip->GetState(), SEASHIP_BOARDING_ALT);
  ASSERT_GT(mine->GetCrew(), 0);
  ASSERT_GT(duelShip->GetCrew(), 0);
  CFencingView* view = GetFencingPage() ? GetFencingPage()->View() : nullptr;
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetDuelHandle().Get(), nullptr);
  EXPECT_EQ(view->FigureFile(1), "Freibeuter_FR.xml");
  EXPECT_EQ(view->BackdropName().rfind("fechtkampf/background_ship_", 0), 0u);
  auto* enemyName = dynamic_cast<NPlexa::CTextBoxEx*>(Player().Find("FencerEnemy_FKI_Name"));
  ASSERT_NE(enemyName, nullptr);
  // The buccaneer goes by his buccaneer name, from the names' list 3.
  const CCaptain* captain = buccaneer.Get()->GetCaptainHandle().Get();
  ASSERT_NE(captain, nullptr);
  EXPECT_EQ(enemyName->Text(), GetNames().GetText(CNames::kOfficerName, captain->GetLastName()));
  EXPECT_FALSE(enemyName->Text().empty());
  // At sea both panels show their ship's crew.
  EXPECT_NE(Player().Find("FencerEnemy_FKI_Crew"), nullptr);
  EXPECT_NE(Player().Find("FKI_Crew"), nullptr);
  program.Frames(3);
  const play::SPicture picture = program.Grab();
  ASSERT_GT(picture.width, 0);
  EXPECT_GT(RedPixels(picture, Player().Find("FKI_Progress_Health")), 200);
  EXPECT_GT(RedPixels(picture, Player().Find("FencerEnemy_FKI_Progress_Health")), 200);
  EXPECT_GT(picture.Varied(), 200);

  // The duel fought with the mouse.
  ASSERT_NO_FATAL_FAILURE(FightDuel());
  const bool playerWon = view->Logic().fighters[1].health == 0;

  // The sea battle again, on its own page, with the boarding decided: the loser's crew is gone.
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_SEA_BATTLE);
  EXPECT_EQ(GetGameScreen()->GetCurrentBattle(), battle);
  CSeaBattleScreen* page = GetSeaBattlePage();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsShown());
  EXPECT_EQ(page->GetBattle(), battle);
  EXPECT_TRUE(ocean->DuelFought());
  const CShipLocal* loser = playerWon ? duelShip : mine;
  const CShipLocal* winner = playerWon ? mine : duelShip;
  EXPECT_EQ(loser->GetCrew(), 0);
  EXPECT_GT(winner->GetCrew(), 0);
  if (playerWon) {
    EXPECT_EQ(buccaneer.Get()->GetType(), CONVOY_MILITARY);
  }
  // The sea over the game area again (above the box the duel's end brings).
  program.Frames(1);
  const play::SPicture after = program.Grab();
  const NPlexa::CRect area = CSeaBattleScreen::GameArea();
  int water = 0, samples = 0;
  after.ForSamples({area.top + 40, area.left, area.top + 160, area.right}, 16, [&](uint32_t c) {
    water += (c & 0xFF) > ((c >> 16) & 0xFF) + 30;
    ++samples;
  });
  EXPECT_GT(water, samples / 2);
  program.Screenshot("boarding_duel_after.png");
  // The box that tells the duel's end holds the game; answered, the battle goes on.
  ASSERT_NO_FATAL_FAILURE(AnswerBox());
  const uint32_t ticks = sea->GetBattleTicks();
  ASSERT_TRUE(program.Until([&] { return sea->GetBattleTicks() > ticks + 5 || !battle.Get(); }, 400));
}

TEST_F(BoardingDuelProgram, APirateBoardedByHandIsFoughtAsADuelAndTheBattleTakesItsResult) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  // A pirate whose captain fences: his battle ship is the battle's duel ship.
  CConvoyHandle own, pirate;
  ASSERT_NO_FATAL_FAILURE(FightAPirate(own, pirate, CONVOY_PIRATE, 4, [](CKonvoi& convoy) {
    convoy.SetConvoyFlags(convoy.GetConvoyFlags() | CONVOY_FLAG_FENCING);
  }));
  const CBattleHandle battle = GetGameScreen()->GetCurrentBattle();
  auto* ocean = dynamic_cast<COceanBattle*>(battle.Get());
  ASSERT_NE(ocean, nullptr);
  CSeaBattle* sea = GetSeaBattleOfBattle(battle);
  ASSERT_NE(sea, nullptr);
  program.Frames(1);
  Player().Press(0x20);
  ASSERT_TRUE(program.Until([&] { return ocean->GetState() == COceanBattle::kFighting; }, 200));
  CShipLocal* mine = sea->GetPlayerShip();
  CShipLocal* theirs = nullptr;
  for (uint8_t i = 0; i < CSeaBattle::kSlots && sea->GetShip(i); ++i)
    if (!sea->GetShip(i)->IsPlayers()) theirs = sea->GetShip(i);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  ASSERT_TRUE(theirs->GetTacticFlags() & CShipBase::kDuelShip);

  // Laid alongside, the pair boards in the duel's state and the duel opens.
  ASSERT_NO_FATAL_FAILURE(BoardByHand(*sea, *theirs));
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_DUEL);
  EXPECT_EQ(mine->GetState(), SEASHIP_BOARDING_ALT);
  EXPECT_EQ(theirs->GetState(), SEASHIP_BOARDING_ALT);
  CFencingView* view = GetFencingPage() ? GetFencingPage()->View() : nullptr;
  ASSERT_NE(view, nullptr);
  const auto* duel = dynamic_cast<const CDuelBattle*>(view->GetDuelHandle().Get());
  ASSERT_NE(duel, nullptr);
  EXPECT_EQ(duel->GetPlayerShip(), mine->GetShipHandle());
  EXPECT_EQ(duel->GetOpponentShip(), theirs->GetShipHandle());
  EXPECT_EQ(view->FigureFile(1).rfind("Pirat_0", 0), 0u);

  // Fought with the mouse; the sea battle again, the loser's crew gone with the duel.
  ASSERT_NO_FATAL_FAILURE(FightDuel());
  const bool playerWon = view->Logic().fighters[1].health == 0;
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_SEA_BATTLE);
  EXPECT_EQ(GetGameScreen()->GetCurrentBattle(), battle);
  EXPECT_TRUE(ocean->DuelFought());
  CShipLocal* loser = playerWon ? theirs : mine;
  EXPECT_EQ(loser->GetCrew(), 0);
  EXPECT_GT((playerWon ? mine : theirs)->GetCrew(), 0);
  // The box of the duel's end answered, the battle takes the beaten ship.
  ASSERT_NO_FATAL_FAILURE(AnswerBox());
  ASSERT_TRUE(program.Until([&] { return !battle.Get() || loser->GetState() == SEASHIP_CAPTURED; }, 400));
  if (battle.Get()) {
    EXPECT_EQ(loser->GetState(), SEASHIP_CAPTURED);
  }
}
