// The game menu's page of a played sea battle and its battle dialogs in a free game begun in the
// menu: the fight taken against a pirate puts the battle's page on the interface bar, with the
// message book's wind rose turned to the player's ship and the wind and the leave tab disabled
// while the ships are engaged; and a choice battle's question, asked while the logbook is open,
// closes every window of the menu before its encounter dialog opens. The picture of the bar goes
// to CORVALA_SCREENSHOT_DIR (docs/screens keeps sea-battle-bar.png).

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Drawables/Windrose.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Questions/BattleEncounterDialog.h"
#include "Frontend2D/Screens/Interface/MessageBox.h"
#include "SeaBattle/SeaBattle.h"
#include "Simulation/Battles/BaseElement.h"
#include "Synchronisation/Synchronisation.h"
#include "support/PlayedGame.h"

namespace {

class SeaBattlePageProgram : public play::CPlayedGameTest {
 protected:
  SeaBattlePageProgram() : CPlayedGameTest("sea_battle_page_program") {}
};

}  // namespace

TEST_F(SeaBattlePageProgram, APlayedBattleShowsTheWindRoseAndTheDisabledLeaveTabOnTheBar) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CConvoyHandle own, pirate;
  ASSERT_NO_FATAL_FAILURE(FightAPirate(own, pirate));
  const CBattleHandle battle = GetGameScreen()->GetCurrentBattle();
  CSeaBattle* sea = GetSeaBattleOfBattle(battle);
  ASSERT_NE(sea, nullptr);
  program.Frames(2);

  // The page is the bar's tab window over the control interface.
  CInterfaceBar& bar = *GameMenu().GetInterfaceBar();
  auto* page = dynamic_cast<CTabScreen*>(GameMenu().Slot(MENU_WND_SEA_BATTLE_PAGE).window);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page, bar.GetTabWindow());
  CIconButton* leave = page->GetTabButton(CGameMenu::kLeaveBattleTab);
  ASSERT_NE(leave, nullptr);
  EXPECT_TRUE(leave->IsVisible());
  EXPECT_EQ(leave->IconId(0), 15);
  // Before its first step the battle lets nobody leave: the tab is disabled, and a click on it
  // where the window gives the point to it asks nothing.
  ASSERT_EQ(sea->GetBattleTicks(), 0u);
  ASSERT_FALSE(sea->IsNoEngagement());
  EXPECT_FALSE(leave->IsEnabled());
  const NPlexa::CRect tab = leave->AbsRect();
  const NPlexa::CPoint onTab{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
  // A disabled button takes no hit: the click falls to the bar's button column beneath it.
  const NPlexa::CDrawable* under = Player().Reaches(onTab);
  ASSERT_NE(under, nullptr);
  EXPECT_EQ(under, bar.GetButtonPanel()->GetScreen()) << under->Name();
  Player().ClickAt(onTab);
  program.Frames(1);
  EXPECT_TRUE(GameMenu().MessageBoxes().empty());

  // The battle opens paused; the fast-forward key starts it.
  Player().Press(0x20);
  ASSERT_TRUE(GetSynchronisation().IsRunning());
  ASSERT_TRUE(program.Until([&] { return sea->GetBattleTicks() > 20; }, 400));
  program.Frames(2);

  // The book shows the wind rose: its ball turned to the commanded ship's heading, its needle to
  // the wind.
  auto* book = dynamic_cast<CMessageBox*>(bar.GetMessageBox());
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->GetDisplayMode(), CMessageBox::MODE_WINDROSE);
  CWindrose* rose = book->Windrose();
  ASSERT_NE(rose, nullptr);
  EXPECT_TRUE(rose->IsVisible());
  EXPECT_NEAR(rose->NeedleAngle(), float(sea->GetWindByte()) * 1.40625f, 1.5f);
  const CShipLocal* ship = sea->GetPlayerShip();
  ASSERT_NE(ship, nullptr);
  // The ball runs at 45 degrees a second: a few seconds bring it to the heading.
  ASSERT_TRUE(program.Until([&] { return rose->CurrentDirection() == rose->TargetDirection(); }, 400));
  program.Frames(2);
  const float heading = ship->GetHeading() * 180.0f / std::numbers::pi_v<float>;
  const float off = std::remainder(rose->TargetDirection() - heading, 360.0f);
  EXPECT_LT(std::fabs(off), 10.0f) << rose->TargetDirection() << " against " << heading;

  // Paused, the tab follows whether the battle lets the player leave.
  GetSynchronisation().Pause();
  program.Frames(2);
  EXPECT_EQ(leave->IsEnabled(), sea->IsNoEngagement());

  // The picture: the rose drawn on the book's page, the leave tab on the button column.
  const play::SPicture shot = program.Grab();
  const NPlexa::CRect roseArea = rose->AbsRect();
  EXPECT_GT(shot.Differing(roseArea, shot.At(roseArea.left + 1, roseArea.top + 1), 24, 2), shot.Samples(roseArea, 2) / 8);
  EXPECT_GT(shot.Differing(tab, shot.At(tab.left + 1, tab.top + 1), 24, 1), tab.Width() * tab.Height() / 10);
  program.Screenshot("sea-battle-bar.png");
}

TEST_F(SeaBattlePageProgram, AChoiceBattlesQuestionClosesEveryWindowBeforeItsEncounterOpens) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  // The logbook opened with its key.
  Player().Press(g_DefaultHotkeys[10]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_LOGBOOK));
  CConvoyHandle own, pirate;
  ASSERT_NO_FATAL_FAILURE(MeetAPirate(own, pirate));
  CBattleEncounterDialog* dialog = GameMenu().GetEncounterDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_LOGBOOK));
  EXPECT_EQ(dialog->GetMode(), CBattleEncounterDialog::kSea);
  EXPECT_EQ(GameMenu().GetOpenCount(), 1);
  EXPECT_EQ(GameMenu().GetModalCount(), 1);
  EXPECT_NE(dialog->GetModalBackground(), nullptr);
  // The dialog stands in front, its buttons reachable.
  program.Frames(2);
  ASSERT_GT(dialog->ButtonCount(), 0);
  const NPlexa::CRect r = dialog->GetButton(0)->AbsRect();
  EXPECT_EQ(Player().Reaches({(r.left + r.right) / 2, (r.top + r.bottom) / 2}), dialog->GetButton(0));
  const play::SPicture shot = program.Grab();
  const NPlexa::CRect area = dialog->GetScreen()->AbsRect();
  EXPECT_GT(shot.Differing(area, shot.At(area.left + 2, area.top + 2), 24, 4), shot.Samples(area, 4) / 8);
}
