// The warehouse manager under the warehouse window's selling and buying tabs, over a real
// office: its rows without settings and after a goods is checked, the two sliders dragged by
// the mouse, the production marks, and the game's keys while a box has the focus.

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/GameStates.h"
#include "Frontend2D/Drawables/TransferSlider.h"
#include "Frontend2D/Logbook/LagerVerwalter.h"
#include "Frontend2D/Screens/Trade/TransferUnits.h"
#include "Simulation/Towns/MarketPrice.h"
#include "WarehouseFixture.h"
#include "plexa/Event.h"
#include "plexa/TextBoxEx.h"

namespace {
constexpr uint8_t kMaize = NGoods::MAIS, kRum = NGoods::RUM;

class WarehouseManagerTest : public WarehouseWindowTest {
 protected:
  CLagerVerwalter* Manager(int32_t tab) const { return Page<CLagerVerwalter>(tab); }
  const CKontor::STradeSettings* Settings() const { return Office(player).GetTradeSettings(); }
  // A slider's button clicked with the pointer at (500, 300) (the offscreen driver has no
  // pointer to read: its place is set, as the system would move it).
  void OpenSlider(const CIconButton& button) {
    win::SetCursorPos(500, 300);
    ClickOn(button.Name());
  }
  // The open slider dragged dx pixels, the button still held.
  void Move(int dx) {
    win::SetCursorPos(500 + dx, 300);
    Window().MouseMove(NPlexa::CPoint{500 + dx, 300}, NPlexa::MOUSE_LEFT, 0);
  }
  void Release(int dx) { Window().MouseButton(NPlexa::EVENT_MOUSE_UP, NPlexa::CPoint{500 + dx, 300}, NPlexa::MOUSE_LEFT, 0); }
};
}  // namespace

TEST_F(WarehouseManagerTest, WithoutSettingsTheRowsAreEmptyAndCheckingAGoodsMakesThem) {
  Office(player).AddGoodsUnitsWithPrice(kMaize, 50, 50 * 28);
  ASSERT_NO_FATAL_FAILURE(OpenOn(kSell));
  CLagerVerwalter* page = Manager(kSell);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetMode(), CLagerVerwalter::kSelling);
  ASSERT_EQ(Settings(), nullptr);
  for (int i = 0; i < CLagerVerwalter::kRows; ++i) {
    const CLagerVerwalter::SRow& row = page->Row(i);
    EXPECT_EQ(row.amount->Text(), u"") << i;
    EXPECT_EQ(row.price->Text(), u"") << i;
    EXPECT_FALSE(row.goods->IsChecked()) << i;
    EXPECT_EQ(row.goods->ColorValue(), CLagerVerwalter::kUntraded) << i;
    EXPECT_FALSE(row.amount->IsVisible()) << i;
  }
  // The untraded maize shows what lies in the office.
  EXPECT_TRUE(page->Row(kMaize).stock->IsVisible());
  EXPECT_EQ(page->Row(kMaize).stock->Text(),
            Keyed("IDCV_FORMAT_LAGER_GOOD", {FormatBarrels(50, false), FormatGold(28, false)}));
  EXPECT_FALSE(page->Row(kRum).stock->IsVisible());
  EXPECT_EQ(Text("LWV_Hinweis_Text"), Keyed("IDCV_LWV_HINWEIS_01"));
  EXPECT_FALSE(page->MinimumStockButton()->IsVisible());

  // Checked: the block is made, the amount 0 and the price the one the player last chose.
  const uint16_t remembered = player.Get()->GetPriceLimit(kMaize, CKontor::kSell);
  ASSERT_EQ(remembered, GetGoodsBasePrice(kMaize) * 11 / 10);
  ClickOn(page->Row(kMaize).goods->Name());
  ASSERT_NE(Settings(), nullptr);
  EXPECT_TRUE(Office(player).IsTradeEnabled(CKontor::kSell, kMaize));
  EXPECT_EQ(Settings()->keep[kMaize], 0);
  EXPECT_EQ(Settings()->minPrice[kMaize], remembered);
  EXPECT_EQ(page->Row(kMaize).amount->Text(), u"0");
  EXPECT_EQ(page->Row(kMaize).price->Text(), FormatNumber(remembered, false));
  EXPECT_TRUE(page->Row(kMaize).amount->IsVisible());
  EXPECT_FALSE(page->Row(kMaize).stock->IsVisible());
  EXPECT_EQ(page->Row(kMaize).goods->ColorValue(), CLagerVerwalter::kTraded);
  EXPECT_EQ(Text("LWV_Hinweis_Text"), Keyed("IDCV_LWV_HINWEIS_03"));
  EXPECT_TRUE(page->MinimumStockButton()->IsVisible());

  // Typed amounts apply as they are typed; the price is remembered for the next time.
  page->Row(kMaize).amount->SetText(u"");
  ClickOn(page->Row(kMaize).amount->Name());
  Type(u"120");
  EXPECT_EQ(Settings()->keep[kMaize], 120);
  page->Row(kMaize).price->SetText(u"");
  ClickOn(page->Row(kMaize).price->Name());
  Type(u"41");
  EXPECT_EQ(Settings()->minPrice[kMaize], 41);
  EXPECT_EQ(player.Get()->GetPriceLimit(kMaize, CKontor::kSell), 41);

  // Unchecked: both values stay.
  ClickOn(page->Row(kMaize).goods->Name());
  EXPECT_FALSE(Office(player).IsTradeEnabled(CKontor::kSell, kMaize));
  EXPECT_EQ(Settings()->keep[kMaize], 120);
  EXPECT_EQ(Settings()->minPrice[kMaize], 41);
  EXPECT_TRUE(page->Row(kMaize).stock->IsVisible());

  // The keep-stock switch is the selling side's bit of the office's flags.
  ClickOn(page->Row(kMaize).goods->Name());
  ClickOn(page->MinimumStockButton()->Name());
  EXPECT_EQ(Office(player).GetSettingsFlags(), 0x2);

  // The buying tab has sides of its own: checking there starts from the purchase price.
  ClickOn(Tabs()->GetTabButton(kBuy)->Name());
  CLagerVerwalter* buying = Manager(kBuy);
  ASSERT_EQ(buying, page);  // one page under both tabs
  EXPECT_EQ(page->GetMode(), CLagerVerwalter::kBuying);
  EXPECT_FALSE(page->Row(kMaize).goods->IsChecked());
  EXPECT_FALSE(page->MinimumStockButton()->IsChecked());
  ClickOn(page->Row(kMaize).goods->Name());
  EXPECT_EQ(Settings()->upTo[kMaize], 0);
  EXPECT_EQ(Settings()->maxPrice[kMaize], GetGoodsBasePrice(kMaize) * 12 / 10);
  EXPECT_EQ(Text("LWV_Caption"), Keyed("IDCV_WARENEINKAUF"));
}

TEST_F(WarehouseManagerTest, ThePriceSliderOpensInItsBandAndTheDragSetsThePrice) {
  struct SCase {
    uint8_t goods;
    const char16_t* typed;  // the price box before the slider opens
    int32_t opensAt;
  };
  // Maize's band would start at 80 above its base price of 30: it starts at the base price.
  const int32_t maize = GetGoodsBasePrice(kMaize), rum = GetGoodsBasePrice(kRum);
  EXPECT_EQ(GetPriceBand(kMaize).minimum, maize);
  EXPECT_EQ(GetPriceBand(kMaize).maximum, maize * 260 / 100);
  EXPECT_EQ(GetPriceBand(kRum).step, 5);
  ASSERT_NO_FATAL_FAILURE(OpenOn(kSell));
  CLagerVerwalter* page = Manager(kSell);
  for (const SCase& c : {SCase{kMaize, u"5", maize}, SCase{kMaize, u"999", maize}, SCase{kRum, u"200", 200},
                         SCase{kRum, u"", rum}}) {
    SCOPED_TRACE(int(c.goods));
    const CLagerVerwalter::SRow& row = page->Row(c.goods);
    if (!row.goods->IsChecked()) ClickOn(row.goods->Name());
    row.price->SetText(c.typed);
    OpenSlider(*row.priceSlider);
    ASSERT_EQ(page->GetActiveRow(), c.goods);
    EXPECT_TRUE(page->Slider()->IsVisible());
    EXPECT_NE(page->GetModalBackground(), nullptr);
    EXPECT_FALSE(page->IsCursorVisible());
    EXPECT_EQ(row.price->Text(), FormatNumber(c.opensAt, false));
    // Dragged to the right: the price rises by whole steps and is remembered at once.
    const SPriceBand band = GetPriceBand(c.goods);
    Move(30);
    const int32_t dragged = band.PriceAt(page->Slider()->GetAmount());
    EXPECT_GT(dragged, c.opensAt);
    EXPECT_EQ((dragged - band.minimum) % band.step, 0);
    EXPECT_EQ(row.price->Text(), FormatNumber(dragged, false));
    EXPECT_EQ(player.Get()->GetPriceLimit(c.goods, CKontor::kSell), dragged);
    Release(30);
    EXPECT_EQ(page->GetActiveRow(), -1);
    EXPECT_FALSE(page->Slider()->IsVisible());
    EXPECT_EQ(page->GetModalBackground(), nullptr);
    EXPECT_TRUE(page->IsCursorVisible());
    EXPECT_EQ(Settings()->minPrice[c.goods], dragged);
  }
}

TEST_F(WarehouseManagerTest, TheAmountSliderStepsWithTheWarehouses) {
  struct SCase {
    uint16_t warehouses;
    int32_t step, maximum;
  };
  ASSERT_NO_FATAL_FAILURE(Warehouses(2));
  ASSERT_NO_FATAL_FAILURE(OpenOn(kBuy));
  CLagerVerwalter* page = Manager(kBuy);
  const CLagerVerwalter::SRow& row = page->Row(kRum);
  ClickOn(row.goods->Name());
  for (const SCase& c : {SCase{2, 10, 800}, SCase{5, 50, 4000}}) {
    SCOPED_TRACE(c.warehouses);
    ASSERT_NO_FATAL_FAILURE(Warehouses(c.warehouses));
    OpenSlider(*row.amountSlider);
    EXPECT_EQ(page->GetStep(), c.step);
    EXPECT_EQ(int32_t(page->Slider()->RightMaximum()) * c.step, c.maximum);
    // The amount shows while dragged and applies when the drag ends; the far right is the most.
    const uint16_t before = Settings()->upTo[kRum];
    Move(400);
    EXPECT_EQ(row.amount->Text(), FormatNumber(c.maximum, false));
    EXPECT_EQ(Settings()->upTo[kRum], before);
    Release(400);
    EXPECT_EQ(Settings()->upTo[kRum], c.maximum);
    EXPECT_NE(before, c.maximum);
  }
}

TEST_F(WarehouseManagerTest, OnlyTheTownsOwnGoodsCarryTheProductionMark) {
  Town().InitRegion(0, 0, 0xFFFF);
  ASSERT_NO_FATAL_FAILURE(OpenOn(kSell));
  CLagerVerwalter* page = Manager(kSell);
  for (int i = 0; i < CLagerVerwalter::kRows; ++i) {
    // The production mask has 16 bits: spices, wine and tools are never made in a town. The
    // mark is a control of its own: the goods' button carries no icon that would hide its symbol.
    EXPECT_EQ(page->Row(i).mark->IsVisible(), i < 16) << i;
    EXPECT_FALSE(page->Row(i).goods->HasIcon(0)) << i;
  }
}

TEST_F(WarehouseManagerTest, AFocusedBoxHoldsTheGameKeysUntilItLosesTheFocusOrThePageCloses) {
  ASSERT_NO_FATAL_FAILURE(OpenOn(kSell));
  CLagerVerwalter* page = Manager(kSell);
  ClickOn(page->Row(kMaize).goods->Name());
  CHotkeyTable& keys = *GetHotkeyTable();
  ClickOn(page->Row(kMaize).amount->Name());
  EXPECT_FALSE(keys.IsEnabled());
  EXPECT_TRUE(screen->IsInputLocked());
  // The focus goes elsewhere (the library takes it when another control wants the keys).
  page->Row(kMaize).amount->KillFocus();
  EXPECT_TRUE(keys.IsEnabled());
  EXPECT_FALSE(screen->IsInputLocked());
  // Tab stays with the page: its own table takes it before the game's.
  NPlexa::CKeyEvent tab(NPlexa::EVENT_KEY_DOWN, CLagerVerwalter::kTabKey);
  NPlexa::CObject* game = GetMainGameState();
  ASSERT_NE(game, nullptr);
  EXPECT_TRUE(game->FilterEvent(game, &tab));
  // Closed with the focus in a box: the keys come back, and Tab is no longer the page's.
  ClickOn(page->Row(kMaize).price->Name());
  EXPECT_FALSE(keys.IsEnabled());
  menu->CloseWarehouse();
  EXPECT_TRUE(keys.IsEnabled());
  EXPECT_FALSE(screen->IsInputLocked());
  NPlexa::CKeyEvent again(NPlexa::EVENT_KEY_DOWN, CLagerVerwalter::kTabKey);
  EXPECT_FALSE(game->FilterEvent(game, &again));
}
