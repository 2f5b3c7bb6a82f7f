// The route editor's goods windows over a route of two stations: the station goods window's
// grid, order, marks, clicks and insert places; the goods selection's moves by drag and drop and
// by its buttons with their signals and refusals, its mode buttons and heights; the manual
// quantities' amounts, typed values, percent buttons, settlers, price slider and heights.

#include <algorithm>
#include <string>

#include "Frontend2D/AutoTrade/AutoHandelWaren.h"
#include "Frontend2D/AutoTrade/AutoHandelWarenAuswahl.h"
#include "Frontend2D/AutoTrade/AutoHandelWarenManuell.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Screens/Trade/TransferUnits.h"
#include "RouteEditorFixture.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/MarketPrice.h"
#include "plexa/Button.h"
#include "plexa/EditBox.h"
#include "plexa/StringManager.h"
#include "plexa/WindowManager.h"

namespace {
class GoodsWindowsTest : public RouteEditorTest {
 protected:
  void SetUp() override {
    RouteEditorTest::SetUp();
    Centre().OpenEditor();
    Centre().SetConvoy(convoy);
    Centre().OnMapTownClicked(towns[1]);
    Centre().OnMapTownClicked(towns[2]);
    ASSERT_EQ(Centre().GetDraft().StationCount(), 2u);
    station = Centre().GetDraft().Stations()[1].get();
    Centre().OnStationSelected(station->id);
    selection = Centre().GetGoodsSelection();
    ASSERT_NE(selection, nullptr);
    selection->GoodsChanged.connect([this](int32_t v) { signals.push_back("goods" + std::to_string(v)); });
    selection->ManualListChanged.connect([this] { signals.push_back("manual"); });
    selection->StationModeChanged.connect([this](int32_t m) { signals.push_back("mode" + std::to_string(m)); });
  }
  CAutoHandelWaren& Win(CAutoHandelWarenAuswahl::EWindow which) { return *selection->Window(which); }
  static std::vector<int32_t> Ids(const DraftGoodsList& list) {
    std::vector<int32_t> ids;
    for (const CAutoTradeDraftGood* g : list) ids.push_back(g->good);
    return ids;
  }
  std::vector<int32_t> Shown(CAutoHandelWarenAuswahl::EWindow which) {
    DraftGoodsList list;
    Win(which).GetGoods(list);
    return Ids(list);
  }
  CAutoTradeDraftGood* Good(int32_t good) { return station->FindGood(good); }
  // A drag with the left button from one point to another, let go there.
  void Drag(NPlexa::CPoint from, NPlexa::CPoint to) {
    client->MsgMouseMove(from.x, from.y, 0);
    client->MsgLButtonDown(from.x, from.y, win::MK_LBUTTON);
    client->MsgMouseMove(from.x + 3, from.y + 3, win::MK_LBUTTON);
    client->MsgMouseMove(to.x, to.y, win::MK_LBUTTON);
    client->MsgLButtonUp(to.x, to.y, 0);
  }
  static NPlexa::CPoint Middle(const NPlexa::CDrawable& d) {
    const NPlexa::CRect r = d.AbsRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The point of a window at a place of its grid (column, row), at the cell's left edge.
  static NPlexa::CPoint Cell(CAutoHandelWaren& window, int column, int row) {
    const NPlexa::CPoint origin = window.GetScreen()->AbsPos();
    return {origin.x + 35 + 35 * column + 2, origin.y + 4 + 35 * row + 10};
  }

  CAutoTradeDraftStation* station = nullptr;
  CAutoHandelWarenAuswahl* selection = nullptr;
  std::vector<std::string> signals;
};
}  // namespace

TEST_F(GoodsWindowsTest, WindowsShowTheStationsListsInGoodsIdOrderExceptTheOrders) {
  // A new station trades every goods automatically; the selection opens collapsed.
  EXPECT_EQ(Shown(CAutoHandelWarenAuswahl::kAutomatic).size(), 20u);
  EXPECT_FALSE(selection->IsExpanded());
  EXPECT_FALSE(Win(CAutoHandelWarenAuswahl::kOrdered).GetScreen()->IsVisible());
  // Given out of order: the automatic window sorts, the ordered window keeps the order.
  DraftGoodsList mixed = {Good(7), Good(2), Good(11)};
  Win(CAutoHandelWarenAuswahl::kAutomatic).SetGoods(mixed);
  EXPECT_EQ(Shown(CAutoHandelWarenAuswahl::kAutomatic), (std::vector<int32_t>{2, 7, 11}));
  Win(CAutoHandelWarenAuswahl::kOrdered).SetGoods(mixed);
  EXPECT_EQ(Shown(CAutoHandelWarenAuswahl::kOrdered), (std::vector<int32_t>{7, 2, 11}));
  // The grid: entry i at origin + ((w + 1)(i mod 10), (h + 1)(i div 10)).
  CAutoHandelWaren& automatic = Win(CAutoHandelWarenAuswahl::kAutomatic);
  automatic.SetGoods(station->automaticList);
  const CIconButton& first = *automatic.GoodsButton(0);
  const NPlexa::CPoint origin = first.Pos();
  EXPECT_EQ(automatic.GoodsButton(13)->Pos(), (NPlexa::CPoint{origin.x + 3 * (first.Width() + 1), origin.y + first.Height() + 1}));
}

TEST_F(GoodsWindowsTest, MarksAndClicksOfTheStationGoodsWindow) {
  CAutoHandelWaren& window = Win(CAutoHandelWarenAuswahl::kAutomatic);
  const auto mark = [&](int32_t good, int slot) {
    const CIconButton& b = *window.GoodsButton(good);
    return b.HasIcon(slot) ? b.IconId(slot) : -1;
  };
  Good(3)->excluded = 1;
  Good(4)->produced = 1;
  window.SetGoods(station->automaticList);
  EXPECT_EQ(mark(3, 1), CAutoHandelWaren::kStopIcon);
  EXPECT_EQ(mark(4, 2), CAutoHandelWaren::kProducedIcon);
  EXPECT_EQ(mark(5, 1), -1);
  window.m_bHideStop = true;
  window.Update();
  EXPECT_EQ(mark(3, 1), -1);
  EXPECT_EQ(mark(4, 2), CAutoHandelWaren::kProducedIcon);

  // A click switches nothing here; the route goods window (toggling on) flips and reports.
  std::vector<int32_t> toggled;
  window.GoodToggled.connect([&](CAutoTradeDraftGood* g) { toggled.push_back(g->good); });
  window.GoodsButton(6)->SignalReleased().emit();
  EXPECT_TRUE(toggled.empty());
  EXPECT_EQ(Good(6)->excluded, 0);
  window.m_bToggleOnClick = true;
  window.GoodsButton(6)->SignalReleased().emit();
  EXPECT_EQ(toggled, (std::vector<int32_t>{6}));
  EXPECT_EQ(Good(6)->excluded, 1);
}

TEST_F(GoodsWindowsTest, InsertPlacesOfAPoint) {
  CAutoHandelWaren& window = Win(CAutoHandelWarenAuswahl::kExcluded);
  struct SCase {
    NPlexa::CPoint point;  // relative to the window
    int32_t index;
  };
  const SCase cases[] = {{{0, 10}, -1},    // left of the first row: in front of the first goods
                         {{36, 10}, -1},   // the first goods' left half
                         {{60, 10}, 0},    // its right half
                         {{0, 50}, 9},     // the second row's left edge
                         {{419, 70}, 19},  // the far right of the second row
                         {{200, -20}, 4}}; // above the grid: the first row
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
    EXPECT_EQ(window.InsertIndexAt(c.point), c.index);
  }
}

TEST_F(GoodsWindowsTest, ARouteExcludedGoodsStaysOutOfTheAutomaticWindow) {
  // Goods 5 off for the route and in the excluded list.
  CAutoTradeDraftGood* five = Good(5);
  five->excluded = 1;
  station->automaticList.erase(std::find(station->automaticList.begin(), station->automaticList.end(), five));
  station->excludedList.push_back(five);
  selection->SetStation(*station);
  signals.clear();

  // Refused into the automatic window, without any signal or change of its flag.
  selection->OnDropRequested(&Win(CAutoHandelWarenAuswahl::kAutomatic), &Win(CAutoHandelWarenAuswahl::kExcluded), 5, 0);
  EXPECT_TRUE(signals.empty());
  EXPECT_EQ(Ids(station->excludedList), (std::vector<int32_t>{5}));
  EXPECT_EQ(five->ordered, 0);
  // "AHW_Hoch_1" leaves it where it is.
  selection->MoveAllToExcluded();
  signals.clear();
  ClickOn(*Control("AHW_Hoch_1"));
  EXPECT_EQ(Ids(station->excludedList), (std::vector<int32_t>{5}));
  EXPECT_EQ(station->automaticList.size(), 19u);
  EXPECT_EQ(signals, (std::vector<std::string>{"goods0"}));
  // It may take an order: into the ordered window it goes, flagged, with both signals.
  signals.clear();
  selection->SetExpanded(true);
  selection->OnDropRequested(&Win(CAutoHandelWarenAuswahl::kOrdered), &Win(CAutoHandelWarenAuswahl::kExcluded), 5, 0);
  EXPECT_EQ(Ids(station->orderedList), (std::vector<int32_t>{5}));
  EXPECT_EQ(five->ordered, 1);
  EXPECT_EQ(signals, (std::vector<std::string>{"manual", "goods0"}));
  // The controller opened the manual quantities with its row.
  ASSERT_NE(Centre().GetManualScreen(), nullptr);
  EXPECT_EQ(Centre().GetManualScreen()->RowCount(), 1u);
}

TEST_F(GoodsWindowsTest, AFullWindowTakesNothingAndAMoveLandsAtItsInsertPlace) {
  // All 20 in the automatic window: a drop from the excluded one moves nothing, but reports.
  DraftGoodsList all = station->automaticList;
  CAutoTradeDraftGood extra;  // a goods the full window cannot take
  extra.good = 3;
  station->excludedList.push_back(new CAutoTradeDraftGood(extra));
  Win(CAutoHandelWarenAuswahl::kExcluded).SetGoods(station->excludedList);
  signals.clear();
  selection->OnDropRequested(&Win(CAutoHandelWarenAuswahl::kAutomatic), &Win(CAutoHandelWarenAuswahl::kExcluded), 3, 0);
  EXPECT_EQ(signals, (std::vector<std::string>{"goods0"}));
  EXPECT_EQ(station->automaticList.size(), 20u);
  EXPECT_EQ(station->excludedList.size(), 1u);
  delete station->excludedList.back();
  station->excludedList.pop_back();
  selection->SetStation(*station);

  // Into the ordered window by a real drag: dropped on the left edge of the first place, the
  // goods goes first (insert place -1 + 1); the next behind it.
  selection->SetExpanded(true);
  CAutoHandelWaren& ordered = Win(CAutoHandelWarenAuswahl::kOrdered);
  Drag(Middle(*Win(CAutoHandelWarenAuswahl::kAutomatic).GoodsButton(8)), Cell(ordered, 0, 0));
  EXPECT_EQ(Ids(station->orderedList), (std::vector<int32_t>{8}));
  EXPECT_EQ(Good(8)->ordered, 1);
  Drag(Middle(*Win(CAutoHandelWarenAuswahl::kAutomatic).GoodsButton(2)), Cell(ordered, 0, 0));
  EXPECT_EQ(Ids(station->orderedList), (std::vector<int32_t>{2, 8}));
  // Reordered within the window: goods 2 dropped behind goods 8.
  Drag(Middle(*ordered.GoodsButton(2)), Cell(ordered, 2, 0));
  EXPECT_EQ(Ids(station->orderedList), (std::vector<int32_t>{8, 2}));
  EXPECT_FALSE(ordered.IsDragging());
  // Back into the excluded window: the flag goes with it; the window sorts by id.
  Drag(Middle(*ordered.GoodsButton(8)), Cell(Win(CAutoHandelWarenAuswahl::kExcluded), 5, 0));
  EXPECT_EQ(Good(8)->ordered, 0);
  EXPECT_EQ(Ids(station->excludedList), (std::vector<int32_t>{8}));
  // The convoy's route follows: goods 2 is ordered at the second station.
  EXPECT_EQ(Route().GetStation(1)->GetGoodState(2), 2u);
}

TEST_F(GoodsWindowsTest, ADropAtTheSecondRowsLeftEdgeLandsAtPlaceTen) {
  // Twelve goods ordered; goods 15 dropped at the second row's left edge goes behind the tenth.
  for (int32_t g = 0; g < 12; ++g) {
    CAutoTradeDraftGood* record = Good(g);
    station->automaticList.erase(std::find(station->automaticList.begin(), station->automaticList.end(), record));
    record->ordered = 1;
    station->orderedList.push_back(record);
  }
  selection->SetStation(*station);
  selection->SetExpanded(true);
  std::vector<int32_t> places;
  Win(CAutoHandelWarenAuswahl::kOrdered).DropRequested.connect(
      [&](CAutoHandelWaren*, CAutoHandelWaren*, int32_t, int32_t index) { places.push_back(index); });
  CAutoHandelWaren& ordered = Win(CAutoHandelWarenAuswahl::kOrdered);
  Drag(Middle(*Win(CAutoHandelWarenAuswahl::kAutomatic).GoodsButton(15)), Cell(ordered, 0, 1));
  EXPECT_EQ(places, (std::vector<int32_t>{10}));
  ASSERT_EQ(station->orderedList.size(), 13u);
  EXPECT_EQ(station->orderedList[10]->good, 15);
}

TEST_F(GoodsWindowsTest, TheCollapsedOrdersTakeNoDrop) {
  // Dropped where the hidden ordered window lies, inside the collapsed screen: nothing moves.
  ASSERT_FALSE(selection->IsExpanded());
  CAutoHandelWaren& ordered = Win(CAutoHandelWarenAuswahl::kOrdered);
  const NPlexa::CPoint target = Cell(ordered, 0, 0);
  ASSERT_TRUE(selection->GetScreen()->AbsRect().Contains(target));
  Drag(Middle(*Win(CAutoHandelWarenAuswahl::kAutomatic).GoodsButton(8)), target);
  EXPECT_TRUE(station->orderedList.empty());
  EXPECT_EQ(station->automaticList.size(), 20u);
  EXPECT_EQ(Good(8)->ordered, 0);
}

TEST_F(GoodsWindowsTest, TheMoveAllButtonsAndTheModeButtons) {
  selection->SetExpanded(true);
  ClickOn(*Control("AHW_Runter_1"));
  EXPECT_TRUE(station->automaticList.empty());
  EXPECT_EQ(station->excludedList.size(), 20u);
  signals.clear();
  ClickOn(*Control("AHW_Runter_2"));
  EXPECT_EQ(station->orderedList.size(), 20u);
  EXPECT_TRUE(std::all_of(station->orderedList.begin(), station->orderedList.end(), [](auto* g) { return g->ordered == 1; }));
  EXPECT_EQ(signals, (std::vector<std::string>{"manual", "goods0"}));
  ClickOn(*Control("AHW_Hoch_2"));
  EXPECT_TRUE(station->orderedList.empty());
  EXPECT_TRUE(std::none_of(station->excludedList.begin(), station->excludedList.end(), [](auto* g) { return g->ordered; }));

  // The hammer, then the house (which switches the hammer off quietly), then the house off.
  signals.clear();
  ClickOn(*Control("AHW_CheckBtn_Hammer"));
  ClickOn(*Control("AHW_CheckBtn_Haus"));
  EXPECT_FALSE(static_cast<NPlexa::CButton*>(Control("AHW_CheckBtn_Hammer"))->IsChecked());
  ClickOn(*Control("AHW_CheckBtn_Haus"));
  EXPECT_EQ(signals, (std::vector<std::string>{"mode1", "mode2", "mode0"}));
  EXPECT_EQ(station->mode, 0);
}

TEST_F(GoodsWindowsTest, HeightsStepByFifty) {
  struct SCase {
    int32_t in, selection, manual;
  };
  const SCase cases[] = {{100, 100, 200}, {101, 150, 200}, {150, 150, 200}, {200, 200, 200},
                         {201, 250, 250}, {451, 500, 500}, {900, 900, 500}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CAutoHandelWarenAuswahl::StepHeight(c.in), c.selection);
    EXPECT_EQ(CAutoHandelWarenManuell::StepHeight(c.in), c.manual);
  }
  // Collapsed the screen ends at the ordered window; "AHW_BtnManuell" expands it and then hides.
  EXPECT_EQ(selection->GetScreen()->Height(), CAutoHandelWarenAuswahl::StepHeight(Win(CAutoHandelWarenAuswahl::kOrdered).GetScreen()->Pos().y));
  ClickOn(*Control("AHW_BtnManuell"));
  EXPECT_TRUE(selection->IsExpanded());
  EXPECT_FALSE(Control("AHW_BtnManuell")->IsVisible());
  EXPECT_TRUE(Control("AHW_Hoch_2")->IsVisible());
}

namespace {
class ManualQuantitiesTest : public GoodsWindowsTest {
 protected:
  void SetUp() override {
    GoodsWindowsTest::SetUp();
    selection->SetExpanded(true);
    for (int32_t g : {4, 19}) {
      selection->OnDropRequested(&Win(CAutoHandelWarenAuswahl::kOrdered), &Win(CAutoHandelWarenAuswahl::kAutomatic), g,
                                 int32_t(station->orderedList.size()));
    }
    manual = Centre().GetManualScreen();
    ASSERT_NE(manual, nullptr);
    ASSERT_EQ(manual->RowCount(), 2u);
    manual->OrdersChanged.connect([this](int32_t) { ++orders; });
  }
  NPlexa::CEditBox* Edit(int32_t good, const char* which) {
    return dynamic_cast<NPlexa::CEditBox*>(Control(FormatText("AHM_ManuellHandelZeile_%d", good) + which));
  }
  CAutoHandelWarenManuell* manual = nullptr;
  int orders = 0;
};
}  // namespace

TEST_F(ManualQuantitiesTest, AmountStepsWrapThroughMax) {
  const int32_t max = 400, step = 20;
  struct SCase {
    int32_t from, up, down;
  };
  const SCase cases[] = {{max, -1, max - step}, {-1, 0, max}, {0, step, -1}, {390, max, 370}, {10, 30, 0}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(CAutoHandelWarenManuell::AmountUp(c.from, max, step), c.up);
    EXPECT_EQ(CAutoHandelWarenManuell::AmountDown(c.from, max, step), c.down);
  }
  // The screen: the convoy's hold is the maximum; the load half is shown first; settlers too.
  EXPECT_EQ(manual->AmountMaximum(), Convoy().GetCargoCapacity());
  EXPECT_EQ(manual->Side(), CAutoHandelWarenManuell::kLoad);
  ClickOn(*Control("AHM_Ausladen_DEC"));
  EXPECT_EQ(Good(4)->loadAmount, -1);
  EXPECT_EQ(Edit(4, "AMZ_Edit_left")->Text(), manual->MaxText());
  ClickOn(*Control("AHM_Ausladen_DEC"));
  EXPECT_EQ(Good(4)->loadAmount, manual->AmountMaximum());
  EXPECT_EQ(Good(19)->loadAmount, manual->AmountMaximum());
  EXPECT_EQ(orders, 4);  // one per row and press
}

TEST_F(ManualQuantitiesTest, TypedValues) {
  const std::u16string max = NPlexa::g_pStringMgr->GetText("IDCV_MAX");
  struct SCase {
    std::u16string text;
    int32_t amount;
  };
  const SCase cases[] = {{max, -1}, {u"MAX", -1}, {u"max", -1}, {u"abc", 0}, {u"", 0}, {u"-5", 0},
                         {u"250 barrels", 250}, {u"99999", 99999}};
  for (const SCase& c : cases) EXPECT_EQ(CAutoHandelWarenManuell::ParseAmount(c.text, max), c.amount);
  EXPECT_EQ(CAutoHandelWarenManuell::ParsePrice(u"40000"), 32767);
  EXPECT_EQ(CAutoHandelWarenManuell::ParsePrice(u"-3"), 0);

  // Typed into a row and committed with Enter; the price only while trading with the market.
  NPlexa::CEditBox* amount = Edit(4, "AMZ_Edit_left");
  amount->SetText(u"1234");
  amount->SignalEnter().emit();
  EXPECT_EQ(Good(4)->loadAmount, 1234);
  Good(4)->loadAtMarket = 1;
  NPlexa::CEditBox* price = Edit(4, "AMZ_Edit_right");
  price->SetText(u"40000");
  price->SignalEnter().emit();
  EXPECT_EQ(Good(4)->loadPrice, 32767);
  EXPECT_EQ(player.Get()->GetPriceLimit(4, 1), 32767);
}

TEST_F(ManualQuantitiesTest, PercentButtonsCompoundAndSkipTheSettlers) {
  Good(4)->loadAtMarket = Good(19)->loadAtMarket = 1;
  Good(4)->loadPrice = 100;
  Good(19)->loadPrice = 100;
  ClickOn(*Control("AHM_Einladen_INC"));
  EXPECT_EQ(Good(4)->loadPrice, 105);
  ClickOn(*Control("AHM_Einladen_INC"));
  EXPECT_EQ(Good(4)->loadPrice, 110);
  EXPECT_EQ(Good(19)->loadPrice, 100);
  ClickOn(*Control("AHM_Einladen_Pro"));
  EXPECT_EQ(Good(4)->loadPrice, int32_t(GetGoodsBasePrice(4)));
  // A price near the top stays within 16 bits.
  EXPECT_EQ(CAutoHandelWarenManuell::ScalePrice(32000, 105), 32767);
  // The settlers never show the price and always trade with the market.
  EXPECT_FALSE(Control("AHM_ManuellHandelZeile_19AMZ_Edit_right")->IsVisible());
  EXPECT_TRUE(Control("AHM_ManuellHandelZeile_19AMZ_Stadt")->IsVisible());
}

TEST_F(ManualQuantitiesTest, MarketAndOfficeFollowTheTradingOffice) {
  // No office in the town: every row trades with the market and cannot switch.
  EXPECT_EQ(Good(4)->loadAtMarket, 1);
  ClickOn(*Control("AHM_ManuellHandelZeile_4AMZ_Stadt"));
  EXPECT_EQ(Good(4)->loadAtMarket, 1);
  // With an office the row switches; the all-market toggle puts all on the market first, then
  // all but the settlers on the office.
  CreateKontor(player, station->town);
  ASSERT_NE(FindKontor(player, station->town), nullptr);
  ClickOn(*Control("AHM_ManuellHandelZeile_4AMZ_Stadt"));
  EXPECT_EQ(Good(4)->loadAtMarket, 0);
  ClickOn(*Control("AHM_Ausladen_Wechsel"));
  EXPECT_EQ(Good(4)->loadAtMarket, 1);
  ClickOn(*Control("AHM_Ausladen_Wechsel"));
  EXPECT_EQ(Good(4)->loadAtMarket, 0);
  EXPECT_EQ(Good(19)->loadAtMarket, 1);
}

TEST_F(ManualQuantitiesTest, ThePriceSliderOpensOnTheBasePrice) {
  // Every band reaches its goods' base price, whatever waren.ini says (maize 30, meat 75 ...).
  for (uint8_t g = 0; g < 19; ++g) {
    const SPriceBand band = GetPriceBand(g);
    const int32_t base = GetGoodsBasePrice(g);
    EXPECT_LE(band.minimum, base) << int(g);
    EXPECT_GE(band.Positions(), (base - band.minimum) / band.step) << int(g);
  }
  Good(4)->loadAtMarket = 1;
  Good(4)->loadPrice = 1;
  manual->OpenPriceSlider(Good(4));
  const int32_t base = GetGoodsBasePrice(4);
  const int32_t expected = manual->PriceMinimum() + (base - manual->PriceMinimum()) / manual->SliderStep() * manual->SliderStep();
  EXPECT_EQ(Good(4)->loadPrice, expected);
  EXPECT_FALSE(manual->IsCursorShown());
  manual->CloseSlider();
  EXPECT_TRUE(manual->IsCursorShown());
  // The amount slider's top position means MAX.
  manual->OpenAmountSlider(Good(4));
  const int32_t top = std::min<int32_t>(manual->AmountMaximum(), 1000) / manual->SliderStep();
  manual->ApplySliderValue(top);
  EXPECT_EQ(Good(4)->loadAmount, -1);
  manual->ApplySliderValue(3);
  EXPECT_EQ(Good(4)->loadAmount, 3 * manual->SliderStep());
  manual->CloseSlider();
}

TEST_F(InterfaceTest, AStationGoodsWindowWithoutAllTwentyButtonsIsRefusedAtBinding) {
  // A window screen that lacks the second goods button, loaded under the window's name and
  // given by no file, so the copy is made of it.
  ASSERT_NE(Load("CScreen AUTOHANDEL_WAREN 0 0 420 76\n\tCIconButton AHW_WareBtn_01 35 4 34 34\n"), nullptr);
  CAutoHandelWaren window;
  try {
    window.CreateCopy("Bad_", "AUTOHANDEL_WAREN_broken.screen", nullptr);
    FAIL() << "no exception";
  } catch (const CException& e) {
    EXPECT_STREQ(e.what(), "?::CreateControl : Could not load drawable: 'Bad_AHW_WareBtn_02'");
  }
}

TEST_F(InterfaceTest, ClosingTheManualQuantitiesDestroysItsRowsOnce) {
  // Outside a running window the rows go at once, each reaching the screen's ObjectGone while
  // the rows are being destroyed.
  CAutoTradeDraftGood goods[2];
  goods[0].good = 4;
  goods[1].good = 19;
  CAutoHandelWarenManuell manual;
  manual.Setup(nullptr);
  manual.AddRow(&goods[0], nullptr);
  manual.AddRow(&goods[1], &goods[0]);
  ASSERT_EQ(manual.RowCount(), 2u);
  EXPECT_EQ(manual.RowGood(0), &goods[1]);
  manual.Close();
  EXPECT_EQ(manual.RowCount(), 0u);
  EXPECT_EQ(goods[0].loadAmount, 0);  // unset amounts became 0
}
