// A mission's goods popup in a scenario begun in the menu and played by hand: the Crown's
// commission of "The Governor's Trust" asks for three goods a few seconds into the game. Its box
// is as high as its text and its goods: the whole text shows above the goods, with no scroll
// bar, and its button answers it.

#include <gtest/gtest.h>

#include <string>

#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Questions/QuestionStore.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"
#include "support/PlayedGame.h"

namespace {

class GoodsPopupProgram : public play::CPlayedGameTest {
 protected:
  GoodsPopupProgram() : CPlayedGameTest("goods_popup_program") {}
};

TEST_F(GoodsPopupProgram, TheCommissionsGoodsPopupShowsItsWholeTextAboveItsGoods) {
  ASSERT_NO_FATAL_FAILURE(StartScenario(0));  // The Governor's Trust
  // The boxes before it answered, until the commission asks.
  const std::u16string title = NPlexa::g_pStringMgr->GetText("ID_MISSION_COMMISSION_TITLE");
  CGenericDialog* popup = nullptr;
  for (int i = 0; i < 400 && !popup; ++i) {
    program.Frames(1);
    if (GameMenu().MessageBoxes().empty()) continue;
    CGenericDialog* box = GameMenu().MessageBoxes().front().box;
    if (box->Caption() && box->Caption()->Text() == title)
      popup = box;
    else
      ASSERT_TRUE(Player().Click(*box->GetButton(0)));
  }
  ASSERT_NE(popup, nullptr);
  program.Frames(1);
  program.Screenshot("goods-popup.png");

  EXPECT_FALSE(popup->IsTextScrolling()) << "a short text in a box that can grow";
  const NPlexa::CRect text = popup->TextBox()->AbsRect();
  const NPlexa::CDrawable* goods = Player().Find("WAREN_MENGEN");
  ASSERT_NE(goods, nullptr);
  const NPlexa::CRect panel = goods->AbsRect();
  const NPlexa::CRect button = popup->GetButton(0)->AbsRect();
  const NPlexa::CRect box = popup->GetScreen()->AbsRect();
  EXPECT_LE(text.bottom, panel.top) << "the goods below the whole text";
  EXPECT_LE(panel.bottom, button.top) << "the button below the goods";
  EXPECT_LE(button.bottom, box.bottom);
  EXPECT_GT(text.Height(), popup->TextBox()->GetTextHeight() - 1) << "every line of the text shows";
  ASSERT_TRUE(Player().Click(*popup->GetButton(0)));
  EXPECT_TRUE(GameMenu().MessageBoxes().empty());
}

}  // namespace
