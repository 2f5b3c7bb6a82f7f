// The harbour's ship transfer and the help in a game played by hand, through the game window's
// messages: a free game started from the menu, the start convoy picked on the chart by its
// town's anchor and the start town entered by a click on its picture; a right click on the
// town's ground opens the ship transfer with the convoy's ships, Escape closes it; the help key
// held shows the help over the town and pauses the game, and letting it go resumes it. A right
// click closes the topmost window and nothing behind it acts on the same click: the trade
// window opened by its key closes without the ship transfer opening in its place, and the ship
// transfer closes for good, clicked inside or outside. With
// CORVALA_SCREENSHOT_DIR set the pictures are written there as transfer.png and help.png.

#include <gtest/gtest.h>

#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Screens/Shipyard/SchiffsTransfer.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Synchronisation/Synchronisation.h"
#include "support/MarkerPoints.h"
#include "support/PlayedGame.h"

namespace {
constexpr uint32_t kWhite = 0xFFFFFF;

class TownClicksProgram : public play::CPlayedGameTest {
 protected:
  TownClicksProgram() : CPlayedGameTest("town_clicks_program") {}
  // The start convoy picked on the chart by its town's anchor, and the town entered again by a
  // click on its picture.
  void EnterStartTownWithItsConvoy(CConvoyHandle& convoy) {
    ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
    CSeekarteStadt* marker = nullptr;
    ASSERT_NO_FATAL_FAILURE(PickStartConvoy(marker, convoy));
    Player().ClickAt(play::PicturePoint(*marker));
    program.Frames(2);
    ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
    ASSERT_EQ(GetGameScreen()->GetCurrentTown(), GetPlayerHandle().Get()->GetHomeTown());
    ASSERT_EQ(GetGameScreen()->GetSelectionManager()->GetFirstConvoy(), convoy);
  }
  // The middle of the bar's tab window, where a click reaches the window.
  NPlexa::CPoint InsideTabWindow() {
    const NPlexa::CDrawable* window = GameMenu().GetInterfaceBar()->GetTabWindow()->GetScreen();
    const NPlexa::CRect r = window->AbsRect();
    const NPlexa::CPoint middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    EXPECT_TRUE(play::IsPartOf(Player().Reaches(middle), *window));
    return middle;
  }
  // A point of the town above the bar that the tab window does not cover (its modal background
  // may).
  NPlexa::CPoint OutsideTabWindow() {
    const NPlexa::CDrawable* window = GameMenu().GetInterfaceBar()->GetTabWindow()->GetScreen();
    for (NPlexa::CPoint p : {NPlexa::CPoint{20, 300}, NPlexa::CPoint{1000, 300}, NPlexa::CPoint{512, 60}})
      if (!play::IsPartOf(Player().Reaches(p), *window)) return p;
    ADD_FAILURE() << "the window covers the town";
    return {};
  }
  // A point of the town's ground that a click reaches: the town view itself.
  NPlexa::CPoint Ground() {
    for (NPlexa::CPoint p : {NPlexa::CPoint{512, 320}, NPlexa::CPoint{300, 300}, NPlexa::CPoint{760, 300}})
      if (Player().Reaches(p) == GetLightningView()) return p;
    ADD_FAILURE() << "no point of the town view reaches it";
    return {};
  }
};
}  // namespace

TEST_F(TownClicksProgram, ARightClickOnTheGroundMovesShipsAndTheHeldHelpKeyPauses) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(EnterStartTownWithItsConvoy(convoy));

  // A right click on the ground: the convoy's ships with the harbour's.
  player.ClickAt(Ground(), play::CPlayHarness::RIGHT);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_TRANSFER));
  const auto& pages = GameMenu().Slot(MENU_WND_TRANSFER).pages;
  ASSERT_EQ(pages.size(), 1u);
  auto* ships = dynamic_cast<CSchiffsTransfer*>(pages.front().get());
  ASSERT_NE(ships, nullptr);
  EXPECT_EQ(ships->GetMode(), CSchiffsTransfer::kHarbourMode);
  EXPECT_EQ(ships->GetPartnerHandle(1), convoy.GetValue());
  const CKonvoi* k = convoy.Get();
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(ships->Cards(1).size(), size_t(k->GetShipCount()));
  program.Frames(2);
  program.Screenshot("transfer.png");
  {
    const play::SPicture shot = program.Grab();
    const NPlexa::CRect window = GameMenu().GetInterfaceBar()->GetTabWindow()->GetScreen()->AbsRect();
    EXPECT_GT(shot.Differing(window, kWhite, 24, 4), shot.Samples(window, 4) * 3 / 4) << "the window over the town";
    for (const auto& card : ships->Cards(1))
      EXPECT_GT(shot.Differing(card->drawable->AbsRect(), shot.At(card->drawable->AbsRect().left + 2,
                                                                  card->drawable->AbsRect().top + 2), 40, 2),
                20)
          << "the card's symbol and bars";
  }
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TRANSFER));
  EXPECT_EQ(GameMenu().GetOpenCount(), 0);

  // The help key held: the help over the town, the game paused; let go, it runs again.
  ASSERT_TRUE(GetSynchronisation().IsRunning());
  const int help = g_DefaultHotkeys[25];
  player.KeyDown(help);
  program.Frames(2);
  ASSERT_NE(GameMenu().GetHelpWindow(), nullptr);
  EXPECT_FALSE(GetSynchronisation().IsRunning());
  program.Screenshot("help.png");
  {
    const play::SPicture shot = program.Grab();
    const NPlexa::CRect window = GameMenu().GetHelpWindow()->GetScreen()->AbsRect();
    EXPECT_GT(shot.Differing(window, kWhite, 24, 4), shot.Samples(window, 4) * 3 / 4) << "the help's parchment";
    const NPlexa::CRect text = player.Find("HLP_Content_04")->AbsRect();
    const uint32_t parchment = shot.At(text.right - 2, text.bottom - 2);
    EXPECT_GT(shot.Differing(text, parchment, 60, 1), 300) << "the town's keys written";
  }
  player.KeyUp(help);
  program.Frames(2);
  EXPECT_EQ(GameMenu().GetHelpWindow(), nullptr);
  EXPECT_TRUE(GetSynchronisation().IsRunning());
}

TEST_F(TownClicksProgram, ARightClickClosesTheTopmostWindowAndNothingBehindItActsOnTheClick) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(EnterStartTownWithItsConvoy(convoy));
  const auto nothingOpen = [this] {
    EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TRADE));
    EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TRANSFER));
    EXPECT_EQ(GameMenu().GetOpenCount(), 0);
    EXPECT_EQ(GameMenu().GetModalCount(), 0);
  };

  // The trade key, then a right click inside the trade window: it closes, and the town behind
  // it does not take the click for an order to show the ships.
  player.Press(g_DefaultHotkeys[2]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_TRADE));
  player.ClickAt(InsideTabWindow(), play::CPlayHarness::RIGHT);
  program.Frames(2);
  nothingOpen();

  // The ship transfer, opened by a right click on the ground, closes for good under a right
  // click inside it and under one outside it.
  for (const bool inside : {true, false}) {
    player.ClickAt(Ground(), play::CPlayHarness::RIGHT);
    program.Frames(2);
    ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_TRANSFER)) << inside;
    const NPlexa::CRect window = GameMenu().GetInterfaceBar()->GetTabWindow()->GetScreen()->AbsRect();
    const play::SPicture open = program.Grab();
    player.ClickAt(inside ? InsideTabWindow() : OutsideTabWindow(), play::CPlayHarness::RIGHT);
    program.Frames(2);
    nothingOpen();
    // The town shows again where the window stood.
    const play::SPicture closed = program.Grab();
    int changed = 0, samples = 0;
    for (int y = std::max(window.top, 0); y < std::min(window.bottom, closed.height); y += 8)
      for (int x = std::max(window.left, 0); x < std::min(window.right, closed.width); x += 8, ++samples)
        changed += closed.At(x, y) != open.At(x, y);
    EXPECT_GT(changed, samples / 2) << inside;
  }
}
