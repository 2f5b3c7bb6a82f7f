// The game menu's windows in a game played by hand, through the game window's messages: a free
// game started from the menu, its welcome box and the mission's popup closed by their buttons,
// its start town's page left for the chart with Backspace, the start convoy picked by a click on its town's anchor; then the logbook key opens the
// logbook (the trade routes page is the one the game registers so far) and Escape closes it;
// a right click on the start town opens no trade while no trade page is registered, and the
// game runs on; with a recording trade page registered the same click opens trade on the
// convoy's tab, and Escape closes it (TradeProgramTest plays the game's own trade page). With
// CORVALA_SCREENSHOT_DIR set the logbook's picture is written there as game-menu-windows.png.

#include <gtest/gtest.h>

#include "App/MainGame.h"
#include "App/StartMenu.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Logbook/HandelsroutenPage.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/Haendler.h"
#include "Simulation/Welt.h"
#include "support/MarkerPoints.h"
#include "support/PlayHarness.h"
#include "support/PlayedGame.h"
#include "support/TestMenuPages.h"

namespace {
class GameMenuProgram : public play::CPlayedGameTest {
 protected:
  GameMenuProgram() : CPlayedGameTest("game_menu_program") {}
  void ExpectNothingOpen() {
    EXPECT_EQ(GameMenu().GetOpenCount(), 0);
    EXPECT_EQ(GameMenu().GetModalCount(), 0);
  }

};
}  // namespace

TEST_F(GameMenuProgram, TheLogbookKeyAndARightClickOnTheTownOpenTheirWindowsAndEscapeClosesThem) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  ExpectNothingOpen();
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());

  // The start convoy picked by a click on the anchor of its town.
  const CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  const CStadtHandle home = trader->GetHomeTown();
  CSeaChartScreen* chart = GetGameScreen()->GetSeaChartPage();
  CSeekarteStadt* marker = chart->FindTownMarker(home);
  ASSERT_NE(marker, nullptr);
  ASSERT_EQ(player.Reaches(play::AnchorPoint(*marker)), marker);
  player.ClickAt(play::AnchorPoint(*marker));
  const CConvoyHandle convoy = *trader->GetConvoys().begin();
  ASSERT_EQ(GetGameScreen()->GetSelectionManager()->GetFirstConvoy(), convoy);

  // The logbook key: the logbook on its trade routes page, the one page the game has so far.
  player.Press(g_DefaultHotkeys[10]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_LOGBOOK));
  auto* logbook = dynamic_cast<CTabScreen*>(GameMenu().Slot(MENU_WND_LOGBOOK).window);
  ASSERT_NE(logbook, nullptr);
  EXPECT_EQ(logbook->GetActiveTab(), CHandelsroutenPage::kTabKey);
  EXPECT_EQ(GameMenu().GetOpenCount(), 1);
  program.Screenshot("game-menu-windows.png");
  const play::SPicture withLogbook = program.Grab();
  const NPlexa::CRect window = logbook->GetScreen()->AbsRect();
  // The logbook's parchment covers the chart where it stands, and its page shows.
  const uint32_t parchment = withLogbook.At(window.right - 20, window.bottom - 20);
  EXPECT_GT(withLogbook.Matching(window, parchment, 24, 4), withLogbook.Samples(window, 4) / 3);
  EXPECT_GT(withLogbook.Differing(window, parchment, 60, 4), 50);
  EXPECT_TRUE(play::IsPartOf(player.Reaches({(window.left + window.right) / 2, (window.top + window.bottom) / 2}),
                             *logbook->GetScreen()));
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_LOGBOOK));
  ExpectNothingOpen();
  EXPECT_LT(program.Grab().Matching(window, parchment, 8, 4), withLogbook.Samples(window, 4) / 10);

  // A right click on the start town with no trade page registered: nothing opens and the game
  // runs on.
  const FnMenuPage trading = GetGameMenuParts().tradePage;
  GetGameMenuParts().tradePage = nullptr;
  const NPlexa::CPoint town = play::PicturePoint(*marker);
  ASSERT_EQ(player.Reaches(town), marker);
  const uint32_t before = GetWelt().GetGameTime();
  player.ClickAt(town, play::CPlayHarness::RIGHT);
  program.Frames(6);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TRADE));
  ExpectNothingOpen();
  EXPECT_GT(GetWelt().GetGameTime(), before);
  EXPECT_EQ(convoy.Get()->GetTownHandle(), home) << "the convoy stays";

  // With a trade page registered the same click opens trade, on the convoy's tab.
  std::vector<menupages::CTradePage*> pages;
  GetGameMenuParts().tradePage = menupages::Creator(pages);
  player.ClickAt(town, play::CPlayHarness::RIGHT);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_TRADE));
  CTabScreen* trade = GameMenu().GetInterfaceBar()->GetTabWindow();
  ASSERT_NE(trade, nullptr);
  EXPECT_EQ(trade->GetActiveTab(), 51);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->town, home);
  EXPECT_EQ(GameMenu().GetOpenCount(), 1);
  EXPECT_EQ(GameMenu().GetModalCount(), 1);
  const play::SPicture withTrade = program.Grab();
  const NPlexa::CRect tradeRect = trade->GetScreen()->AbsRect();
  EXPECT_GT(withTrade.Differing(tradeRect, withLogbook.At(tradeRect.left + 2, tradeRect.top + 2), 8, 4), 0);
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TRADE));
  ExpectNothingOpen();
  GetGameMenuParts().tradePage = trading;
}
