// The top bar's speed in a game played by hand: the start town's page of a free game, its game
// speed raised step by step by clicks on "+" and run fast by the held Space key; at every speed
// the label between "-" and "+" shows the whole of its text, inside its place and clear of both
// buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Screens/Interface/TopMenuBar.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/Font.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "support/PlayHarness.h"
#include "support/PlayedGame.h"

namespace {
class TopBarProgram : public play::CPlayedGameTest {
 protected:
  TopBarProgram() : CPlayedGameTest("top_bar_program") {}

  // The label read as the player reads it: its text, which fits its place, and its letters in
  // the picture, which stand inside the box, clear of its edges, and in its middle.
  void ExpectSpeedShown(play::CPlayHarness& player, const char16_t* figure) {
    auto* label = dynamic_cast<NPlexa::CTextBox*>(player.Find("TMB_SpeedTxt"));
    ASSERT_NE(label, nullptr);
    const std::u16string text = NPlexa::g_pStringMgr->Format("IDCV_SIM_SPEED_X", {figure});
    EXPECT_EQ(label->Text(), text);
    const NPlexa::CRect box = label->AbsRect();
    ASSERT_NE(label->GetFont(), nullptr);
    EXPECT_LE(label->GetFont()->GetStrSize(text).x, box.AbsWidth() - 4) << "the text is wider than its place";
    const NPlexa::CRect minus = player.Find("TMB_Minus")->AbsRect(), plus = player.Find("TMB_Plus")->AbsRect();
    EXPECT_GE(box.left, minus.right) << "the label lies under \"-\"";
    EXPECT_LE(box.right, plus.left) << "the label lies under \"+\"";
    const play::SPicture shot = program.Grab();
    int left = box.right, right = box.left - 1;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) {
        const uint32_t c = shot.At(x, y);
        // The letters' light colour (FONT_WHITE_12), not the wood behind them.
        if ((c >> 16 & 0xFF) > 0xC0 && (c >> 8 & 0xFF) > 0xB0 && (c & 0xFF) > 0x80) left = std::min(left, x), right = std::max(right, x);
      }
    ASSERT_LE(left, right) << "no letters in the label";
    EXPECT_GT(left, box.left + 1) << "the letters run out of the box on the left";
    EXPECT_LT(right, box.right - 2) << "the letters run out of the box on the right";
    EXPECT_NEAR((left + right) / 2, (box.left + box.right) / 2, 3) << "the text stands in the middle";
  }
};
}  // namespace

TEST_F(TopBarProgram, TheSpeedLabelShowsEverySpeedWholeBetweenItsButtons) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  program.Frames(5);
  while (!GameMenu().MessageBoxes().empty()) ASSERT_NO_FATAL_FAILURE(AnswerBox());
  program.Frames(2);
  ASSERT_NO_FATAL_FAILURE(ExpectSpeedShown(player, u"1"));
  for (const char16_t* figure : {u"5", u"10", u"20"}) {
    ASSERT_TRUE(player.Click("TMB_Plus"));
    program.Frames(2);
    ASSERT_NO_FATAL_FAILURE(ExpectSpeedShown(player, figure));
  }
  // Held Space runs the game fast.
  player.KeyDown(win::VK_SPACE);
  ASSERT_TRUE(GetSynchronisation().IsFastForward());
  program.Frames(2);
  ASSERT_NO_FATAL_FAILURE(ExpectSpeedShown(player, u"100"));
  player.KeyUp(win::VK_SPACE);
  program.Frames(2);
  ASSERT_NO_FATAL_FAILURE(ExpectSpeedShown(player, u"20"));
}
