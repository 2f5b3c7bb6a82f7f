// Tooltips at the edges of the screen in a game played by hand: a free game started from the
// menu at 1024 x 768; the mouse held over the map's switch in the bar's lower right corner in the
// start town (docs/screens/tooltip.png), then, on the chart with the start convoy picked, over
// the lowest tabs of the control interface, until their tooltips show. Each tooltip lies wholly
// on the screen, and the picture shows it there. A tooltip goes with the mouse off its control,
// and when the in-game menu opens over it with the mouse still there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "Frontend2D/Drawables/ExTooltip.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Ingame/ControlInterface.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/MainMenu/MainMenu.h"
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
  // From the start town to the chart, the start convoy picked: the bar's control interface.
  void ConvoyOnTheChart(CControlInterface*& bar) {
    ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
    CSeekarteStadt* marker = nullptr;
    CConvoyHandle convoy;
    ASSERT_NO_FATAL_FAILURE(PickStartConvoy(marker, convoy));
    program.Frames(2);
    bar = dynamic_cast<CControlInterface*>(GameMenu().GetInterfaceBar()->GetControlInterface());
    ASSERT_NE(bar, nullptr);
  }
  // No tooltip is shown, in the window or in the picture: of the pixels the tooltip changed
  // (`without` it, `withTip`), most are nearer to what lay there without it (a picture of the
  // game behind the in-game menu is toned, so nearness counts, not equality).
  ::testing::AssertionResult Gone(const NPlexa::CRect& tip, const play::SPicture& without, const play::SPicture& withTip) {
    if (Tooltips().Showing()) return ::testing::AssertionFailure() << "showing " << Tooltips().Showing()->Name();
    if (Tooltips().TooltipDrawable() && Tooltips().TooltipDrawable()->IsShown())
      return ::testing::AssertionFailure() << "the tooltip window is shown";
    const auto distance = [](uint32_t a, uint32_t b) {
      int d = 0;
      for (int shift : {0, 8, 16}) d += std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
      return d;
    };
    const play::SPicture now = program.Grab();
    int changed = 0, kept = 0;
    for (int y = tip.top; y < tip.bottom; ++y)
      for (int x = tip.left; x < tip.right; ++x) {
        const uint32_t before = without.At(x, y), tooltip = withTip.At(x, y), pixel = now.At(x, y);
        if (distance(before, tooltip) < 90) continue;
        ++changed;
        kept += distance(pixel, tooltip) < distance(pixel, before);
      }
    if (changed < 50) return ::testing::AssertionFailure() << "the tooltip changed only " << changed << " pixels";
    if (kept * 2 >= changed)
      return ::testing::AssertionFailure() << "the picture keeps it: " << kept << " of " << changed << " pixels";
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
  CControlInterface* bar = nullptr;
  ASSERT_NO_FATAL_FAILURE(ConvoyOnTheChart(bar));
  for (const int tab : {CControlInterface::kAutoTradeTab, CControlInterface::kAttackTab})
    ASSERT_NO_FATAL_FAILURE(expectOnScreen(bar->GetTabButton(tab), nullptr));
}

// The crew tab's tooltip on the chart goes when the mouse leaves the tab, and when Escape opens
// the in-game menu with the mouse still on it; neither the window nor the picture keeps it.
TEST_F(TooltipsProgram, ATooltipGoesWithTheMouseOffItsControlAndUnderTheInGameMenu) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  CControlInterface* bar = nullptr;
  ASSERT_NO_FATAL_FAILURE(ConvoyOnTheChart(bar));
  const NPlexa::CDrawable* crew = bar->GetTabButton(CControlInterface::kCrewTab);
  ASSERT_NE(crew, nullptr);
  const NPlexa::CRect tab = crew->AbsRect();
  // Off the tab: a point of the bar beside it, which has no tooltip of its own.
  std::optional<NPlexa::CPoint> beside;
  for (int dx = 4; dx < 120 && !beside; dx += 4)
    for (const NPlexa::CPoint p : {NPlexa::CPoint{tab.right + dx, (tab.top + tab.bottom) / 2},
                                   NPlexa::CPoint{tab.left - dx, (tab.top + tab.bottom) / 2}})
      if (const NPlexa::CDrawable* d = Player().Reaches(p); !beside && d != crew && d && d->TooltipText().empty())
        beside = p;
  ASSERT_TRUE(beside);

  // (a) The mouse moves off the tab.
  Player().MoveTo(*beside);
  program.Frames(1);
  const play::SPicture without = program.Grab();
  ASSERT_TRUE(Hover(*crew));
  const NPlexa::CRect tip = Shown();
  ASSERT_GT(tip.Width(), 20);
  const play::SPicture withTip = program.Grab();
  Player().MoveTo(*beside);
  program.Frames(1);
  EXPECT_TRUE(Gone(tip, without, withTip)) << "off the tab";

  // (b) Escape opens the in-game menu with the mouse still on the tab: the tooltip goes, and does
  // not come back with the quit question.
  ASSERT_TRUE(Hover(*crew));
  const NPlexa::CPoint on = Player().Window().GetMousePos();
  Player().Press(win::VK_ESCAPE);
  ASSERT_TRUE(program.Until(
      [&] { return Menu() && Menu()->Page() == CMainMenu::PAGE_IN_GAME && !Menu()->Board()->IsBusy(); }, 600));
  program.Frames(1);
  ASSERT_EQ(Player().Window().GetMousePos(), on) << "the mouse rests where it was";
  EXPECT_TRUE(Gone(tip, without, withTip)) << "under the in-game menu";
  ASSERT_TRUE(Player().Click("MAT_MenuBtn_" + std::to_string(CMainMenu::BUTTON_EXIT)));
  ASSERT_TRUE(program.Until([&] { return Menu()->HasMessage(); }, 100));
  program.Frames(1);
  EXPECT_TRUE(Gone(tip, without, withTip)) << "under the quit question";
  program.Screenshot("tooltip-menu.png");
}
