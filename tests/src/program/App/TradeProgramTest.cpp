// Trade in a game played by hand, through the game window's messages: a free game started from
// the menu, its welcome box and the mission's popup closed by their buttons. With the start
// convoy picked on the chart a right click on the start town opens trade with the convoy, where
// ten barrels are bought by clicks at the market's price for ten and sold back; the trade key
// on the chart opens it too; with the convoy let go by a click on the chart the same right click
// opens trade with the warehouse. With
// CORVALA_SCREENSHOT_DIR set the window's picture after the purchase is written there as
// trade-window.png.

#include <gtest/gtest.h>

#include "App/MainGame.h"
#include "App/StartMenu.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/Seekarte.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/Screens/Trade/HandelsFenster.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/Stadt.h"
#include "plexa/Button.h"
#include "support/MarkerPoints.h"
#include "support/PlayedGame.h"

namespace {
constexpr int kWarehouseTab = 17, kConvoyTab = 51;

class TradeProgram : public play::CPlayedGameTest {
 protected:
  TradeProgram() : CPlayedGameTest("trade_program") {}
  CTabScreen* TradeWindow() const { return GameMenu().IsOpen(MENU_WND_TRADE) ? GameMenu().GetInterfaceBar()->GetTabWindow() : nullptr; }
  CHandelsFenster* TradePage() const {
    const auto& pages = GameMenu().Slot(MENU_WND_TRADE).pages;
    return pages.empty() ? nullptr : dynamic_cast<CHandelsFenster*>(pages.front().get());
  }
  void CloseByEscape() {
    Player().Press(win::VK_ESCAPE);
    program.Frames(2);
    EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TRADE));
    EXPECT_EQ(GameMenu().GetOpenCount(), 0);
  }
};
}  // namespace

TEST_F(TradeProgram, TheStartTownTradesWithTheWarehouseAndTheConvoyAtTheMarketsPrices) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());

  CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  const CStadtHandle home = trader->GetHomeTown();
  ASSERT_NE(FindKontor(GetPlayerHandle(), home), nullptr) << "the player starts with a warehouse at home";
  // The start convoy picked by a click on its town's anchor: the convoy's tab.
  CSeekarteStadt* marker = nullptr;
  CConvoyHandle handle;
  ASSERT_NO_FATAL_FAILURE(PickStartConvoy(marker, handle));
  const NPlexa::CPoint town = play::PicturePoint(*marker);
  player.ClickAt(town, play::CPlayHarness::RIGHT);
  program.Frames(2);
  ASSERT_NE(TradeWindow(), nullptr);
  EXPECT_EQ(TradeWindow()->GetActiveTab(), kConvoyTab);
  CHandelsFenster* page = TradePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Side(1).handle, handle.GetValue());
  // The scripts' question reads the page: the convoy's goods trade with this town, not cargo.
  const int32_t convoyValue = static_cast<int32_t>(handle.GetValue()), homeValue = static_cast<int32_t>(home.GetValue());
  EXPECT_TRUE(GameMenu().IsMenuOpen(9, 7, convoyValue, homeValue));
  EXPECT_FALSE(GameMenu().IsMenuOpen(9, 9, convoyValue, homeValue));
  // The amount key moves the page's setting on: 1, 10, then 100.
  ASSERT_TRUE(player.Click("HDF_UNITS_1"));
  EXPECT_EQ(page->GetAmountStep(), 1);
  player.Press(g_DefaultHotkeys[24]);
  EXPECT_EQ(page->GetAmountStep(), 10);
  player.Press(g_DefaultHotkeys[24]);
  EXPECT_EQ(page->GetAmountStep(), 100);

  // Ten units a click, then a goods the market holds ten of, bought by one click.
  ASSERT_TRUE(player.Click("HDF_UNITS_10"));
  EXPECT_EQ(page->GetAmountStep(), 10);
  const CStadt* market = home.Get();
  const CKonvoi* convoy = handle.Get();
  int goods = -1;
  for (int g = 0; g < CHandelsFenster::kGoodsRows && goods < 0; ++g)
    if (market->GetGoods().GetUnits(uint8_t(g)) >= 20 && convoy->GetGoods(uint8_t(g)) == 0) goods = g;
  ASSERT_GE(goods, 0);
  const std::string buy = "HDF_BtnRechts_" + std::string(goods < 9 ? "0" : "") + std::to_string(goods + 1);
  const std::string sell = "HDF_BtnLinks_" + std::string(goods < 9 ? "0" : "") + std::to_string(goods + 1);
  const int16_t load = convoy->GetLoad();
  const int32_t money = trader->GetMoney();
  const int16_t stock = market->GetGoods().GetUnits(uint8_t(goods));
  const int32_t price = GetBuyPrice(uint8_t(goods), home, 10, GetPlayerHandle(), handle);
  ASSERT_GT(price, 0);
  ASSERT_TRUE(player.Click(buy));
  EXPECT_EQ(convoy->GetLoad(), load + 10);
  EXPECT_EQ(convoy->GetGoods(uint8_t(goods)), 10);
  EXPECT_EQ(trader->GetMoney(), money - price);
  EXPECT_EQ(market->GetGoods().GetUnits(uint8_t(goods)), stock - 10);
  program.Frames(2);
  program.Screenshot("trade-window.png");
  // The window's parchment stands where it is, and its rows show the convoy's ten.
  const play::SPicture shot = program.Grab();
  const NPlexa::CRect window = TradeWindow()->GetScreen()->AbsRect();
  const uint32_t parchment = shot.At(window.right - 30, window.bottom - 30);
  EXPECT_GT(shot.Matching(window, parchment, 30, 4), shot.Samples(window, 4) / 4);
  EXPECT_GT(shot.Differing(window, parchment, 80, 2), 200) << "the rows' numbers and symbols";
  EXPECT_TRUE(play::IsPartOf(player.Reaches(play::ClickPoint(player.Window(), *player.Find(sell), player.Display()).value()),
                             *player.Find(sell)));

  // Sold back by the other button at the market's price for ten.
  const int32_t paid = GetSellPrice(uint8_t(goods), home, 10);
  const int32_t before = trader->GetMoney();
  ASSERT_TRUE(player.Click(sell));
  EXPECT_EQ(convoy->GetGoods(uint8_t(goods)), 0);
  EXPECT_EQ(convoy->GetLoad(), load);
  EXPECT_EQ(trader->GetMoney(), before + paid);
  EXPECT_EQ(market->GetGoods().GetUnits(uint8_t(goods)), stock);
  CloseByEscape();

  // The trade key on the chart.
  player.Press(g_DefaultHotkeys[2]);
  program.Frames(2);
  ASSERT_NE(TradeWindow(), nullptr);
  EXPECT_EQ(TradeWindow()->GetActiveTab(), kConvoyTab);
  CloseByEscape();

  // A left click on the open chart lets the convoy go: the warehouse's tab.
  NPlexa::CPoint sea{-1, -1};
  for (const NPlexa::CPoint offset : {NPlexa::CPoint{-300, -300}, NPlexa::CPoint{-200, -400}, NPlexa::CPoint{0, -400}})
    if (sea.x < 0 && dynamic_cast<CSeekarte*>(player.Reaches({town.x + offset.x, town.y + offset.y})))
      sea = {town.x + offset.x, town.y + offset.y};
  ASSERT_GE(sea.x, 0) << "no point of the open chart";
  player.ClickAt(sea);
  program.Frames(1);
  ASSERT_EQ(GetGameScreen()->GetSelectionManager()->GetFirstConvoy(), CConvoyHandle());
  player.ClickAt(town, play::CPlayHarness::RIGHT);
  program.Frames(2);
  ASSERT_NE(TradeWindow(), nullptr);
  EXPECT_EQ(TradeWindow()->GetActiveTab(), kWarehouseTab);
  ASSERT_NE(TradePage(), nullptr);
  EXPECT_EQ(TradePage()->Side(0).kind, ITradeMenuPage::kTown);
  EXPECT_EQ(TradePage()->Side(1).kind, ITradeMenuPage::kOffice);
  CloseByEscape();
}
