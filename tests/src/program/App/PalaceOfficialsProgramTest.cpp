// The treasurer and the general in the palace of a game played by hand, through the game
// window's messages: a free game started from the menu, which opens in the home town, the
// palace opened by its key. The treasurer's tab shows the town's loans and a click on TAKE LOAN
// raises the player's gold; the general's tab shows his amount page. With CORVALA_SCREENSHOT_DIR
// set both pages are written there as npc-treasurer.png and npc-general.png. A loan taken from
// the treasurer stands against the player on the logbook's balance page (logbook-balance.png)
// and its loans view (logbook-loans.png), which shows the list alone, not the sheet behind it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Logbook/BilanzPage.h"
#include "Frontend2D/Npc/NpcDialog.h"
#include "Frontend2D/Screens/Convoys/BilanzKredite.h"
#include "Simulation/Haendler.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TradeCounter.h"
#include "Simulation/WorldTexts.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/GeneralNPC.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/TreasurerNPC.h"
#include "plexa/EditBox.h"
#include "plexa/TextBox.h"
#include "support/PlayHarness.h"
#include "support/PlayedGame.h"

namespace {
class PalaceOfficialsProgram : public play::CPlayedGameTest {
 protected:
  PalaceOfficialsProgram() : CPlayedGameTest("palace_officials_program") {}
  // A click on the official's tab of the open palace; his conversation's window.
  CNpcDialog* OpenTab(CNPCHandle npc) {
    CTabScreen* tabs = GameMenu().GetInterfaceBar()->GetTabWindow();
    CIconButton* tab = tabs ? tabs->GetTabButton(static_cast<int>(npc.GetValue())) : nullptr;
    if (!tab || !Player().Click(*tab)) return nullptr;
    program.Frames(2);
    CNpcDialog* dialog = GameMenu().GetSharedNpcDialog();
    return dialog && dialog->GetNPC() == npc ? dialog : nullptr;
  }
  // The pixels of text ink (dark in every channel) in the area, those inside `skip` left out.
  static int Ink(const play::SPicture& picture, const NPlexa::CRect& area, const NPlexa::CRect& skip = {}) {
    int n = 0;
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, picture.height); ++y)
      for (int x = std::max(area.left, 0); x < std::min(area.right, picture.width); ++x) {
        if (skip.left <= x && x < skip.right && skip.top <= y && y < skip.bottom) continue;
        const uint32_t c = picture.At(x, y);
        n += (c >> 16 & 0xFF) < 100 && (c >> 8 & 0xFF) < 100 && (c & 0xFF) < 100;
      }
    return n;
  }
  // The player with `money`, welcome with his home town's nation, whose garrison is a tenth
  // of the town: the general asks for soldiers or towers.
  static void WelcomeToASmallGarrison(CHaendler& trader, int32_t money) {
    const CStadtHandle home = trader.GetHomeTown();
    trader.GetAccount().Init(money, true);
    trader.SetReputation(home->GetNation(), 60);
    home->SetSoldiers(static_cast<uint16_t>(home->GetPopulation() / 10));
  }
  // The page's window is drawn: most of it differs from the town behind it.
  static void ExpectDrawn(const play::SPicture& picture, const play::SPicture& before, CNpcDialog& dialog) {
    const NPlexa::CRect window = dialog.GetScreen()->AbsRect();
    EXPECT_GT(picture.Differing(window, before.At(window.left + 4, window.top + 4), 24, 4), picture.Samples(window, 4) / 4);
  }
};
}  // namespace

TEST_F(PalaceOfficialsProgram, TheTreasurerLendsAndTheGeneralAsksForMoney) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();

  CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  const CStadtHandle home = trader->GetHomeTown();
  // A player short of money, welcome and trading enough; a garrison of a tenth of the town.
  WelcomeToASmallGarrison(*trader, 50000);
  home->GetTradeCounter().Alter(home->GetTradeCounter().GetLimit());

  // The game opens in the home town; the palace key.
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  ASSERT_EQ(GetGameScreen()->GetCurrentTown(), home);
  const play::SPicture before = program.Grab();
  player.Press(g_DefaultHotkeys[4]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_GOVERNOR));

  // The treasurer: three loans, the first taken by its button.
  const CNPCHandle treasurerHandle = home->GetTreasurer();
  auto* treasurer = dynamic_cast<CTreasurerNPC*>(GetNPCHandler()->GetElement(treasurerHandle));
  ASSERT_NE(treasurer, nullptr);
  CNpcDialog* dialog = OpenTab(treasurerHandle);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(treasurer->GetDialogState(), CTreasurerNPC::kOffers);
  EXPECT_EQ(dialog->Page().GetType(), CNPCDialogData::DIALOG_LOANS);
  ASSERT_EQ(treasurer->QuerySpecial(), 3);
  program.Screenshot("npc-treasurer.png");
  ExpectDrawn(program.Grab(), before, *dialog);
  const int32_t amount = treasurer->GetSpecialData()[0].amount;
  ASSERT_GE(dialog->Page().GetAnswerCount(), 1u);
  ASSERT_TRUE(player.Click(*dialog->GetButton(0)));
  program.Frames(2);
  EXPECT_EQ(treasurer->GetDialogState(), CTreasurerNPC::kLoanTaken);
  EXPECT_EQ(trader->GetMoney(), 50000 + amount);

  // The general: his amount page.
  const CNPCHandle generalHandle = home->GetGeneral();
  auto* general = dynamic_cast<CGeneralNPC*>(GetNPCHandler()->GetElement(generalHandle));
  ASSERT_NE(general, nullptr);
  dialog = OpenTab(generalHandle);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(general->GetDialogState() == CGeneralNPC::DLG_STATE_GENERAL_SOLDIERS ||
              general->GetDialogState() == CGeneralNPC::DLG_STATE_GENERAL_CANNONS)
      << general->GetDialogState();
  EXPECT_EQ(dialog->Page().GetType(), CNPCDialogData::DIALOG_AMOUNT);
  program.Screenshot("npc-general.png");
  ExpectDrawn(program.Grab(), before, *dialog);
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_GOVERNOR));
}

TEST_F(PalaceOfficialsProgram, ALoanTakenFromTheTreasurerStandsAgainstThePlayerOnTheLoansPage) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  const CStadtHandle home = trader->GetHomeTown();
  trader->GetAccount().Init(50000, true);  // short of money: three loans are offered
  player.Press(g_DefaultHotkeys[4]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_GOVERNOR));
  auto* treasurer = dynamic_cast<CTreasurerNPC*>(GetNPCHandler()->GetElement(home->GetTreasurer()));
  ASSERT_NE(treasurer, nullptr);
  CNpcDialog* dialog = OpenTab(home->GetTreasurer());
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(treasurer->QuerySpecial(), 3);
  const int32_t amount = treasurer->GetSpecialData()[0].amount;
  ASSERT_TRUE(player.Click(*dialog->GetButton(0)));
  program.Frames(2);
  ASSERT_EQ(trader->GetMoney(), 50000 + amount);
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
  ASSERT_FALSE(GameMenu().IsOpen(MENU_WND_GOVERNOR));

  // The logbook key, the balance tab, and its button to the loans.
  player.Press(g_DefaultHotkeys[10]);
  program.Frames(3);
  auto* logbook = dynamic_cast<CTabScreen*>(GameMenu().Slot(MENU_WND_LOGBOOK).window);
  ASSERT_NE(logbook, nullptr);
  CIconButton* tab = logbook->GetTabButton(CBilanzPage::kTabKey);
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(player.Click(*tab));
  program.Frames(3);
  auto* balance = dynamic_cast<CBilanzPage*>(logbook->GetTabPage(CBilanzPage::kTabKey));
  ASSERT_NE(balance, nullptr);
  ASSERT_NE(balance->LoansButton(), nullptr);
  const play::SPicture sheet = program.Grab();
  // The balance view: a figure in both columns of every row of the sheet.
  for (int row = 0; row < CBilanzPage::kRows; ++row)
    for (int column : {0, 1}) EXPECT_GT(Ink(sheet, balance->Cell(row, column)->AbsRect()), 0) << row << " " << column;
  program.Screenshot("logbook-balance.png");
  ASSERT_TRUE(player.Click(*balance->LoansButton()));
  program.Frames(3);
  ASSERT_EQ(balance->GetView(), CBilanzPage::kLoans);

  // One line: the debt with the minus sign, and the total taken off.
  CBilanzKredite* loans = balance->Loans();
  ASSERT_NE(loans, nullptr);
  ASSERT_EQ(loans->Entries().size(), 1u);
  const int line = loans->Entries().front()->id;
  auto* creditor = dynamic_cast<NPlexa::CTextBox*>(loans->FindEntryControl(line, "LOB_Kreditgeber"));
  ASSERT_NE(creditor, nullptr);
  EXPECT_EQ(creditor->Text(), KeyText("IDCV_LOB_GELDGEBER", {GetTextCache().symbols[INTEXT_MINUS], TownName(home)}));
  EXPECT_EQ(loans->GetTotal(), -amount);
  EXPECT_EQ(balance->Cell(13, 0)->Text(), FormatGold(-amount, false));
  // The line is drawn: its text changes the page where the sheet stood.
  const play::SPicture picture = program.Grab();
  const NPlexa::CRect row = creditor->AbsRect();
  int changed = 0;
  for (int y = row.top; y < row.bottom; ++y)
    for (int x = row.left; x < row.right; ++x) changed += picture.At(x, y) != sheet.At(x, y);
  EXPECT_GT(changed, 20);
  // Besides that line the list's area down to the total is empty: no row of the sheet behind it
  // and no second row of column heads under the page's own.
  const NPlexa::CRect page = balance->GetScreen()->AbsRect();
  const NPlexa::CRect list{balance->Cell(0, 0)->AbsRect().top, page.left, balance->Cell(13, 0)->AbsRect().top, page.right};
  EXPECT_EQ(Ink(picture, list, loans->Entries().front()->drawable->AbsRect()), 0);
  program.Screenshot("logbook-loans.png");
}

// The general's amount is a number the player types: Backspace and Delete clear it, digits go
// in as typed, and his limits apply when the amount is confirmed (Enter, or the donation). After
// the most he takes, more than the player has, an amount typed is given at one click.
TEST_F(PalaceOfficialsProgram, TheGeneralsAmountIsTypedAndLimitedWhenConfirmed) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  const CStadtHandle home = trader->GetHomeTown();
  WelcomeToASmallGarrison(*trader, 100000);  // with money to give, less than the most he takes
  player.Press(g_DefaultHotkeys[4]);
  program.Frames(2);
  CNpcDialog* dialog = OpenTab(home->GetGeneral());
  ASSERT_NE(dialog, nullptr);
  auto* general = dynamic_cast<CGeneralNPC*>(GetNPCHandler()->GetElement(home->GetGeneral()));
  const bool soldiers = general->GetDialogState() == CGeneralNPC::DLG_STATE_GENERAL_SOLDIERS;
  ASSERT_TRUE(soldiers || general->GetDialogState() == CGeneralNPC::DLG_STATE_GENERAL_CANNONS);
  NPlexa::CEditBox* field = dialog->AmountField();
  ASSERT_NE(field, nullptr);
  const std::u16string least = field->Text();  // the page opens at his least amount
  ASSERT_FALSE(least.empty());

  // Backspace clears it; the emptied field draws no digits.
  ASSERT_TRUE(player.Click(*field));
  for (size_t i = 0; i < least.size(); ++i) player.Press(win::VK_BACK);
  program.Frames(1);
  EXPECT_EQ(field->Text(), u"");
  EXPECT_LT(Ink(program.Grab(), field->AbsRect()), 20) << "digits left in the field";
  // Digits go in as typed, beyond his limit too, until Enter confirms: then the most he takes.
  player.Type(u"99999999");
  EXPECT_EQ(field->Text(), u"99999999");
  player.Press(win::VK_RETURN);
  const int32_t most = dialog->Page().GetValue();
  EXPECT_LT(most, 99999999);
  EXPECT_EQ(field->Text(), FormatTextW(u"%d", most));
  EXPECT_FALSE(dialog->NextButton()->IsEnabled());
  ASSERT_GT(most, trader->GetMoney());
  EXPECT_FALSE(dialog->GetButton(0)->IsEnabled()) << "more than the player has";
  // Delete clears it from the front.
  player.Press(win::VK_HOME);
  for (size_t i = 0, n = field->Text().size(); i < n; ++i) player.Press(win::VK_DELETE);
  EXPECT_EQ(field->Text(), u"");

  // An amount typed and given at once, the answer enabled by the typing: the donation takes
  // that amount.
  player.Type(least);
  program.Frames(1);
  EXPECT_GT(Ink(program.Grab(), field->AbsRect()), 20) << "the typed digits";
  const int32_t money = trader->GetMoney();
  ASSERT_TRUE(player.Click(*dialog->GetButton(0)));
  program.Frames(2);
  EXPECT_EQ(trader->GetMoney(), money - std::stoi(std::string(least.begin(), least.end())));
  EXPECT_EQ(general->GetDialogState(), soldiers ? CGeneralNPC::DLG_STATE_GENERAL_THX_SOLDIERS
                                                 : CGeneralNPC::DLG_STATE_GENERAL_THX_CANNONS);
}
