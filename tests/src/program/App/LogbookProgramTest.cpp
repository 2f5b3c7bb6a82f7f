// The logbook and the chronicle in a game played by hand: a free game started from the menu,
// its start town left for the chart; the logbook key opens the logbook on the tab its news list
// proposes, the chronicle key the chronicle on its events, and the top bar's gold and clock
// buttons open the same windows; each window's parchment and page are looked at in the picture.
// With CORVALA_SCREENSHOT_DIR set the two windows are written there as logbook.png and
// chronicle.png.

#include <gtest/gtest.h>

#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Logbook/ChronikEntries.h"
#include "Frontend2D/Logbook/NachrichtenListe.h"
#include "support/PlayHarness.h"
#include "support/PlayedGame.h"

namespace {
class LogbookProgram : public play::CPlayedGameTest {
 protected:
  LogbookProgram() : CPlayedGameTest("logbook_program") {}
  CTabScreen* Window(EMenuWindow which) { return dynamic_cast<CTabScreen*>(GameMenu().Slot(which).window); }
  // The window stands over the chart with its parchment, and its page draws on it.
  void ExpectDrawn(CTabScreen& window) {
    const play::SPicture picture = program.Grab();
    const NPlexa::CRect r = window.GetScreen()->AbsRect();
    const uint32_t parchment = picture.At(r.right - 20, r.bottom - 20);
    EXPECT_GT(picture.Matching(r, parchment, 24, 4), picture.Samples(r, 4) / 3);
    EXPECT_GT(picture.Differing(r, parchment, 60, 4), 50);
  }
  void Close(EMenuWindow which) {
    Player().Press(win::VK_ESCAPE);
    program.Frames(2);
    EXPECT_FALSE(GameMenu().IsOpen(which));
  }
};
}  // namespace

TEST_F(LogbookProgram, TheKeysAndTheTopBarOpenTheLogbookAndTheChronicle) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());

  // The logbook key: the news list proposes its tab (the missions without any finished one).
  Player().Press(g_DefaultHotkeys[10]);
  program.Frames(3);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_LOGBOOK));
  CTabScreen* logbook = Window(MENU_WND_LOGBOOK);
  ASSERT_NE(logbook, nullptr);
  auto* news = dynamic_cast<CNachrichtenListe*>(logbook->GetTabPage(CNachrichtenListe::kNewsTabKey));
  ASSERT_NE(news, nullptr);
  const int32_t proposed = news->GetMissionView();
  EXPECT_EQ(logbook->GetActiveTab(), proposed == 0 ? CNachrichtenListe::kNewsTabKey : CNachrichtenListe::kMissionsTabKey);
  EXPECT_EQ(news->GetView(), proposed);
  ExpectDrawn(*logbook);
  program.Screenshot("logbook.png");
  Close(MENU_WND_LOGBOOK);

  // The chronicle key: the chronicle on its events.
  Player().Press(g_DefaultHotkeys[9]);
  program.Frames(3);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_CHRONICLE));
  CTabScreen* chronicle = Window(MENU_WND_CHRONICLE);
  ASSERT_NE(chronicle, nullptr);
  EXPECT_EQ(chronicle->GetActiveTab(), CChronikEntries::kTabKey);
  ExpectDrawn(*chronicle);
  program.Screenshot("chronicle.png");
  Close(MENU_WND_CHRONICLE);

  // The top bar's gold button opens the logbook, its clock the chronicle.
  ASSERT_TRUE(Player().Click("TMB_Gold"));
  program.Frames(3);
  EXPECT_TRUE(GameMenu().IsOpen(MENU_WND_LOGBOOK));
  Close(MENU_WND_LOGBOOK);
  ASSERT_TRUE(Player().Click("TMB_Zeit"));
  program.Frames(3);
  EXPECT_TRUE(GameMenu().IsOpen(MENU_WND_CHRONICLE));
  Close(MENU_WND_CHRONICLE);
}
