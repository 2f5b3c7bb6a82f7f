// The trade window on the game's own screen files over a small world: the slider's rounding and
// the unit prices, what a button moves and at which price, what the missions learn of it, the
// cargo page's balls, cannons and crew, the pairing without a market, the slider dragged by the
// cursor, and the convoy side following the selection.

#include <gtest/gtest.h>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Drawables/TransferSlider.h"
#include "Frontend2D/Screens/Trade/HandelsFenster.h"
#include "Frontend2D/Screens/Trade/TransferUnits.h"
#include "InterfaceFixture.h"
#include "Simulation/Haendler.h"
#include "Simulation/Towns/MarketPrice.h"
#include "plexa/Button.h"
#include "plexa/Event.h"
#include "plexa/TextBox.h"
#include "support/TradeWorld.h"
#include "win/Window.h"

using namespace NGoods;

TEST(TransferUnits, DraggedAmountsRoundToStepsThatGrowWithTheLimitAndUnitPricesRoundHalfUp) {
  const struct {
    int32_t value, limit, expected;
  } rounding[] = {
      {17, 30, 17},    {29, 30, 29},   {31, 60, 32},  {33, 60, 34},  {44, 45, 44},   {45, 45, 45},
      {60, 45, 45},    {-46, 45, -45}, {-43, 45, -42}, {72, 150, 70}, {73, 150, 75}, {194, 200, 190},
      {197, 200, 200}, {205, 200, 200}, {0, 0, 0},
  };
  for (const auto& r : rounding) EXPECT_EQ(RoundTransferAmount(r.value, r.limit), r.expected) << r.value << " of " << r.limit;
  EXPECT_EQ(UnitPrice(25, 2), 13);
  EXPECT_EQ(UnitPrice(49, 4), 12);
  EXPECT_EQ(UnitPrice(50, 4), 13);
  EXPECT_EQ(UnitPrice(77, 0), 77);
}

namespace {
class TradeWindowTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    NPlexa::g_pStringMgr->LoadArchiveTables();
    InitTextFormats();
    w.Build();
    TransferUnits() = 1;
    host = Load("CScreen TRADE_HOST 0 0 560 400\n");
    page.Setup(host);
  }
  void TearDown() override {
    page.Close();
    if (host) host->Destroy();
    w.Tear();
    TransferUnits() = 1;
    InterfaceTest::TearDown();
  }
  // Town left, convoy right (the market's tab), on a page.
  void TownAndConvoy(bool cargo = false) {
    page.SetCargoPage(cargo);
    page.SetSide(0, ITradeMenuPage::kTown, w.town.GetValue());
    page.SetSide(1, ITradeMenuPage::kConvoy, w.convoy.GetValue());
  }
  const CHandelsFenster::SRow& Row(int kind) const {
    return page.IsCargoPage() ? page.CargoRow(kind) : page.GoodsRow(kind);
  }
  std::u16string Caption(int kind, int button) const { return Row(kind).button[button]->Caption(); }
  // A press on the button where the player would press it.
  void Press(int kind, int button) {
    const NPlexa::CRect r = Row(kind).button[button]->AbsRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  int32_t Money() const { return w.player.Get()->GetMoney(); }

  tradeworld::STradeWorld w;
  NPlexa::CDrawable* host = nullptr;
  CHandelsFenster page;
};
}  // namespace

TEST_F(TradeWindowTest, AButtonMovesAtMostWhatTheGivingSideHoldsAtThePriceOfThatManyAndTellsTheMissions) {
  TransferUnits() = 100;
  TownAndConvoy();
  w.Convoy().AddGoodsAtPrice(ZUCKER, 37, 37 * 20);
  page.Update();
  // The convoy's 37: the sell button is priced for 37; rum the convoy lacks: its button is
  // disabled and priced for the hundred a click would move.
  EXPECT_EQ(Caption(ZUCKER, 0), FormatNumber(UnitPrice(GetSellPrice(ZUCKER, w.town, 37), 37), true));
  EXPECT_EQ(Caption(RUM, 0), FormatNumber(UnitPrice(GetSellPrice(RUM, w.town, 100), 100), true));
  EXPECT_FALSE(Row(RUM).button[0]->IsEnabled());
  EXPECT_EQ(Row(RUM).button[0]->ColorValue(), CHandelsFenster::kUnusableColour);
  EXPECT_TRUE(Row(RUM).button[1]->IsEnabled());
  const int32_t money = Money();
  const int32_t paid = GetSellPrice(ZUCKER, w.town, 37);
  Press(ZUCKER, 0);
  EXPECT_EQ(w.Convoy().GetGoods(ZUCKER), 0);
  EXPECT_EQ(Money(), money + paid);
  EXPECT_EQ(page.GoodsRow(ZUCKER).amount[0], 120 + 37);
  ASSERT_EQ(gamemenu::Events().size(), 1u);
  EXPECT_EQ(gamemenu::Events().back(), (gamemenu::Event{CHandelsFenster::kMenuSell, 0, true, ZUCKER, 37}));

  // A purchase the purse cannot pay moves nothing, and the missions hear nothing of it.
  w.player.Get()->GetAccount().Book(-Money(), CAccount::kOther);
  Press(RUM, 1);
  EXPECT_EQ(w.Convoy().GetGoods(RUM), 0);
  EXPECT_EQ(gamemenu::Events().size(), 1u);
}

TEST_F(TradeWindowTest, TheCargoPageCountsShotInTensAndKeepsCannonsAndCrewToTheirPlaces) {
  TownAndConvoy(true);
  // The market's 25 shown units of round shot are 250 balls, and the missions hear of 250.
  w.Town().GetGoods().AlterWeapons(MASSIVKUGELN, 250 - w.Town().GetGoods().GetWeaponCount(MASSIVKUGELN));
  TransferUnits() = 100;
  page.Update();
  EXPECT_EQ(Row(CHandelsFenster::kRoundShot).amount[0], 25);
  const int32_t aboard = w.Convoy().GetArmsAmount(MASSIVKUGELN);
  Press(CHandelsFenster::kRoundShot, 1);
  const int32_t balls = w.Convoy().GetArmsAmount(MASSIVKUGELN) - aboard;
  EXPECT_EQ(balls, 250);
  EXPECT_EQ(Row(CHandelsFenster::kRoundShot).amount[1], (aboard + balls) / 10);
  ASSERT_FALSE(gamemenu::Events().empty());
  EXPECT_EQ(gamemenu::Events().back(), (gamemenu::Event{CHandelsFenster::kMenuBuy, 0, true, CHandelsFenster::kRoundShot, balls}));

  // Cannons up to the places: then the button toward the convoy is disabled.
  for (int i = 0; i < 5 && Row(CHandelsFenster::kCannons).button[1]->IsEnabled(); ++i) Press(CHandelsFenster::kCannons, 1);
  EXPECT_EQ(w.Convoy().GetArmsAmount(KANONEN), w.Convoy().GetCannonCapacity());
  EXPECT_FALSE(Row(CHandelsFenster::kCannons).button[1]->IsEnabled());
  EXPECT_TRUE(Row(CHandelsFenster::kCannons).button[0]->IsEnabled());
  // Sailors hired up to the crew places; the settlers' row is the market's.
  for (int i = 0; i < 5 && Row(CHandelsFenster::kSailors).button[1]->IsEnabled(); ++i) Press(CHandelsFenster::kSailors, 1);
  EXPECT_EQ(w.Convoy().GetCrew(), w.Convoy().GetMaxCrew());
  EXPECT_FALSE(Row(CHandelsFenster::kSailors).button[1]->IsEnabled());
  EXPECT_TRUE(Row(CHandelsFenster::kSettlers).symbol->IsVisible());
  EXPECT_TRUE(Row(CHandelsFenster::kSailors).amountText[1]->IsVisible());
  // Shot sold back: what the town took, in balls.
  gamemenu::Events().clear();
  TransferUnits() = 10;
  Press(CHandelsFenster::kRoundShot, 0);
  EXPECT_EQ(w.Convoy().GetArmsAmount(MASSIVKUGELN), aboard + balls - 100);
  ASSERT_EQ(gamemenu::Events().size(), 1u);
  EXPECT_EQ(gamemenu::Events().back(), (gamemenu::Event{CHandelsFenster::kMenuSell, 0, true, CHandelsFenster::kRoundShot, 100}));
}

TEST_F(TradeWindowTest, TheWarehouseAndTheConvoyTradeWithoutPricesAndOnlyWhereTheConvoyLies) {
  page.SetCargoPage(false);
  page.SetSide(0, ITradeMenuPage::kOffice, w.office.GetValue());
  page.SetSide(1, ITradeMenuPage::kConvoy, w.convoy.GetValue());
  TransferUnits() = 10;
  page.Update();
  for (int k : {WEIZEN, ZUCKER, RUM}) {
    EXPECT_TRUE(Caption(k, 0).empty());
    EXPECT_TRUE(Caption(k, 1).empty());
  }
  const int32_t money = Money();
  Press(ZUCKER, 1);  // loaded
  EXPECT_EQ(w.Convoy().GetGoods(ZUCKER), 10);
  Press(ZUCKER, 0);  // stored
  Press(ZUCKER, 0);  // the convoy has nothing left: nothing
  EXPECT_EQ(w.Convoy().GetGoods(ZUCKER), 0);
  EXPECT_EQ(w.Office().GetStore().GetUnits(ZUCKER), 20);
  EXPECT_EQ(Money(), money);
  EXPECT_EQ(gamemenu::Events(), (std::vector<gamemenu::Event>{{CHandelsFenster::kMenuLoad, 0, true, ZUCKER, 10},
                                                                 {CHandelsFenster::kMenuStore, 0, true, ZUCKER, 10}}));
  // The slider over a goods shows no prices here.
  page.OpenSlider(ZUCKER);
  EXPECT_FALSE(page.PricesShown());
  ASSERT_NE(page.ActiveSlider(), nullptr);
  EXPECT_EQ(page.ActiveSlider()->Name(), "HDFC_TransferSlider_102");
  EXPECT_FALSE(page.ActiveSlider()->RightText()->IsVisible());
  page.CloseSlider();

  // A convoy that left the office's town stores nothing (the store would throw for want of an
  // office there) and the missions hear nothing.
  w.Convoy().AddGoods(RUM, 5);
  gamemenu::Events().clear();
  w.Convoy().LeaveTown();  // sailed out
  w.Convoy().SetAtSea();
  page.Transfer(1, 0, RUM, 5);
  EXPECT_EQ(w.Convoy().GetGoods(RUM), 5);
  EXPECT_TRUE(gamemenu::Events().empty());
}

TEST_F(TradeWindowTest, TheSliderFollowsTheCursorRoundsTheAmountAndGivesTheCursorBack) {
  TownAndConvoy();
  w.Convoy().AddGoodsAtPrice(ZUCKER, 45, 45 * 20);
  page.Update();
  const struct {
    int move;  // pixels to the left (toward the town)
    int32_t sold;
  } drags[] = {{98, 44}, {150, 45}};
  for (const auto& drag : drags) {
    const int32_t aboard = w.Convoy().GetGoods(ZUCKER);
    const NPlexa::CRect symbol = page.GoodsRow(ZUCKER).symbol->AbsRect();
    win::SetCursorPos(500, 300);
    Click(symbol.left + 4, symbol.top + 4);  // pressed and let go at once: nothing moves
    EXPECT_EQ(page.SelectedRow(), -1);
    EXPECT_TRUE(client->IsCursorShown());
    client->MsgMouseMove(symbol.left + 4, symbol.top + 4, 0);
    client->MsgLButtonDown(symbol.left + 4, symbol.top + 4, win::MK_LBUTTON);
    ASSERT_EQ(page.SelectedRow(), ZUCKER);
    EXPECT_FALSE(client->IsCursorShown());
    EXPECT_TRUE(page.PricesShown());
    win::SetCursorPos(500 - drag.move, 300);
    Window().MouseMove(NPlexa::CPoint{symbol.left, symbol.top}, NPlexa::MOUSE_LEFT, 0);
    Window().MouseButton(NPlexa::EVENT_MOUSE_UP, NPlexa::CPoint{symbol.left, symbol.top}, NPlexa::MOUSE_LEFT, 0);
    EXPECT_EQ(aboard - w.Convoy().GetGoods(ZUCKER), drag.sold) << drag.move;
    EXPECT_EQ(page.SelectedRow(), -1);
    EXPECT_TRUE(client->IsCursorShown());
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 500);
    w.Convoy().AddGoodsAtPrice(ZUCKER, 45 - w.Convoy().GetGoods(ZUCKER), 0);
    page.Update();
  }
}

TEST_F(TradeWindowTest, TheConvoySideFollowsTheSelection) {
  TownAndConvoy();
  CKonvoi& other = w.world->AddTraderConvoy(w.player, w.town, {TYP_PINASSE});
  other.AddGoods(HOLZ, 7);
  page.OnConvoySelected(other.GetHandle());
  EXPECT_EQ(page.GetSideHandle(1, ITradeMenuPage::kConvoy), other.GetHandle().GetValue());
  EXPECT_EQ(page.GetSideHandle(0, ITradeMenuPage::kTown), w.town.GetValue());
  EXPECT_EQ(page.GoodsRow(HOLZ).amount[1], 7);
  EXPECT_EQ(page.GetMenuHandle(1), static_cast<int32_t>(other.GetHandle().GetValue()));
}
