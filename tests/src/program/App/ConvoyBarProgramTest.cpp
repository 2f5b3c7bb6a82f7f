// The bar along the bottom and the convoy it shows, in a game played by hand through the game
// window's messages: a free game started from the menu opens in the home town with the start
// convoy selected and shown in the bar. Under the build menu a tree is placed, the placement
// ended with the right button, and a click on the town's open ground lets the convoy go (the
// bar's panel lies under the menu's window then). Once the menu is closed the bar shows what
// is selected, and the trade key trades with what the bar shows.

#include <gtest/gtest.h>

#include <optional>

#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/ControlInterface.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Screens/Buildings/BauMenu.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/Stadt.h"
#include "support/PlayedGame.h"

namespace {
constexpr int kBuildingsTab = 0x1234, kWarehouseTab = 17;

class ConvoyBarProgram : public play::CPlayedGameTest {
 protected:
  ConvoyBarProgram() : CPlayedGameTest("convoy_bar_program") {}
  CBauMenu* BuildMenu() {
    const auto& pages = GameMenu().Slot(MENU_WND_CONSTRUCTION).pages;
    return pages.empty() ? nullptr : dynamic_cast<CBauMenu*>(pages.front().get());
  }
  CControlInterface* Bar() { return dynamic_cast<CControlInterface*>(GameMenu().GetInterfaceBar()->GetControlInterface()); }
  CConvoyHandle Selected() { return GetGameScreen()->GetSelectionManager()->GetFirstConvoy(); }
  // A left click at each point of a coarse grid over the town view, until one does what `done`
  // waits for; the point, or none.
  std::optional<NPlexa::CPoint> ClickTownUntil(const std::function<bool()>& done) {
    for (int y = 120; y < 560; y += 40)
      for (int x = 40; x < 1000; x += 48) {
        const NPlexa::CPoint p{x, y};
        if (Player().Reaches(p) != GetLightningView()) continue;
        Player().ClickAt(p);
        program.Frames(1);
        if (done()) return p;
      }
    return std::nullopt;
  }
  // Pixels of the health bar's red in the area.
  static int Red(const play::SPicture& picture, const NPlexa::CRect& area) {
    int n = 0;
    picture.ForSamples(area, 1, [&](uint32_t c) { n += (c >> 16 & 0xFF) > 150 && (c >> 8 & 0xFF) < 80 && (c & 0xFF) < 80; });
    return n;
  }
};
}  // namespace

TEST_F(ConvoyBarProgram, AConvoyLetGoUnderTheBuildMenuLeavesTheBarAndTheTradeWithTheWarehouse) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  program.Frames(2);
  const CConvoyHandle start = Selected();
  ASSERT_NE(start.Get(), nullptr);
  ASSERT_NE(Bar(), nullptr);
  ASSERT_EQ(Bar()->GetConvoy(), start);
  ASSERT_EQ(Bar()->GetHeadKind(), CControlInterface::kOwnConvoy);
  const NPlexa::CRect head = Bar()->GetScreen()->AbsRect();
  const int shownRed = Red(program.Grab(), head);
  EXPECT_GT(shownRed, 30) << "the convoy's health bar in the bar";

  // The build menu: a tree placed, the placement ended by the right button.
  player.Press(g_DefaultHotkeys[11]);
  program.Frames(2);
  CBauMenu* menu = BuildMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(player.Click(*GameMenu().GetInterfaceBar()->GetTabWindow()->GetTabButton(kBuildingsTab)));
  program.Frames(2);
  ASSERT_EQ(menu->Costs(4).type, NBuildings::kTree);
  ASSERT_TRUE(player.Click(*menu->Button(4)));
  program.Frames(2);
  ASSERT_TRUE(menu->IsPlacing());
  CStadt& town = *GetGameScreen()->GetCurrentTown().Get();
  const size_t houses = town.GetHouseList().GetHandles().size();
  const std::optional<NPlexa::CPoint> tree =
      ClickTownUntil([&] { return town.GetHouseList().GetHandles().size() > houses; });
  ASSERT_TRUE(tree.has_value()) << "no tree placed";
  player.ClickAt(*tree, play::CPlayHarness::RIGHT);
  program.Frames(2);
  ASSERT_FALSE(menu->IsPlacing());
  ASSERT_EQ(Selected(), start);

  // A click on the open ground lets the convoy go while the menu covers the bar.
  ASSERT_TRUE(ClickTownUntil([&] { return Selected() != start; }).has_value()) << "the convoy stayed selected";
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_CONSTRUCTION));

  // The menu closed: the bar shows what is selected, no convoy.
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
  ASSERT_FALSE(GameMenu().IsOpen(MENU_WND_CONSTRUCTION));
  EXPECT_EQ(Bar()->GetConvoy(), Selected());
  EXPECT_EQ(Bar()->GetHeadKind(), CControlInterface::kNoHead);
  EXPECT_LT(Red(program.Grab(), head), shownRed / 4) << "the bar still draws the convoy's head";

  // The trade key trades with what the bar shows: the warehouse.
  player.Press(g_DefaultHotkeys[2]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_TRADE));
  EXPECT_EQ(GameMenu().GetInterfaceBar()->GetTabWindow()->GetActiveTab(), kWarehouseTab);
}
