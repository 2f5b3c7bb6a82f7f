// A mission's figure in the tavern of a free game begun in the menu, talked to by hand: the
// sailor of the shipped rumour, once the player's answer has sent him on his way, says goodbye
// on a page with nothing more to answer, instead of offering his withdrawn rumour again; he is
// gone when the player leaves the talk.

#include <gtest/gtest.h>

#include <string>

#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Npc/NpcDialog.h"
#include "Simulation/Haendler.h"
#include "missions/ScriptEnvironment.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCServices.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"
#include "support/PlayedGame.h"
#include "win/Keys.h"

namespace {

class TavernFigureProgram : public play::CPlayedGameTest {
 protected:
  TavernFigureProgram() : CPlayedGameTest("tavern_figure_program") {}
};

TEST_F(TavernFigureProgram, TheSailorSentOnHisWayLeavesAPageWithNothingToAnswer) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  const CStadtHandle home = GetPlayerHandle().Get()->GetHomeTown();
  // The rumour offered in the start town, as the mission handler offers it: its sailor.
  const auto offerRumour = [&] {
    GetMissionsEnv().DoString(
        ("Global_CreateMission('TavernRumour', " + std::to_string(int64_t(home.GetValue())) + ")").c_str(), "test");
    CNPCHandle sailor;
    for (CNPC* npc = GetNPCHandler()->GetFirst(); npc; npc = GetNPCHandler()->GetNext(npc->GetHandle()))
      if (npc->GetType() == CNPC::TYPE_TAVERN) sailor = npc->GetHandle();
    return sailor;
  };
  struct SCase {
    const char* name;
    int answers;  // the answers clicked before the one that sends him away
  };
  // Declined at once, or taken up to its last page and thanked.
  for (const SCase c : {SCase{"declined", 0}, SCase{"thanked", 2}}) {
    SCOPED_TRACE(c.name);
    const CNPCHandle sailor = offerRumour();
    ASSERT_NE(sailor, CNPCHandle());
    Player().Press(g_DefaultHotkeys[8]);
    program.Frames(2);
    ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_TAVERN));
    CTabScreen* tavern = GameMenu().GetInterfaceBar()->GetTabWindow();
    ASSERT_NE(tavern->FindTab(int32_t(sailor.GetValue())), nullptr);
    ASSERT_TRUE(Player().Click(*static_cast<NPlexa::CDrawable*>(tavern->GetTabButton(int32_t(sailor.GetValue())))));
    program.Frames(2);
    CNpcDialog* dialog = GameMenu().GetSharedNpcDialog();
    ASSERT_EQ(dialog->GetNPC(), sailor);
    ASSERT_EQ(dialog->ButtonCount(), 2);
    for (int i = 0; i < c.answers; ++i) {
      ASSERT_GE(dialog->ButtonCount(), 1);
      ASSERT_TRUE(Player().Click(*dialog->GetButton(0)));
      program.Frames(1);
    }
    ASSERT_TRUE(Player().Click(*dialog->GetButton(c.answers ? 0 : 1)));
    program.Frames(1);
    EXPECT_EQ(dialog->ButtonCount(), 0) << "nothing more to answer";
    EXPECT_EQ(dialog->Page().GetText(), NPlexa::g_pStringMgr->GetText("ID_MISSION_RUMOUR_GONE"));
    EXPECT_TRUE(GetNPCServices().Exists(sailor)) << "he leaves when the talk ends";
    Player().Press(win::VK_ESCAPE);
    program.Frames(2);
    EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TAVERN));
    EXPECT_FALSE(GetNPCServices().Exists(sailor));
  }
}

}  // namespace
