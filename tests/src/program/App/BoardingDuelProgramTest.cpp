// A boarding duel in a game played by hand: a free game started from the menu, a buccaneer
// beside the player's start convoy attacks it and the player takes the fight. Once the sea
// battle runs, the buccaneer's duel ship and the player's commanded ship are lashed together
// (the sea battle enters the duel's boarding state only from a partner already in it, so the
// test world puts the pair there); the battle's next step opens the duel in view mode 6 with
// both fighters' panels, the duel is fought with the mouse, and the sea battle comes back in
// view mode 3 with the boarding decided by the duel.

#include <gtest/gtest.h>

#include <cmath>

#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Fencing/FencingInterface.h"
#include "Frontend2D/SeaBattle/SeaBattlePages.h"
#include "Frontend2D/SeaBattle/SeaBattleScreen.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaShipState.h"
#include "SeaBattle/ShipBody.h"
#include "SeaBattle/ShipDamage.h"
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

  // The pair alongside each other, boarding.
  const float beam = mine->GetHeading() + 1.5707964f;
  duelShip->Body().x = mine->GetX() + 60 * std::sin(beam);
  duelShip->Body().y = mine->GetY() + 60 * std::cos(beam);
  NShipDamage::StartBoarding(*mine, *duelShip);
  NShipDamage::StartBoarding(*duelShip, *mine);
  mine->SetState(SEASHIP_BOARDING_ALT);
  duelShip->SetState(SEASHIP_BOARDING_ALT);
  const uint16_t crew[2] = {mine->GetCrew(), duelShip->GetCrew()};
  ASSERT_GT(crew[0], 0);
  ASSERT_GT(crew[1], 0);

  // The battle's next step opens the duel: view mode 6 and both panels.
  ASSERT_TRUE(program.Until([] { return GetGameScreen()->GetViewMode() == CGameScreen::VIEW_DUEL; }, 200));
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
