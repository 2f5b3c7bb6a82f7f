// The tavern's card game in a game played by hand, through the game window's messages: a free
// game started from the menu opens in its start town, whose tavern key opens the tavern on its
// gambling tab; a seeded game is staked, bid and played to its end by clicks on the buttons and
// the cards, the money and the house balance follow, a right click leaves the tavern open while
// the game runs, and a new game can be started from the end. With CORVALA_SCREENSHOT_DIR set the
// stake phase is written there as card-game-stake.png, the rules as card-game-rules.png and a
// trick as card-game.png.

#include <gtest/gtest.h>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Screens/Tavern/KartenTisch.h"
#include "Frontend2D/Screens/Tavern/KneipeGluecksspiel.h"
#include "Simulation/Account.h"
#include "Simulation/Haendler.h"
#include "Simulation/Towns/Stadt.h"
#include "plexa/Button.h"
#include "plexa/EditBox.h"
#include "plexa/TextBoxEx.h"
#include "support/PlayHarness.h"
#include "support/PlayedGame.h"

namespace {
using P = CKneipeGluecksspiel;

class CardGameProgram : public play::CPlayedGameTest {
 protected:
  CardGameProgram() : CPlayedGameTest("card_game_program") {}
  void SetUp() override { CGluecksspiel::SetCalendarClock([] { return 1650000000u; }); }
  void TearDown() override { CGluecksspiel::SetCalendarClock({}); }
  // Ink (anything unlike the corner's colour) in the control's rectangle on the screen.
  int Ink(const play::SPicture& shot, const NPlexa::CDrawable& control) {
    const NPlexa::CRect r = control.AbsRect();
    return shot.Differing(r, shot.At(r.left + 1, r.top + 1), 50, 2);
  }
};
}  // namespace

TEST_F(CardGameProgram, ASeededGameIsStakedBidAndPlayedToItsEndByClicks) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  CHaendler& trader = *GetPlayerHandle().Get();
  const CStadtHandle home = trader.GetHomeTown();
  ASSERT_EQ(GetGameScreen()->GetCurrentTown(), home);

  // The tavern key opens the tavern on its gambling table.
  player.Press(g_DefaultHotkeys[8]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_TAVERN));
  CTabScreen* tabs = GameMenu().GetInterfaceBar()->GetTabWindow();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->GetActiveTab(), P::kGamblingTab);
  auto* page = dynamic_cast<CKneipeGluecksspiel*>(tabs->GetTabPage(P::kGamblingTab));
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Phase(), P::kStaking);
  const int32_t unit = P::StakeUnit(trader.GetRank());
  EXPECT_EQ(page->StakeBox()->Text(), FormatNumber(unit, false));
  program.Frames(2);
  program.Screenshot("card-game-stake.png");
  {
    const play::SPicture shot = program.Grab();
    EXPECT_GT(Ink(shot, *player.Find("KGS_Text")), 40) << "the situation text is written";
    EXPECT_GT(Ink(shot, *player.Find("KGS_KartenImg")), 400) << "the stack of cards is drawn";
    EXPECT_GT(Ink(shot, *player.Find("NGE_Edit")), 10) << "the stake is shown";
  }

  // The rules, read and left again.
  ASSERT_TRUE(player.Click(*page->RulesButton()));
  ASSERT_NE(page->RulesWindow(), nullptr);
  program.Frames(2);
  program.Screenshot("card-game-rules.png");
  {
    const play::SPicture shot = program.Grab();
    EXPECT_GT(Ink(shot, *player.Find("GSR_ScrollDrawable")), 200) << "the rules are written";
  }
  ASSERT_TRUE(player.Click("GSR_Btn_BackToGame"));
  ASSERT_EQ(page->RulesWindow(), nullptr);
  ASSERT_EQ(page->Phase(), P::kStaking);

  // The second stake step, played.
  ASSERT_TRUE(player.Click("NGE_SpinInc"));
  EXPECT_EQ(page->StakeBox()->Text(), FormatNumber(2 * unit, false));
  // The game's money in its own column of the balance (the day's other bookings go on beside it).
  const auto cardGame = [&] { return trader.GetAccount().GetLastDays(CAccount::kCardGame); };
  const int32_t booked = cardGame();
  ASSERT_TRUE(player.Click(*page->ContinueButton()));
  ASSERT_EQ(page->Phase(), P::kBidding);
  EXPECT_EQ(cardGame(), booked - 2 * unit);
  EXPECT_EQ(GetTownGamblingBalance(home), 2 * unit);
  // The tavern's other tabs wait for the game.
  for (const CTabEntry* tab : tabs->Tabs()) EXPECT_EQ(tab->enabled, tab->key == P::kGamblingTab) << tab->key;
  // A right click while the game runs leaves the tavern open.
  const NPlexa::CRect table = page->Table()->GetScreen()->AbsRect();
  player.ClickAt({table.left + 4, table.top + 4}, play::CPlayHarness::RIGHT);
  program.Frames(1);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_TAVERN));

  // Outbid when the pirate leaves room, then trump and the tricks: each turn the first card
  // the rules allow, then continue.
  if (page->OutbidPanel()->IsVisible()) {
    ASSERT_TRUE(player.Click(*page->OutbidButton()));
  }
  ASSERT_TRUE(player.Click(*page->ContinueButton()));
  const CGluecksspielSpieler& me = *page->Game().Player();
  bool shot = false;
  for (int turn = 0; turn < 40 && page->IsRunning(); ++turn) {
    const uint8_t phase = page->Phase();
    if (phase == P::kChoosingTrump || phase == P::kPirateLed || phase == P::kPlayerTurn) {
      const SKarte* led = page->Game().Opponent()->played;
      int32_t slot = 0;
      while (slot < kHandSize && !(page->Table()->GetCard(slot) &&
                                   (phase == P::kChoosingTrump || CGluecksspiel::MayPlay(page->Table()->GetCard(slot), me.hand, led))))
        ++slot;
      ASSERT_LT(slot, kHandSize);
      const SKarte* card = page->Table()->GetCard(slot);
      ASSERT_TRUE(player.Click(*page->Table()->Image(slot)));
      EXPECT_EQ(page->Table()->GetCard(phase == P::kChoosingTrump ? CKartenTisch::kSingle : CKartenTisch::kRight), card);
    }
    if (!shot && page->Table()->GetCard(CKartenTisch::kLeft) && page->Table()->GetCard(CKartenTisch::kRight)) {
      // A trick on the table: the pirate's card and the player's.
      program.Frames(2);
      program.Screenshot("card-game.png");
      const play::SPicture picture = program.Grab();
      for (int32_t pile : {int32_t(CKartenTisch::kLeft), int32_t(CKartenTisch::kRight)})
        EXPECT_GT(Ink(picture, *page->Table()->Image(pile)), 300) << pile;
      EXPECT_GT(Ink(picture, *player.Find("KGS_Player_Pts")), 20);
      EXPECT_GT(Ink(picture, *player.Find("KGS_Opponent_Pts")), 20);
      shot = true;
    }
    ASSERT_TRUE(player.Click(*page->ContinueButton()));
  }
  ASSERT_FALSE(page->IsRunning());
  const bool won = page->Phase() == P::kPlayerWon;
  ASSERT_TRUE(won || page->Phase() == P::kPirateWon);
  EXPECT_EQ(cardGame(), booked - 2 * unit + (won ? 4 * unit : 0));
  EXPECT_EQ(GetTownGamblingBalance(home), won ? -2 * unit : 2 * unit);
  program.Frames(2);
  {
    const play::SPicture picture = program.Grab();
    EXPECT_GT(Ink(picture, *player.Find(won ? "KGS_Bild_gewonnen" : "KGS_Bild_verloren")), 200);
  }
  EXPECT_TRUE(shot) << "a trick was seen on the table";

  // A new game from the end deals again; a right click now closes the tavern.
  ASSERT_TRUE(player.Click("KGS_NeuesSpiel"));
  EXPECT_EQ(page->Phase(), P::kStaking);
  player.ClickAt({table.left + 4, table.top + 4}, play::CPlayHarness::RIGHT);
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TAVERN));
}
