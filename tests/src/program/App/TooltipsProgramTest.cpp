// Tooltips at the edges of the screen in a game played by hand: a free game started from the
// menu at 1024 x 768; the mouse held over the map's switch in the bar's lower right corner in the
// start town (docs/screens/tooltip.png), then, on the chart with the start convoy picked, over
// the lowest tabs of the control interface, until their tooltips show. Each tooltip lies wholly
// on the screen, and the picture shows it there.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "Frontend2D/Drawables/ExTooltip.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Ingame/ControlInterface.h"
#include "plexa/TTipDrawable.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBoxEx.h"
#include "support/PlayedGame.h"

namespace {
class TooltipsProgram : public play::CPlayedGameTest {
 protected:
  TooltipsProgram() : CPlayedGameTest("tooltips_program") {}

  NPlexa::CTTipManager& Tooltips() { return Player().State()->GetTTipManager(); }
  // What of the tooltip window shows: the extended tooltip draws only its text box.
  NPlexa::CRect Shown() {
    const NPlexa::CTTipDrawable* window = Tooltips().TooltipDrawable();
    if (!window) return {};
    if (const auto* extended = dynamic_cast<const CExTooltip*>(window); extended && extended->TextBox())
      return extended->TextBox()->AbsRect();
    return window->AbsRect();
  }
  // The mouse held over a point of the control that reaches it until the control's tooltip
  // shows; false when it does not come.
  ::testing::AssertionResult Hover(const NPlexa::CDrawable& control) {
    const std::optional<NPlexa::CPoint> point = Player().ClickPoint(control);
    if (!point) return ::testing::AssertionFailure() << "no point reaches " << control.Name();
    Player().MoveTo(*point);
    if (!program.UntilUndrawn([&] { return Tooltips().Showing() == &control; }, 20))
      return ::testing::AssertionFailure() << "no tooltip over " << control.Name();
    program.Frames(1);
    return ::testing::AssertionSuccess();
  }
};
}  // namespace

TEST_F(TooltipsProgram, TooltipsAtTheLowerAndRightEdgesStayOnTheScreen) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  const NPlexa::CRect display = Player().Display();
  ASSERT_EQ(display, (NPlexa::CRect{0, 0, 768, 1024}));
  // The game's own tooltip window, kept to the screen the game runs on.
  const auto* extended = dynamic_cast<const CExTooltip*>(Tooltips().TooltipDrawable());
  ASSERT_NE(extended, nullptr);
  EXPECT_EQ(extended->Name(), "Vorlune_Tooltip");
  EXPECT_EQ(extended->Bounds(), display);
  const NPlexa::CPoint away{display.Width() / 2, display.Height() / 3};
  // The mouse held over the control until its tooltip shows: it lies wholly on the screen, and
  // the picture shows it there (most of its rectangle changed).
  const auto expectOnScreen = [&](const NPlexa::CDrawable* control, const char* picture) {
    ASSERT_NE(control, nullptr);
    SCOPED_TRACE(control->Name());
    ASSERT_FALSE(control->TooltipText().empty());
    Player().MoveTo(away);
    program.Frames(1);
    ASSERT_EQ(Tooltips().Showing(), nullptr);
    const play::SPicture before = program.Grab();
    ASSERT_TRUE(Hover(*control));
    const NPlexa::CRect tip = Shown();
    EXPECT_GT(tip.Width(), 20);
    EXPECT_GE(tip.left, display.left);
    EXPECT_GE(tip.top, display.top);
    EXPECT_LE(tip.right, display.right);
    EXPECT_LE(tip.bottom, display.bottom);
    const play::SPicture after = program.Grab();
    int changed = 0;
    for (int y = std::max(tip.top, 0); y < std::min(tip.bottom, after.height); ++y)
      for (int x = std::max(tip.left, 0); x < std::min(tip.right, after.width); ++x)
        changed += after.At(x, y) != before.At(x, y);
    EXPECT_GT(changed, tip.Width() * tip.Height() / 2);
    if (picture) program.Screenshot(picture);
  };

  // In the town: the switch of the map in the bar's lower right corner.
  ASSERT_NO_FATAL_FAILURE(expectOnScreen(Player().Find("MAP_Select"), "tooltip.png"));

  // On the chart, the start convoy picked: the two lowest tabs of the control interface.
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  CSeekarteStadt* marker = nullptr;
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(PickStartConvoy(marker, convoy));
  program.Frames(2);
  auto* bar = dynamic_cast<CControlInterface*>(GameMenu().GetInterfaceBar()->GetControlInterface());
  ASSERT_NE(bar, nullptr);
  for (const int tab : {CControlInterface::kAutoTradeTab, CControlInterface::kAttackTab})
    ASSERT_NO_FATAL_FAILURE(expectOnScreen(bar->GetTabButton(tab), nullptr));
}
