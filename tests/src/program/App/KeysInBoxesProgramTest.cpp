// A box the player types into holds the game's keys, in a free game begun in the menu and
// played by hand: Escape leaves the box and gives the keys back, and the next Escape closes the
// window, as it does with no box in use.

#include <gtest/gtest.h>

#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "plexa/EditBox.h"
#include "support/PlayedGame.h"
#include "win/Keys.h"

namespace {

class KeysInBoxesProgram : public play::CPlayedGameTest {
 protected:
  KeysInBoxesProgram() : CPlayedGameTest("keys_in_boxes_program") {}
};

TEST_F(KeysInBoxesProgram, EscapeLeavesTheWarehouseBoxAndThenClosesTheWindow) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  constexpr int32_t kWarehouseAction = 5, kSellTab = 0x9900;
  Player().Press(g_DefaultHotkeys[kWarehouseAction]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_WAREHOUSE));
  CTabScreen* window = GameMenu().GetInterfaceBar()->GetTabWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GetTabButton(kSellTab), nullptr);
  ASSERT_TRUE(Player().Click(*static_cast<NPlexa::CDrawable*>(window->GetTabButton(kSellTab))));
  program.Frames(1);
  // Wheat sold by the office: its row's boxes show; the player types a limit into one.
  ASSERT_TRUE(Player().Click("LWV_IcnBtn_00"));
  program.Frames(1);
  auto* box = dynamic_cast<NPlexa::CEditBox*>(Player().Find("LWV_Edit_Fass_00"));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(Player().Click(*box));
  ASSERT_TRUE(box->HasFocus());
  EXPECT_TRUE(GetGameScreen()->IsInputLocked());
  Player().Type(u"25");
  EXPECT_EQ(box->Text(), u"025");  // after the limit the page showed

  Player().Press(win::VK_ESCAPE);
  program.Frames(1);
  EXPECT_FALSE(box->HasFocus());
  EXPECT_FALSE(GetGameScreen()->IsInputLocked()) << "the box gives the game its keys back";
  EXPECT_TRUE(GameMenu().IsOpen(MENU_WND_WAREHOUSE));
  Player().Press(win::VK_ESCAPE);
  program.Frames(1);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_WAREHOUSE));
}

}  // namespace
