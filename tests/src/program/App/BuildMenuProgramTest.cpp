// The build menu in a new game, played through the game window's messages: the start town's
// page with the licence the new game grants, the construction key opens the window on its
// buildings, each tab shows its list, the warehouse's button puts the town view into placement
// (the building and its outline follow the mouse) and a click on a free plot in the town builds
// it: paid, standing in the town, and the menu still placing for the next one. A press on one
// free plot let go on another builds one warehouse, where the button went down.
// With CORVALA_SCREENSHOT_DIR set the menu with the placement is written there as
// build-menu.png.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Screens/Buildings/BauMenu.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/Haendler.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/Stadt.h"
#include "support/PlayHarness.h"
#include "support/PlayedGame.h"

namespace {
constexpr uint32_t kWhite = 0xFFFFFF;

class BuildMenuProgram : public play::CPlayedGameTest {
 protected:
  BuildMenuProgram() : CPlayedGameTest("build_menu_program") {}
  CTabScreen* Tabs() { return GameMenu().GetInterfaceBar()->GetTabWindow(); }
  CBauMenu* Menu() {
    const auto& pages = GameMenu().Slot(MENU_WND_CONSTRUCTION).pages;
    return pages.empty() ? nullptr : dynamic_cast<CBauMenu*>(pages.front().get());
  }
  // The screen point of a view cell (its column and row are the house map's row and column).
  static NPlexa::CPoint CellPoint(int32_t column, int32_t row) {
    const CLightningView* view = GetLightningView();
    const NPlexa::CPoint map = CLightningView::CellToMapPos(column, row);
    const CLightningView::SViewRect& r = view->GetViewRect();
    return {int((float(map.x) - r.left) * view->GetPixelScale()), int((float(map.y) - r.top) * view->GetPixelScale())};
  }
  // The player zooms the town out with the wheel and drags the free plot nearest the middle of
  // the view, where a warehouse may stand, to `target` with the right button (closing what the
  // button's release opens).
  std::optional<NPlexa::CPoint> BringFreePlotTo(CStadt& town, NPlexa::CPoint target) {
    const NPlexa::CPoint middle{512, 300};
    for (int i = 0; i < 2; ++i) {
      Player().Wheel(middle, -120);
      program.Frames(4);
    }
    int32_t column = -1, row = -1;
    int64_t best = -1;
    for (int32_t c = 0; c < CLightningView::kGridColumns; ++c)
      for (int32_t r = 0; r < CLightningView::kGridRows; ++r) {
        if (!town.CanBuildAt(NBuildings::kWarehouse, uint8_t(c), uint8_t(r))) continue;
        const NPlexa::CPoint p = CellPoint(c, r);
        const int64_t d = int64_t(p.x - middle.x) * (p.x - middle.x) + int64_t(p.y - middle.y) * (p.y - middle.y);
        if (best < 0 || d < best) best = d, column = c, row = r;
      }
    if (best < 0) return std::nullopt;
    DragTownView(middle, [&] { return CellPoint(column, row); }, target);
    const NPlexa::CPoint p = CellPoint(column, row);
    if (Player().Reaches(p) != GetLightningView()) return std::nullopt;
    int32_t c = 0, r = 0;
    GetLightningView()->ScreenToCell(p, c, r);
    if (c != column || r != row) return std::nullopt;
    return p;
  }
};
}  // namespace

TEST_F(BuildMenuProgram, AWarehousePlacedFromTheMenuIsPaidAndRises) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  CStadt& town = *GetGameScreen()->GetCurrentTown().Get();
  ASSERT_TRUE(town.GetTradeCounter().HoldsLicence());
  // Wood and bricks the town sells.
  town.AlterGoods(NGoods::HOLZ, 100);
  town.AlterGoods(NGoods::LEHMZIEGEL, 100);
  // A free plot in sight, to the right of where the window opens.
  const std::optional<NPlexa::CPoint> plot = BringFreePlotTo(town, NPlexa::CPoint{820, 220});
  ASSERT_TRUE(plot.has_value()) << "no free plot brought into sight";
  const play::SPicture before = program.Grab();

  // The construction key: the window on its buildings, the help below the buttons.
  player.Press(g_DefaultHotkeys[11]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_CONSTRUCTION));
  CBauMenu* menu = Menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetCategory(), 1);
  EXPECT_EQ(menu->GetTown(), town.GetHandle());
  // Each tab shows its list: five buildings, the town's businesses, the special buildings.
  for (int key : {0x4321, 0x9876, 0x1234}) {
    CIconButton* tab = Tabs()->GetTabButton(key);
    ASSERT_NE(tab, nullptr) << key;
    ASSERT_TRUE(player.Click(*tab)) << key;
    program.Frames(2);
    const int32_t category = key == 0x1234 ? 1 : key == 0x4321 ? 2 : 3;
    EXPECT_EQ(menu->GetCategory(), category);
    const play::SPicture shot = program.Grab();
    int shown = 0;
    for (int i = 0; i < CBauMenu::kButtons; ++i) {
      const CStaticEx* button = menu->Button(i);
      if (!button->IsVisible()) continue;
      ++shown;
      const NPlexa::CRect r = button->AbsRect();
      EXPECT_GT(shot.Differing(r, shot.At(r.left + 1, r.top + 1), 40, 2), 60) << "the icon of button " << i;
    }
    EXPECT_GT(shown, 0) << category;
    const NPlexa::CRect page = menu->GetScreen()->AbsRect();
    EXPECT_GT(shot.Differing(page, kWhite, 24, 4), shot.Samples(page, 4) * 3 / 4) << "the page over the town";
  }

  // The warehouse chosen: its figures, and the town view places it.
  ASSERT_EQ(menu->Costs(0).type, NBuildings::kWarehouse);
  ASSERT_TRUE(player.Click(*menu->Button(0)));
  program.Frames(2);
  ASSERT_EQ(menu->GetSelectedBuildingType(), NBuildings::kWarehouse);
  ASSERT_TRUE(menu->IsPlacing()) << "reason " << int(menu->Costs(0).reason);
  CLightningView* view = GetLightningView();
  ASSERT_TRUE(view->IsPlacing());
  EXPECT_EQ(view->GetPlacementType(), NBuildings::GetObjectOfType(NBuildings::kWarehouse));
  EXPECT_TRUE(menu->InfoScreen()->IsVisible());

  // Over a free plot the building and its outline follow the mouse.
  const play::SPicture chosen = program.Grab();
  player.MoveTo(*plot);
  program.Frames(2);
  EXPECT_EQ(view->GetFootprintColour(), CLightningView::kFootprintAllowed);
  program.Screenshot("build-menu.png");
  {
    const play::SPicture shot = program.Grab();
    const NPlexa::CRect around{plot->y - 40, plot->x - 60, plot->y + 40, plot->x + 60};
    int changed = 0;
    for (int y = around.top; y < around.bottom; y += 2)
      for (int x = around.left; x < around.right; x += 2)
        if (shot.At(x, y) != chosen.At(x, y)) ++changed;
    EXPECT_GT(changed, 100) << "the preview and its outline at the mouse";
    const NPlexa::CRect info = menu->InfoScreen()->AbsRect();
    EXPECT_GT(shot.Differing(info, before.At(info.left + 4, info.top + 4), 24, 4), shot.Samples(info, 4) / 4)
        << "the building's figures";
  }

  // The click builds it: paid, in the town, and the menu still placing.
  const int32_t money = trader->GetMoney();
  const int64_t total = menu->Costs(0).GetTotal();
  const size_t houses = town.GetHouseList().GetHandles().size();
  int32_t column = 0, row = 0;
  view->ScreenToCell(*plot, column, row);
  player.ClickAt(*plot);
  program.Frames(2);
  EXPECT_EQ(town.GetHouseList().GetHandles().size(), houses + 1);
  EXPECT_EQ(trader->GetMoney(), money - total);
  bool standing = false;
  town.GetHouseList().ForEach([&](const CHouse& h) {
    standing |= h.GetType() == NBuildings::kWarehouse && h.GetRow() == column && h.GetColumn() == row;
  });
  EXPECT_TRUE(standing) << "the warehouse at the clicked cell";
  EXPECT_TRUE(menu->IsPlacing());
  EXPECT_TRUE(view->IsPlacing());

  // The button pressed on one free plot and let go on another, some way off: one warehouse,
  // paid once, where the button went down.
  struct SPlot {
    int32_t column, row;
    NPlexa::CPoint at;
  };
  std::vector<SPlot> plots;
  for (int32_t c = 0; c < CLightningView::kGridColumns; ++c)
    for (int32_t r = 0; r < CLightningView::kGridRows; ++r) {
      const NPlexa::CPoint p = CellPoint(c, r);
      if (p.x < 40 || p.y < 40 || p.x > 700 || p.y > 520 || !town.CanBuildAt(NBuildings::kWarehouse, uint8_t(c), uint8_t(r)))
        continue;
      int32_t back = 0, backRow = 0;
      view->ScreenToCell(p, back, backRow);
      if (back == c && backRow == r && player.Reaches(p) == view) plots.push_back({c, r, p});
    }
  std::optional<std::pair<SPlot, SPlot>> pair;
  for (size_t i = 0; i < plots.size() && !pair; ++i)
    for (size_t j = 0; j < plots.size() && !pair; ++j) {
      const int dx = plots[j].at.x - plots[i].at.x, dy = plots[j].at.y - plots[i].at.y;
      if (dx * dx + dy * dy >= 150 * 150 && dx * dx + dy * dy <= 250 * 250) pair = std::make_pair(plots[i], plots[j]);
    }
  ASSERT_TRUE(pair.has_value()) << "no two free plots in sight, " << plots.size() << " free cells";
  const int32_t before2 = trader->GetMoney();
  const int64_t total2 = menu->Costs(0).GetTotal();
  const size_t houses2 = town.GetHouseList().GetHandles().size();
  player.Drag(pair->first.at, pair->second.at, play::CPlayHarness::LEFT, 4);
  program.Frames(2);
  EXPECT_EQ(town.GetHouseList().GetHandles().size(), houses2 + 1);
  EXPECT_EQ(trader->GetMoney(), before2 - total2);
  int atPress = 0, atRelease = 0;
  town.GetHouseList().ForEach([&](const CHouse& h) {
    if (h.GetType() != NBuildings::kWarehouse) return;
    atPress += h.GetRow() == pair->first.column && h.GetColumn() == pair->first.row;
    atRelease += h.GetRow() == pair->second.column && h.GetColumn() == pair->second.row;
  });
  EXPECT_EQ(atPress, 1);
  EXPECT_EQ(atRelease, 0);

  // A right click ends the placement and keeps the window; Escape then closes it.
  player.ClickAt(*plot, play::CPlayHarness::RIGHT);
  program.Frames(2);
  EXPECT_FALSE(view->IsPlacing());
  EXPECT_TRUE(GameMenu().IsOpen(MENU_WND_CONSTRUCTION));
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_CONSTRUCTION));
}
