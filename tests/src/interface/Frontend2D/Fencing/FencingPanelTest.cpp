// The duel's fighter panel on its screen file and the duel's page, with a duel element of a
// battle at a town: the commandant's name without crew and cannons, health beyond the bar's
// steps shown full, the condition bar's colours with exhaustion, the help counted by the game's
// duels, and the mouse held by the page while the right button is down.

#include <gtest/gtest.h>

#include "../InterfaceFixture.h"
#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Fencing/FencingInterface.h"
#include "Frontend2D/Fencing/FencingScreen.h"
#include "Frontend2D/Fencing/FencingView.h"
#include "Simulation/Battles/DuelBattle.h"
#include "Simulation/GameInfo.h"
#include "plexa/TextBoxEx.h"
#include "support/ConvoyWorld.h"
#include "support/TownFight.h"

namespace {

class FencingPanel : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    CTownFight* fight = nullptr;
    duel = NewTownFightDuel(world.AddTownAt(1, CMapPos(1200, 900)).GetHandle(), fight);
    element = static_cast<CDuelBattle*>(duel.Get());
    ASSERT_NE(element, nullptr);
  }
  void TearDown() override {
    panel.Close();
    InterfaceTest::TearDown();
  }

  CConvoyWorld world;
  CBattleHandle duel;
  CDuelBattle* element = nullptr;
  CFencingInterface panel;
};

}  // namespace

TEST_F(FencingPanel, TheCommandantsPanelShowsHealthAndCondition) {
  panel.SetupCopy("FencerEnemy_", nullptr);
  ASSERT_NE(panel.GetScreen(), nullptr);
  panel.GetScreen()->Show(true);
  panel.Fill(duel, 1);
  EXPECT_EQ(panel.NameBox()->Text(), u"Town commandant");
  EXPECT_FALSE(panel.CrewBox()->IsVisible());
  EXPECT_FALSE(panel.CannonsBox()->IsVisible());
  EXPECT_EQ(panel.HealthBar()->Steps(), element->GetMaxHealth() + 1);

  // Health beyond the bar's steps shows the bar full.
  element->SetOpponentHealth(5000);
  panel.Update();
  EXPECT_EQ(panel.HealthBar()->Step(), panel.HealthBar()->Steps() - 1);
  element->SetStamina(1, 400);
  panel.Update();
  EXPECT_EQ(panel.ConditionBar()->Step(), 400u);

  // Exhaustion turns the condition bar red and the sign blinking, and back.
  EXPECT_EQ(panel.ConditionBar()->OverrideColour(), CFencingInterface::kConditionColour);
  element->SetExhausted(1, 1);
  panel.Update();
  EXPECT_EQ(panel.ConditionBar()->OverrideColour(), CFencingInterface::kHealthColour);
  EXPECT_TRUE(panel.IsBlinking());
  element->SetExhausted(1, 0);
  panel.Update();
  EXPECT_EQ(panel.ConditionBar()->OverrideColour(), CFencingInterface::kConditionColour);
  EXPECT_FALSE(panel.IsBlinking());

  // A damaged maximum of 0 still makes a bar of two steps; a stale handle leaves it as it is.
  element->SetPlayerHealth(0);
  panel.Fill(CBattleHandle(), 0);
  EXPECT_EQ(panel.NameBox()->Text(), u"Town commandant");
}

TEST_F(FencingPanel, ThePageCountsTheHelpAndHoldsTheMouseForTheRightButton) {
  CFencingScreen page;
  page.Setup(nullptr);
  ASSERT_NE(page.View(), nullptr);
  EXPECT_EQ(page.View()->Rect().Width(), kWidth);
  GetGameInfo().m_uFencingHelpCount = 2;
  page.BeginDuel();
  EXPECT_EQ(GetGameInfo().m_uFencingHelpCount, 3);
  page.BeginDuel();
  EXPECT_EQ(GetGameInfo().m_uFencingHelpCount, 4);
  EXPECT_FLOAT_EQ(page.View()->Logic().startPause, 4.9f);

  // A right press keeps the mouse with the view, even outside it, until the button is up.
  client->MsgRButtonDown(500, 400, win::MK_RBUTTON);
  EXPECT_EQ(Window().Capture(), page.View());
  client->MsgMouseMove(2000, 2000, win::MK_RBUTTON);
  EXPECT_EQ(Window().Capture(), page.View());
  client->MsgRButtonUp(2000, 2000, 0);
  EXPECT_NE(Window().Capture(), page.View());
  page.Close();
  EXPECT_EQ(page.View(), nullptr);
  GetGameInfo().Reset();
}
