// The governor's palace in a game played by hand, through the game window's messages: a free
// game started from the menu, its welcome box and the mission's popup closed by their buttons;
// the game opens in the home town (a governor's seat, where the start convoy lies), and the
// palace key opens the governor's conversation, whose NEXT is clicked. With the town's licence,
// rank 6 and a friendly reputation, the palace shows the daughter's tab, and a click on it
// shows her page. With CORVALA_SCREENSHOT_DIR set the palace is written there as
// governor-palace.png. The governor's errand is offered, accepted and paid for in his palace, by
// clicks on its pages.

#include <gtest/gtest.h>

#include <algorithm>

#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Npc/NpcDialog.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldObservers.h"
#include "missions/ScriptEnvironment.h"
#include "missions/npc/Governor.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/WifeNPC.h"
#include "plexa/StringManager.h"
#include "support/PlayHarness.h"
#include "support/PlayedGame.h"

namespace {
class GovernorPalaceProgram : public play::CPlayedGameTest {
 protected:
  GovernorPalaceProgram() : CPlayedGameTest("governor_palace_program") {}
};
}  // namespace

TEST_F(GovernorPalaceProgram, ThePalaceOpensTheGovernorsConversationAndWithStandingTheDaughters) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();

  CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  const CStadtHandle home = trader->GetHomeTown();
  ASSERT_TRUE(home->HasFlags(NTownFlags::kGovernorSeat) && !home->HasFlags(NTownFlags::kViceroySeat))
      << "the free game starts in a governor's seat";
  auto* governor = dynamic_cast<CGovernor*>(GetNPCHandler()->GetElement(home->GetGovernor()));
  auto* daughter = dynamic_cast<CWifeNPC*>(GetNPCHandler()->GetElement(home->GetGovernorFamilyNPC()));
  ASSERT_NE(governor, nullptr);
  ASSERT_NE(daughter, nullptr);

  // A new game opens in its home town; the palace key.
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  ASSERT_EQ(GetGameScreen()->GetCurrentTown(), home);
  const play::SPicture before = program.Grab();
  player.Press(g_DefaultHotkeys[4]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_GOVERNOR));
  CNpcDialog* dialog = GameMenu().GetSharedNpcDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetNPC(), governor->GetHandle());
  EXPECT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_WELCOME);
  const NPlexa::CRect window = dialog->GetScreen()->AbsRect();
  const play::SPicture palace = program.Grab();
  EXPECT_GT(palace.Differing(window, before.At(window.left + 4, window.top + 4), 24, 4), palace.Samples(window, 4) / 4)
      << "the conversation is drawn";
  // The welcome's NEXT, clicked.
  ASSERT_GE(dialog->Page().GetAnswerCount(), 1u);
  ASSERT_TRUE(player.Click(*dialog->GetButton(0)));
  program.Frames(2);
  EXPECT_NE(governor->GetDialogState(), CGovernor::DLG_STATE_WELCOME);
  EXPECT_FALSE(dialog->Page().GetText().empty());
  // Without standing there is no daughter's tab.
  CTabScreen* tabs = GameMenu().GetInterfaceBar()->GetTabWindow();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetTabButton(static_cast<int>(daughter->GetHandle().GetValue())), nullptr);
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_GOVERNOR));

  // With the licence, rank 6 and a friendly name, ten days after her last visit.
  home->GetTradeCounter().BuyLicence(0, home->GetNation());
  trader->SetRank(6);
  trader->SetReputation(home->GetNation(), 80);
  ASSERT_TRUE(daughter->IsAvailable());
  player.Press(g_DefaultHotkeys[4]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_GOVERNOR));
  tabs = GameMenu().GetInterfaceBar()->GetTabWindow();
  ASSERT_NE(tabs, nullptr);
  CIconButton* tab = tabs->GetTabButton(static_cast<int>(daughter->GetHandle().GetValue()));
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(player.Click(*tab));
  program.Frames(2);
  dialog = GameMenu().GetSharedNpcDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetNPC(), daughter->GetHandle());
  EXPECT_EQ(daughter->GetDialogState(), CWifeNPC::DLG_STATE_WIFE_WELCOME_DAUGHTER);
  std::u16string first;
  daughter->GetName(first);
  EXPECT_FALSE(dialog->Page().GetText().empty());
  EXPECT_EQ(dialog->Page().GetAnswerCount(), 1u);
  program.Screenshot("governor-palace.png");
  const play::SPicture withDaughter = program.Grab();
  const NPlexa::CRect herWindow = dialog->GetScreen()->AbsRect();
  EXPECT_GT(withDaughter.Differing(herWindow, before.At(herWindow.left + 4, herWindow.top + 4), 24, 4),
            withDaughter.Samples(herWindow, 4) / 4);
  // Her NEXT: a visit spent together, and her page leaves the room.
  ASSERT_TRUE(player.Click(*dialog->GetButton(0)));
  program.Frames(2);
  EXPECT_EQ(daughter->WifeData().visits, 1);
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_GOVERNOR));
}

// The palace's window is its conversation: the governor's page covers the whole window, its
// caption's plank runs across the window's middle, and no empty part of the window stands beside
// it.
TEST_F(GovernorPalaceProgram, TheGovernorsConversationFillsThePalaceWindow) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  player.Press(g_DefaultHotkeys[4]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_GOVERNOR));
  CTabScreen* tabs = GameMenu().GetInterfaceBar()->GetTabWindow();
  CNpcDialog* dialog = GameMenu().GetSharedNpcDialog();
  ASSERT_TRUE(tabs && tabs->GetScreen() && dialog && dialog->GetScreen());
  const NPlexa::CRect window = tabs->GetScreen()->AbsRect(), page = dialog->GetScreen()->AbsRect();
  EXPECT_EQ(page.left, window.left);
  EXPECT_EQ(page.top, window.top);
  EXPECT_EQ(page.right, window.right);
  EXPECT_EQ(page.bottom, window.bottom);
  // The caption's plank, read in the picture along its middle: dark wood from near the window's
  // left edge to near its right one, centred.
  ASSERT_NE(dialog->Caption(), nullptr);
  const NPlexa::CRect caption = dialog->Caption()->AbsRect();
  const play::SPicture shot = program.Grab();
  const int y = (caption.top + caption.bottom) / 2;
  int left = window.right, right = window.left - 1;
  // (Inside the wooden frame round the window.)
  for (int x = window.left + 14; x < window.right - 14; ++x) {
    const uint32_t c = shot.At(x, y);
    // The plank's brown, neither the parchment nor the letters.
    if ((c >> 16 & 0xFF) < 0x90 && (c >> 16 & 0xFF) > (c & 0xFF) + 10) left = std::min(left, x), right = std::max(right, x);
  }
  ASSERT_LE(left, right) << "no caption plank";
  EXPECT_LT(left - window.left, 40) << "the plank begins " << left - window.left << " pixels into the window";
  EXPECT_LT(window.right - right, 40) << "the plank ends " << window.right - right << " pixels before the window's edge";
}

// The governor's errand, played by hand: offered in his palace and accepted by a click on its
// first answer; the bricks it asks for lie in the start convoy in the port (bought in another
// port), and at the next call the governor takes them and pays the 2,500 gold of his offer.
TEST_F(GovernorPalaceProgram, TheGovernorTakesTheBricksOfHisErrandAndPaysForThem) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  const CStadtHandle home = trader->GetHomeTown();
  auto* governor = dynamic_cast<CGovernor*>(GetNPCHandler()->GetElement(home->GetGovernor()));
  ASSERT_NE(governor, nullptr);
  // A player the governor gives errands to: the town's licence (his start town's), rank 2 and a
  // good name.
  trader->SetRank(2);
  trader->SetReputation(home->GetNation(), 60);
  // What the scripts pay him, as his account books it.
  struct SPayments {
    int32_t gold = 0;
    explicit SPayments(const CAccount& account) {
      GetWorldObservers().booking = [this, &account](const SAccountBooking& booking) {
        if (booking.account == &account && booking.kind == SAccountBooking::kBook && booking.category == CAccount::kScripts)
          gold += booking.moneyAfter - booking.moneyBefore;
      };
    }
    ~SPayments() { GetWorldObservers().booking = nullptr; }
  } paid(trader->GetAccount());
  // The errand offered in the town, as the mission handler offers it when a convoy comes in.
  GetMissionsEnv().DoString(("ERRAND = Global_CreateMission('GovernorErrand', " + std::to_string(int32_t(home.GetValue())) + ")").c_str(),
                            "test");
  const auto errand = [] {
    NKestrand::CLuaState& env = GetMissionsEnv();
    env.DoString("__state = MISSION_TABLE[ERRAND] and MISSION_TABLE[ERRAND].STATE or -1", "test");
    env.GetGlobal("__state");
    const int32_t state = static_cast<int32_t>(env.ToNumber(-1));
    env.Pop(1);
    return state;
  };
  ASSERT_EQ(errand(), 1);

  // The palace: the governor's topics answered until his errand, accepted.
  play::CPlayHarness& player = Player();
  player.Press(g_DefaultHotkeys[4]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_GOVERNOR));
  CNpcDialog* dialog = GameMenu().GetSharedNpcDialog();
  ASSERT_NE(dialog, nullptr);
  for (int i = 0; i < 12 && governor->GetDialogState() != CGovernor::DLG_STATE_MISSION_OFFER; ++i) {
    ASSERT_GE(dialog->ButtonCount(), 1);
    ASSERT_TRUE(player.Click(*dialog->GetButton(dialog->ButtonCount() == 2 ? 1 : 0)));
    program.Frames(1);
  }
  ASSERT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_MISSION_OFFER);
  ASSERT_EQ(dialog->ButtonCount(), 2);
  ASSERT_TRUE(player.Click(*dialog->GetButton(0)));
  program.Frames(1);
  EXPECT_EQ(errand(), 2) << "accepted";
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
  ASSERT_NO_FATAL_FAILURE(AnswerBox());  // the goods he asks for
  program.Frames(2);

  // The next call, with the bricks aboard the convoy in the port.
  CKonvoi* convoy = trader->GetConvoys().begin()->Get();
  ASSERT_NE(convoy, nullptr);
  convoy->AddGoods(NGoods::LEHMZIEGEL, 45);
  player.Press(g_DefaultHotkeys[4]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_GOVERNOR));
  dialog = GameMenu().GetSharedNpcDialog();
  for (int i = 0; i < 4 && governor->GetDialogState() != CGovernor::DLG_STATE_MISSION_REPORT; ++i) {
    ASSERT_GE(dialog->ButtonCount(), 1);
    ASSERT_TRUE(player.Click(*dialog->GetButton(0)));
    program.Frames(1);
  }
  ASSERT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_MISSION_REPORT);
  program.Frames(1);
  program.Screenshot("governor-errand-report.png");
  bool thanked = false;
  for (const char* key : {"ID_NPC_GOV_MISSION_COMPLETED_OK_00", "ID_NPC_GOV_MISSION_COMPLETED_OK_01",
                          "ID_NPC_GOV_MISSION_COMPLETED_OK_02"})
    thanked = thanked || dialog->Page().GetText() == NPlexa::g_pStringMgr->GetText(key);
  EXPECT_TRUE(thanked);
  EXPECT_EQ(errand(), -1) << "done and over";
  EXPECT_EQ(paid.gold, 2500);
  EXPECT_EQ(convoy->GetGoods(NGoods::LEHMZIEGEL), 5);
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
}
