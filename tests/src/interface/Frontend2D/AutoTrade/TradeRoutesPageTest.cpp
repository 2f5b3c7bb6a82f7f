// The logbook's trade routes page: the convoys it offers and in which order, the page with no
// routed convoy and with a route that has not completed a circuit, the figures of a circuit,
// the texts of days and of past costs, the cargo warning's threshold, the minimap, the logbook
// opener, and the page as the player sees it in its three detail modes.

#include "Frontend2D/Drawables/KonvoiAuswahl.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "RouteScreensFixture.h"
#include "Simulation/WorldTexts.h"
#include "plexa/Button.h"
#include "plexa/Slider.h"

namespace {
// The fixture keeps the page and its tab window as members, so a test can open the page once and
// then call the page's handlers and Update directly, with no clicks on the screen.
class TradeRoutesPageTest : public RouteScreensTest {
 protected:
  // The tab window is closed first and then the page. Only after that does the base tear-down
  // reset the page's shared detail mode and tear down the menu world.
  void TearDown() override {
    window.Close();
    page.Close();
    RouteScreensTest::TearDown();
  }
  // The page as the logbook's trade routes tab.
  void Open() {
    // Open gives the page the game menu, adds the page as the kTabKey tab of the fixture's window
    // and selects that tab. When a test changes the route after opening, it calls page.Update so
    // that the page reads the new figures.
    page.SetGameMenu(w.menu.get());
    Window().AddTab(CHandelsroutenPage::kTabKey, &page, {60, 10}, u"Trade routes", 33, nullptr, true, false);
    window.SelectTab(CHandelsroutenPage::kTabKey);
  }
  // Returns the convoys the page's chooser offers, in the order the chooser holds them.
  std::vector<CConvoyHandle> Offered() const { return page.Chooser()->Candidates(); }
  CHandelsroutenPage page;
};

// These are the controls of the page's content. With no routed convoy, every one of them must be
// hidden.
const char* const kContent[] = {"LOH_KonvoiChoise_Slider", "LOH_Warendetails", "LOH_KonvoiDetails", "LOH_WarnSymbol",
                                "LOH_WarnText",   "LOH_Warn",         "LOH_Route_Values_00"};
}  // namespace

TEST_F(TradeRoutesPageTest, WithoutARoutedConvoyOnlyTheNoteShows) {
  // Switching off the route of the fixture's only convoy leaves the page with no convoy to offer.
  Route(convoy).SetActive(false, 0);
  Open();
  EXPECT_TRUE(Offered().empty());
  EXPECT_TRUE(Visible("LOH_NoProblems_Image"));
  EXPECT_TRUE(Visible("LOH_MsgTxtEx"));
  for (const char* name : kContent) EXPECT_FALSE(Visible(name)) << name;
  EXPECT_FALSE(page.UpperPart()->IsVisible());
  EXPECT_FALSE(page.GoodsDetail()->IsVisible());
  EXPECT_FALSE(page.ConvoyDetail()->IsVisible());
}

TEST_F(TradeRoutesPageTest, ARouteWithoutACircuitShowsItsFiguresAndNoResults) {
  // DetailMode is static, so it outlives a page. It is set to the goods panel here, and it is
  // expected back at 0 because the panel buttons stay disabled on a route without a circuit.
  CHandelsroutenPage::DetailMode() = CHandelsroutenPage::kDetailGoods;  // chosen on an earlier visit
  Convoy(convoy).AddGoods(3, 120);
  Open();
  ASSERT_EQ(Offered(), std::vector<CConvoyHandle>{convoy});
  EXPECT_FALSE(Visible("LOH_NoProblems_Image"));
  EXPECT_EQ(TextOf("LOH_Route_Values_00"),
            Keyed("IDCV_LOH_KAPAZITAET", {FormatNumber(Convoy(convoy).GetLoad(), true),
                                          FormatNumber(Convoy(convoy).GetCargoCapacity(), true)}));
  EXPECT_EQ(TextOf("LOH_Route_Values_01"), u"3");
  // No circuit has been recorded yet, so the travel time reads as 0 days.
  EXPECT_EQ(TextOf("LOH_Route_Values_02"), Keyed("IDCV_LOH_REISE_TAGE", {u"0"}));
  EXPECT_TRUE(Visible("LOH_Datenmangel"));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(Visible(FormatText("LOH_Result_%02d", i))) << i;
  for (int i = 6; i <= 9; ++i) EXPECT_FALSE(Visible(FormatText("LOH_Stuff_%02d", i))) << i;
  EXPECT_FALSE(FindAnyControl("LOH_Warendetails")->IsEnabled());
  EXPECT_FALSE(FindAnyControl("LOH_KonvoiDetails")->IsEnabled());
  EXPECT_EQ(CHandelsroutenPage::DetailMode(), 0);
  EXPECT_FALSE(page.GoodsDetail()->IsVisible());
  // The route is drawn on the minimap in red.
  EXPECT_EQ(map->mode, 2);
  EXPECT_EQ(map->routeConvoy, convoy);
  EXPECT_TRUE(map->routeShown);
  EXPECT_EQ(map->routeColour, CHandelsroutenPage::kRouteColour);
}

TEST_F(TradeRoutesPageTest, ACircuitShowsItsResultsAndBothDetailPanels) {
  CompleteCircuit(convoy);
  Open();
  EXPECT_FALSE(Visible("LOH_Datenmangel"));
  // CompleteCircuit stores 3 * 256 ticks, which reads as 3 days, so here a day is 256 ticks.
  EXPECT_EQ(TextOf("LOH_Route_Values_02"), Keyed("IDCV_LOH_REISE_TAGE", {u"3"}));
  // Market 19,500 - 12,000; offices 2,300 - 800; costs 600 + 0 + 900; profit the rest.
  const int32_t results[4] = {7500, 1500, 1500, 7500};
  // LOH_Result_00 to LOH_Result_03 hold the four results in the order of the comment above:
  // market, offices, costs, profit.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(static_cast<NPlexa::CTextBoxEx*>(FindAnyControl(FormatText("LOH_Result_%02d", i)))->Text(),
              FormatGold(results[i], false))
        << i;
  page.OnGoodsDetailClicked();
  EXPECT_TRUE(page.GoodsDetail()->IsVisible());
  EXPECT_TRUE(static_cast<NPlexa::CButton*>(FindAnyControl("LOH_Warendetails"))->IsChecked());
  // The best fill of 230 is counted out of 256, so it shows as 230 * 100 / 256, which is 89
  // percent after integer division. It is shown with towns[1], the town stored as the best.
  EXPECT_EQ(static_cast<NPlexa::CTextBoxEx*>(FindAnyControl("LOH_Txt_07"))->Text(),
            Keyed("IDCV_LOH_MAX_AUSLASTUNG_VALUE", {FormatPercent(230 * 100 / 256), TownName(towns[1])}));
  page.OnConvoyDetailClicked();
  EXPECT_FALSE(page.GoodsDetail()->IsVisible());
  EXPECT_TRUE(page.ConvoyDetail()->IsVisible());
  // The repair time was stored as now - 3 * 256, so the 600 of repair is reported as three days
  // ago.
  EXPECT_EQ(static_cast<NPlexa::CTextBoxEx*>(FindAnyControl("LOH_D2_Val_01"))->Text(),
            Keyed("IDCV_LOH_REPCOST", {FormatGold(600, false), u"3"}));
  // The closed ticks of 9 * 256 read as 9 days, next to the stored profit per day of 2,750.
  EXPECT_EQ(static_cast<NPlexa::CTextBoxEx*>(FindAnyControl("LOH_D2_Val_03"))->Text(),
            Keyed("IDCV_LOH_BILANZ_1", {u"9", FormatGold(2750, false)}));
  // A battle field of -1 gives the no-battle text.
  EXPECT_EQ(static_cast<NPlexa::CTextBoxEx*>(FindAnyControl("LOH_D2_Val_04"))->Text(), Keyed("IDCV_LOH_NO_BATTLE"));
  page.OnConvoyDetailClicked();  // a second click closes the panel
  EXPECT_EQ(CHandelsroutenPage::DetailMode(), 0);
  EXPECT_FALSE(page.ConvoyDetail()->IsVisible());
}

TEST_F(TradeRoutesPageTest, DaysAndPastCostsReadAsThePlayerExpects) {
  using F = CAutoTradeLogic;
  CompleteCircuit(convoy);
  Open();
  // The ticks are turned into whole days: 256 and 511 both read as the single-day text, 512 reads
  // as 2 days, and 0 takes the plural form with "0".
  for (auto [ticks, text] : {std::pair{256, Keyed("IDCV_LOH_REISE_TAG")}, std::pair{0, Keyed("IDCV_LOH_REISE_TAGE", {u"0"})},
                             std::pair{511, Keyed("IDCV_LOH_REISE_TAG")}, std::pair{512, Keyed("IDCV_LOH_REISE_TAGE", {u"2"})}}) {
    // Patch saves the route as it stands and then loads it back, so only the ticks change and the
    // circuit's other figures stay.
    Patch(convoy, {}, {{Last(F::kTicks), ticks}});
    page.Update();
    EXPECT_EQ(TextOf("LOH_Route_Values_02"), text) << ticks;
  }
  const uint32_t now = 256 * 100;
  const std::u16string gold = FormatGold(600, false);
  struct SCase {
    int32_t amount, tick;
    std::u16string text;
  };
  // With now at 25,600, a tick of now - 511 lies one whole day back and gets the one-day text,
  // while now - 512 lies two days back. A tick of -1 gives only the amount. An amount of 0 or -40
  // gives only its gold text, whatever the tick.
  for (const SCase& c : {SCase{600, int32_t(now - 256 - 255), Keyed("IDCV_LOH_REPCOST_1DAY", {gold})},
                         SCase{600, int32_t(now - 2 * 256), Keyed("IDCV_LOH_REPCOST", {gold, u"2"})},
                         SCase{600, -1, gold}, SCase{0, int32_t(now - 5 * 256), FormatGold(0, false)},
                         SCase{-40, int32_t(now - 5 * 256), FormatGold(-40, false)}})
    EXPECT_EQ(CHandelsroutenPage::LastCostText(c.amount, c.tick, now), c.text) << c.amount << " " << c.tick;
  // A negative repair cost of the circuit adds nothing to the costs.
  Patch(convoy, {}, {{kRepairLast, -500}});
  page.Update();
  // The costs come to 0 + 0 + 900: the -500 repair is left out, the re-equip cost is 0 and the
  // running cost is 900.
  EXPECT_EQ(static_cast<NPlexa::CTextBoxEx*>(FindAnyControl("LOH_Result_02"))->Text(), FormatGold(900, false));
}

TEST_F(TradeRoutesPageTest, TheCargoWarningStartsAbove80PercentOfTheBarrelsLoaded) {
  // A cargo of 800 out of 1,000 loaded is exactly 80 percent and gives no warning. The patch to
  // 801 below goes just over that mark.
  CompleteCircuit(convoy, 1000, 800);
  Open();
  EXPECT_FALSE(Visible("LOH_WarnSymbol"));
  Patch(convoy, {}, {{Last(CAutoTradeLogic::kCargo), 801}});
  page.Update();
  EXPECT_TRUE(Visible("LOH_WarnSymbol"));
  EXPECT_TRUE(Visible("LOH_WarnText"));
  // LOH_Warn is the small icon beside the buttons. It stays hidden while no detail panel is open.
  EXPECT_FALSE(Visible("LOH_Warn"));
  // Over the goods detail only the small icon warns, with its tooltip; not over the convoy's.
  page.OnGoodsDetailClicked();
  EXPECT_FALSE(Visible("LOH_WarnSymbol"));
  EXPECT_TRUE(Visible("LOH_Warn"));
  EXPECT_EQ(FindAnyControl("LOH_Warn")->TooltipText(), NPlexa::g_pStringMgr->GetText("IDT_LOH_WARNUNG"));
  page.OnConvoyDetailClicked();
  EXPECT_FALSE(Visible("LOH_Warn"));
  EXPECT_FALSE(Visible("LOH_WarnSymbol"));
}

TEST_F(TradeRoutesPageTest, ConvoysLeaveWhenTheirRouteStopsAndNewOnesComeLast) {
  // A second active convoy is added after the first. The idle convoy's route is off, so it is not
  // offered.
  const CConvoyHandle second = AddRoutedConvoy();
  const CConvoyHandle idle = AddRoutedConvoy(false);
  Open();
  EXPECT_EQ(Offered(), (std::vector<CConvoyHandle>{convoy, second}));
  auto* slider = static_cast<NPlexa::CSlider*>(FindAnyControl("LOH_KonvoiChoise_Slider"));
  // The slider runs from 0 to the number of candidates minus one, which is 1 for two convoys.
  EXPECT_EQ(slider->Max(), 1);
  page.OnSliderMoved(1);
  EXPECT_EQ(page.Chooser()->Current(), second);
  page.OnSliderMoved(5);  // out of range: ignored
  EXPECT_EQ(page.Chooser()->Current(), second);
  // The card's click selects the convoy in the game.
  page.OnConvoyActivated(second);
  EXPECT_TRUE(w.screen->GetSelectionManager()->IsConvoySelected(second));

  // Stopping the first route and switching on the idle one (with the same bytes AddRoutedConvoy
  // uses) removes the first convoy and adds the idle one at the end. The chosen convoy stays
  // `second`, which now sits at index 0, and the slider follows it there.
  Route(convoy).SetActive(false, 0);
  Patch(idle, {{4, 1}}, {{5, AUTOTRADE_STATE_SAILING}});
  page.Update();
  EXPECT_EQ(Offered(), (std::vector<CConvoyHandle>{second, idle}));
  EXPECT_EQ(page.Chooser()->Current(), second);
  EXPECT_EQ(slider->Value(), 0);
}

TEST_F(TradeRoutesPageTest, TheLogbookKeyOpensThePageAndClosingGivesTheMinimapBack) {
  // This registers a factory for the trade routes page, so the game menu can build the page when
  // the hotkey opens the logbook.
  GetGameMenuParts().logbookPages[CHandelsroutenPage::kTabKey] = {
      CHandelsroutenPage::kTabCaption, 33, [](CGameMenu& menu) {
        auto p = std::make_unique<CHandelsroutenPage>();
        p->SetGameMenu(&menu);
        return p;
      }};
  // The mode is set back to 1 so the test can show that opening sets mode 2 and closing restores
  // mode 1.
  map->mode = 1;
  // The key is entry 10 of the default hotkey table. Each step presses it and then releases it.
  const auto key = g_DefaultHotkeys[10];
  GetHotkeyTable()->OnKey(key, true);
  GetHotkeyTable()->OnKey(key, false);
  ASSERT_TRUE(w.menu->IsOpen(MENU_WND_LOGBOOK));
  EXPECT_EQ(map->mode, 2);
  EXPECT_TRUE(Visible("LOH_Route_Values_00"));
  GetHotkeyTable()->OnKey(key, true);  // the key closes it again
  GetHotkeyTable()->OnKey(key, false);
  EXPECT_FALSE(w.menu->IsOpen(MENU_WND_LOGBOOK));
  EXPECT_EQ(map->mode, 1);
  EXPECT_FALSE(map->routeShown);
}

TEST_F(TradeRoutesPageTest, ThePageDrawsItsThreeDetailModes) {
  CompleteCircuit(convoy, 1000, 840);
  Convoy(convoy).AddGoods(11, 180);
  AddRoutedConvoy();
  Open();
  // panelInk counts the pixels in a rectangle whose red channel is below 0x70, that is, dark text
  // drawn over the panel.
  auto panelInk = [](const NYor::CImage& shot, const NPlexa::CRect& r) {
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) ink += ((shot.At(x, y) >> 16) & 0xFF) < 0x70;
    return ink;
  };
  // No panel: the warning's triangle, amber, stands in the lower part.
  auto none = Draw();
  ASSERT_TRUE(none);
  const NPlexa::CRect symbol = FindAnyControl("LOH_WarnSymbol")->AbsRect();
  // The point 46 by 40 inside the warning symbol is sampled. Amber means high red, middling green
  // and low blue.
  const uint32_t amber = none->At(symbol.left + 46, symbol.top + 40);
  EXPECT_GT((amber >> 16) & 0xFF, 0xC0) << std::hex << amber;
  EXPECT_GT((amber >> 8) & 0xFF, 0x80) << std::hex << amber;
  EXPECT_LT(amber & 0xFF, 0x80) << std::hex << amber;
  // The convoy card stands at its marker and shows its frame.
  EXPECT_EQ(page.Chooser()->GetScreen()->AbsPos(), FindAnyControl("LOH_KonvoiChoise_Posider")->AbsPos());

  page.OnConvoyDetailClicked();
  auto convoyShot = Draw();
  const NPlexa::CRect convoyValues = FindAnyControl("LOH_D2_Val_00")->AbsRect();
  EXPECT_GT(panelInk(*convoyShot, convoyValues), 10);
  // Once the convoy panel is open, the same point no longer shows the amber of the symbol.
  EXPECT_NE(convoyShot->At(symbol.left + 46, symbol.top + 40), amber);  // the panel covers it

  page.OnGoodsDetailClicked();
  // This frame is also written to trade-routes.png when CORVALA_SCREENSHOT_DIR is set.
  auto goods = Draw(ScreenshotPath("trade-routes.png"));
  const NPlexa::CRect goodsValues = FindAnyControl("LOH_Txt_07")->AbsRect();
  EXPECT_GT(panelInk(*goods, goodsValues), 10);
  // The small warning icon beside the buttons is drawn.
  const NPlexa::CRect icon = FindAnyControl("LOH_Warn")->AbsRect();
  int coloured = 0;
  for (int y = icon.top; y < icon.bottom; ++y)
    for (int x = icon.left; x < icon.right; ++x) {
      const uint32_t c = goods->At(x, y);
      // A pixel of the icon counts as coloured when its red is above 0xB0 and its blue is below
      // 0x60.
      coloured += ((c >> 16) & 0xFF) > 0xB0 && (c & 0xFF) < 0x60;
    }
  EXPECT_GT(coloured, 10);
}
