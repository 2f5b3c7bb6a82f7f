// The town's people in a game played by hand, through the game window's messages: a free game
// started from the menu opens in its start town; the market key opens the market with the festival organiser's tab and his offer, the church
// key the church with its three figures, and in the tavern a captain for hire is hired onto the
// player's convoy by a click on his tab and one on the answer. With CORVALA_SCREENSHOT_DIR set
// the captain's page in the tavern is written there as npc-rooms.png.

#include <gtest/gtest.h>

#include "App/MainGame.h"
#include "App/StartMenu.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/Npc/NpcDialog.h"
#include "Simulation/Captain.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Towns/Stadt.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCServices.h"
#include "plexa/StringManager.h"
#include "support/PlayHarness.h"
#include "support/PlayedGame.h"

namespace {
class NpcRoomsProgram : public play::CPlayedGameTest {
 protected:
  NpcRoomsProgram() : CPlayedGameTest("npc_rooms_program") {}
  // The room's tab window once its key opened it, with the tab keys it shows.
  CTabScreen* OpenRoom(int32_t action, EMenuWindow which) {
    Player().Press(g_DefaultHotkeys[action]);
    program.Frames(2);
    if (!GameMenu().IsOpen(which)) return nullptr;
    return GameMenu().GetInterfaceBar()->GetTabWindow();
  }
  static bool HasTab(const CTabScreen& tabs, CNPCHandle npc) { return tabs.FindTab(int32_t(npc.GetValue())) != nullptr; }
};
}  // namespace

TEST_F(NpcRoomsProgram, TheMarketAndTheChurchShowTheirPeopleAndACaptainIsHiredInTheTavern) {
  StartFreeGame();
  if (HasFatalFailure()) return;
  play::CPlayHarness& player = Player();

  // A new game opens in its start town, where the start convoy lies.
  const CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  const CStadtHandle home = trader->GetHomeTown();
  ASSERT_EQ(GetGameScreen()->GetCurrentTown(), home);
  const CConvoyHandle convoy = *trader->GetConvoys().begin();

  // The market: the festival organiser's tab, and his page in the conversation window.
  CStadt& town = *home.Get();
  const CNPCHandle organiser = town.GetFestivalNPC();
  CTabScreen* market = OpenRoom(7, MENU_WND_MARKET);
  ASSERT_NE(market, nullptr);
  EXPECT_TRUE(HasTab(*market, organiser));
  CNpcDialog* dialog = GameMenu().GetSharedNpcDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetNPC(), organiser);
  EXPECT_EQ(dialog->Caption()->Text(), NPlexa::g_pStringMgr->GetText("ID_NPC_CELEB_HDR"));
  const NPlexa::CRect page = dialog->GetScreen()->AbsRect();
  const play::SPicture shot = program.Grab();
  EXPECT_GT(shot.Differing(page, shot.At(page.left + 2, page.top + 2), 40, 4), 100) << "the page is drawn";
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_MARKET));

  // The church: its three figures.
  CTabScreen* church = OpenRoom(12, MENU_WND_CHURCH);
  ASSERT_NE(church, nullptr);
  for (CNPCHandle figure : {town.GetChurchPrayNPC(), town.GetChurchBlessNPC(), town.GetChurchDonateNPC()})
    EXPECT_TRUE(HasTab(*church, figure)) << figure.GetValue();
  player.Press(win::VK_ESCAPE);
  program.Frames(2);

  // The tavern: a captain waits; his tab, then the answer, puts him in command of the convoy.
  CCaptain* captain = nullptr;
  for (CNPCHandle npc : town.GetNpcs())
    if (CNPC* character = GetNPCHandler()->GetElement(npc); character && character->GetType() == CNPC::TYPE_CAPTAIN)
      captain = character->GetCaptain().Get();
  if (!captain) captain = CreateTavernCaptain(home, 4, town.GetNation(), CCaptain::kDrawNames);
  ASSERT_NE(captain, nullptr);
  const CNPCHandle hire = captain->GetTavernNpc();
  CTabScreen* tavern = OpenRoom(8, MENU_WND_TAVERN);
  ASSERT_NE(tavern, nullptr);
  ASSERT_TRUE(HasTab(*tavern, hire));
  // Each room sets the shared conversation window up anew.
  dialog = GameMenu().GetSharedNpcDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(player.Click(*tavern->GetTabButton(int32_t(hire.GetValue()))));
  program.Frames(2);
  ASSERT_EQ(dialog->GetNPC(), hire);
  ASSERT_EQ(dialog->Page().GetType(), CNPCDialogData::DIALOG_CAPTAIN);
  ASSERT_EQ(dialog->Page().GetValue(), int32_t(convoy.GetValue()));
  program.Screenshot("npc-rooms.png");
  ASSERT_NE(dialog->GetButton(0), nullptr);
  ASSERT_TRUE(player.Click(*dialog->GetButton(0)));
  program.Frames(2);
  EXPECT_EQ(convoy.Get()->GetCaptainHandle(), captain->GetHandle());
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TAVERN));
  EXPECT_FALSE(GetNPCServices().Exists(hire)) << "hired, his character leaves with the conversation";
  EXPECT_EQ(captain->GetConvoyHandle(), convoy);
}
