// A ship moved between the start convoy and the harbour in a game played by hand: a second ship
// of the player's lying in the start town is dragged into the convoy on the ship transfer page,
// the convoy is manned and armed, and the ship is dragged back into the harbour with its men
// and guns aboard; the convoy, which counts no more than its own ship holds, sails out by a
// right click on the chart and comes home by a right click on the town; the ship dragged into
// the convoy again brings the men and guns back: no sailor and no cannon is lost on the way.
// Such a ship sold at the shipyard is paid for its guns and cutlasses at the market's price,
// and the yard shows that price. The start convoy's last ship dragged into the harbour stays
// in its convoy while the convoy carries muskets; without them it goes ashore with every
// cutlass bought. A convoy whose hold, with the ship's own added, has no room for a lying ship's
// guns (its bigger ship left in port while the hold was full of goods) refuses it with a notice,
// and the ship keeps them; with the goods sold it takes the ship and every gun. With
// CORVALA_SCREENSHOT_DIR set the transfer page with the manned ship in the
// harbour is written there as transfer-harbour.png, and the shipyard's sell tab showing such a
// ship as shipyard-sell.png.

#include <gtest/gtest.h>

#include <functional>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Screens/Shipyard/SchiffsTransfer.h"
#include "Frontend2D/Screens/Shipyard/Werft.h"
#include "Frontend2D/Screens/Trade/HandelsFenster.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/Stadt.h"
#include "plexa/Button.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"
#include "support/ChartSea.h"
#include "support/MarkerPoints.h"
#include "support/PlayedGame.h"

namespace {
constexpr int kTradeCargoTab = 0x44, kShipyardSellTab = 0x5250;

// What the player has of men and guns: in the convoy and on the ship lying in the harbour.
struct SCounts {
  int32_t sailors = 0, cannons = 0, cutlasses = 0;
  bool operator==(const SCounts&) const = default;
};
void PrintTo(const SCounts& c, std::ostream* os) {
  *os << c.sailors << " sailors, " << c.cannons << " cannons, " << c.cutlasses << " cutlasses";
}

class ShipInHarbourProgram : public play::CPlayedGameTest {
 protected:
  ShipInHarbourProgram() : CPlayedGameTest("ship_in_harbour_program") {}

  // The ship transfer page opened by a right click on the town's ground.
  CSchiffsTransfer* OpenTransfer() {
    for (NPlexa::CPoint p : {NPlexa::CPoint{512, 320}, NPlexa::CPoint{300, 300}, NPlexa::CPoint{760, 300}})
      if (Player().Reaches(p) == GetLightningView()) {
        Player().ClickAt(p, play::CPlayHarness::RIGHT);
        program.Frames(2);
        break;
      }
    EXPECT_TRUE(GameMenu().IsOpen(MENU_WND_TRANSFER));
    if (!GameMenu().IsOpen(MENU_WND_TRANSFER)) return nullptr;
    return dynamic_cast<CSchiffsTransfer*>(GameMenu().Slot(MENU_WND_TRANSFER).pages.front().get());
  }
  // The ship's card dragged from its panel onto the other panel's drop area.
  void DragShip(CSchiffsTransfer& page, CSchiffHandle ship, int to) {
    for (const auto& card : page.Cards(1 - to))
      if (card->ship == ship) {
        const NPlexa::CRect from = card->drawable->AbsRect(), area = page.DropArea(to)->AbsRect();
        Player().Drag({(from.left + from.right) / 2, (from.top + from.bottom) / 2},
                      {(area.left + area.right) / 2, (area.top + area.bottom) / 2}, play::CPlayHarness::LEFT);
        program.Frames(2);
        return;
      }
    ADD_FAILURE() << "no card of the ship on panel " << 1 - to;
  }
  // The convoy's men and guns and those of the ship when it lies in the harbour.
  static SCounts Count(CConvoyHandle convoy, CSchiffHandle ship) {
    SCounts c;
    if (const CKonvoi* k = convoy.Get()) {
      c.sailors += k->GetCrew();
      c.cannons += k->GetArmsAmount(NGoods::KANONEN);
      c.cutlasses += k->GetArmsAmount(NGoods::ENTERMESSER);
    }
    if (const CSchiff* s = ship.Get(); s && s->GetConvoy() == CConvoyHandle()) {
      c.sailors += s->GetSailors();
      c.cannons += s->GetCannons();
      c.cutlasses += s->GetCutlasses();
    }
    return c;
  }
  // A free game begun, on the chart with the start convoy picked.
  void StartWithTheStartConvoy(CSeekarteStadt*& marker, CConvoyHandle& convoy) {
    ASSERT_NO_FATAL_FAILURE(StartFreeGame());
    ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
    ASSERT_NO_FATAL_FAILURE(PickStartConvoy(marker, convoy));
  }
  // A second ship of the player's lying in his home town (bought at the shipyard), dragged
  // into the convoy on the ship transfer page, which stays open.
  void TakeSecondShip(CSeekarteStadt& marker, CSchiffHandle& second, CSchiffsTransfer*& page) {
    second = CreateSchiff(GetPlayerHandle().Get()->GetHomeTown(), GetPlayerHandle(), TYP_FLEUTE);
    ASSERT_NE(second.Get(), nullptr);
    ASSERT_NO_FATAL_FAILURE(EnterHomeTown(marker));
    page = OpenTransfer();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(DragShip(*page, second, 1));
  }
  // On the chart with the convoy picked: trade with it by a right click on its town, on the
  // window's page of goods.
  void OpenTrade(CSeekarteStadt& marker) {
    Player().ClickAt(play::PicturePoint(marker), play::CPlayHarness::RIGHT);
    program.Frames(2);
    ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_TRADE));
  }
  // The same on the window's page of arms and crew, a piece a click.
  void OpenCargoTrade(CSeekarteStadt& marker) {
    ASSERT_NO_FATAL_FAILURE(OpenTrade(marker));
    ASSERT_TRUE(Player().Click(*GameMenu().GetInterfaceBar()->GetTabWindow()->GetTabButton(kTradeCargoTab)));
    program.Frames(1);
    ASSERT_TRUE(Player().Click("HDF_UNITS_1"));
  }
  // A row's button of the arms page clicked while it is enabled, at most n times.
  void ClickWhileEnabled(const std::string& button, int n) {
    for (int i = 0; i < n && Player().Find(button)->IsEnabled(); ++i) ASSERT_TRUE(Player().Click(button));
  }
  // On the goods page, a hundred units a click: every goods row's button of that side
  // (0 sells, 1 buys) clicked while it is enabled and `more` holds.
  void TradeGoodsWhile(int side, const std::function<bool()>& more) {
    ASSERT_TRUE(Player().Click("HDF_UNITS_100"));
    for (int g = 0; g < CHandelsFenster::kGoodsRows && more(); ++g) {
      const std::string button = std::string(side == 0 ? "HDF_BtnLinks_" : "HDF_BtnRechts_") + (g < 9 ? "0" : "") +
                                 std::to_string(g + 1);
      for (int i = 0; i < 10 && more() && Player().Find(button)->IsEnabled(); ++i) ASSERT_TRUE(Player().Click(button));
    }
  }
  // From the town: the convoy manned and armed at the market (sailors, cannons and cutlasses,
  // ten a click), then the ship dragged back into the harbour with its share of them.
  void ArmAndLeaveInHarbour(CSeekarteStadt& marker, CSchiffHandle ship) {
    ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
    ASSERT_NO_FATAL_FAILURE(OpenCargoTrade(marker));
    ASSERT_TRUE(Player().Click("HDF_UNITS_10"));
    ASSERT_NO_FATAL_FAILURE(ClickWhileEnabled("HDC_BtnRechts_Ammo_06", 10));
    ASSERT_NO_FATAL_FAILURE(ClickWhileEnabled("HDC_BtnRechts_Ammo_05", 6));
    ASSERT_NO_FATAL_FAILURE(ClickWhileEnabled("HDC_BtnRechts_Ammo_00", 6));
    ASSERT_NO_FATAL_FAILURE(CloseByEscape(MENU_WND_TRADE));
    ASSERT_NO_FATAL_FAILURE(EnterHomeTown(marker));
    CSchiffsTransfer* page = OpenTransfer();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(DragShip(*page, ship, 0));
    ASSERT_NO_FATAL_FAILURE(CloseByEscape(MENU_WND_TRANSFER));
  }
  void CloseByEscape(EMenuWindow window) {
    Player().Press(win::VK_ESCAPE);
    program.Frames(2);
    ASSERT_FALSE(GameMenu().IsOpen(window));
  }
  void EnterHomeTown(CSeekarteStadt& marker) {
    // A convoy come home leaves the chart: its marker over the town fades first.
    ASSERT_TRUE(program.Until([&] { return Player().Reaches(play::PicturePoint(marker)) == &marker; }, 50));
    Player().ClickAt(play::PicturePoint(marker));
    program.Frames(2);
    ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  }
};
}  // namespace

TEST_F(ShipInHarbourProgram, AShipLeftInPortKeepsItsMenAndGunsAndBringsThemBack) {
  CSeekarteStadt* marker = nullptr;
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(StartWithTheStartConvoy(marker, convoy));
  CStadt& town = *GetPlayerHandle().Get()->GetHomeTown().Get();

  // A second ship into the convoy; the convoy manned and armed to the full.
  CSchiffHandle second;
  CSchiffsTransfer* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(TakeSecondShip(*marker, second, page));
  CKonvoi& fleet = *convoy.Get();
  ASSERT_EQ(fleet.GetShipCount(), 2);
  fleet.FullyEquip();
  const SCounts before = Count(convoy, second);
  ASSERT_GT(second.Get()->GetSailors(), 0);
  ASSERT_GT(second.Get()->GetCannons(), 0);
  ASSERT_GT(fleet.GetCrew(), fleet.GetShip(0)->GetCrew()) << "more men than the first ship holds";

  // Back into the harbour: the ship keeps its men and guns, the convoy counts only its own.
  ASSERT_NO_FATAL_FAILURE(DragShip(*page, second, 0));
  ASSERT_EQ(fleet.GetShipCount(), 1);
  EXPECT_EQ(Count(convoy, second), before);
  EXPECT_LE(fleet.GetCrew(), fleet.GetMaxCrew());
  EXPECT_LE(fleet.GetArmsAmount(NGoods::KANONEN), fleet.GetCannonCapacity());
  EXPECT_GT(second.Get()->GetSailors(), 0) << "the ship in the harbour is manned";
  program.Frames(2);
  for (const auto& card : page->Cards(0))
    if (card->ship == second) {
      EXPECT_GT(card->bars[1]->Step(), 0u) << "its card's cannons";
      EXPECT_GT(card->bars[2]->Step(), 0u) << "its card's sailors";
    }
  program.Screenshot("transfer-harbour.png");
  Player().Press(win::VK_ESCAPE);
  program.Frames(2);

  // The convoy sails out and comes home.
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  Player().ClickAt(play::OpenSeaOnChart(Player(), play::ChartPointOf(CMapPos(int16_t(town.GetPos().x - 60), town.GetPos().y))),
                   play::CPlayHarness::RIGHT);
  ASSERT_TRUE(program.UntilUndrawn([&] { return fleet.GetState() == SHIPSTATE_ONSEA; }, 20)) << "it sails";
  EXPECT_TRUE(GameMenu().MessageBoxes().empty()) << "no box says it cannot";
  ASSERT_TRUE(program.UntilUndrawn([&] { return !fleet.GetCourse() && !(fleet.GetPos() == town.GetPos()); }, 400, 1600))
      << "it reaches the point";
  EXPECT_EQ(Count(convoy, second), before) << "nobody left behind at sea";
  const std::optional<NPlexa::CPoint> home = play::ReachedPicturePoint(Player(), *marker);
  ASSERT_TRUE(home.has_value()) << "the town's picture is covered";
  Player().ClickAt(*home, play::CPlayHarness::RIGHT);
  ASSERT_TRUE(program.UntilUndrawn([&] { return fleet.GetState() == SHIPSTATE_TOWN; }, 400, 1600)) << "it comes home";

  // The ship taken into the convoy again brings its men and guns.
  ASSERT_NO_FATAL_FAILURE(EnterHomeTown(*marker));
  page = OpenTransfer();
  ASSERT_NE(page, nullptr);
  ASSERT_NO_FATAL_FAILURE(DragShip(*page, second, 1));
  ASSERT_EQ(fleet.GetShipCount(), 2);
  EXPECT_EQ(Count(convoy, second), before);
  EXPECT_EQ(fleet.GetCrew(), fleet.GetMaxCrew());
  EXPECT_EQ(fleet.GetArmsAmount(NGoods::KANONEN), fleet.GetCannonCapacity());
}

TEST_F(ShipInHarbourProgram, AShipSoldWithItsGunsAboardIsPaidForThemAtTheMarketsPrice) {
  CSeekarteStadt* marker = nullptr;
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(StartWithTheStartConvoy(marker, convoy));
  CHaendler& trader = *GetPlayerHandle().Get();
  CStadt& town = *trader.GetHomeTown().Get();
  CSchiffHandle second;
  CSchiffsTransfer* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(TakeSecondShip(*marker, second, page));
  ASSERT_EQ(convoy.Get()->GetShipCount(), 2);
  ASSERT_NO_FATAL_FAILURE(CloseByEscape(MENU_WND_TRANSFER));
  ASSERT_NO_FATAL_FAILURE(ArmAndLeaveInHarbour(*marker, second));
  const int32_t cannons = second.Get()->GetCannons(), cutlasses = second.Get()->GetCutlasses();
  ASSERT_GT(cannons, 0);
  ASSERT_GT(cutlasses, 0);

  // The shipyard's sell tab shows it at the yard's price for the hull and the market's for
  // its arms.
  Player().Press(g_DefaultHotkeys[3]);
  program.Frames(2);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_SHIPYARD));
  ASSERT_TRUE(Player().Click(*GameMenu().GetInterfaceBar()->GetTabWindow()->GetTabButton(kShipyardSellTab)));
  program.Frames(2);
  auto* yard = dynamic_cast<CWerft*>(GameMenu().Slot(MENU_WND_SHIPYARD).pages.front().get());
  ASSERT_NE(yard, nullptr);
  ASSERT_EQ(yard->Ships().size(), 1u);
  ASSERT_EQ(yard->Ships().front(), second);
  const int32_t hull = town.GetShipValue(second, trader.GetHandle());
  const int32_t arms = GetWeaponSellPrice(town.GetHandle(), NGoods::KANONEN, cannons) +
                       GetWeaponSellPrice(town.GetHandle(), NGoods::ENTERMESSER, cutlasses);
  ASSERT_GT(hull, 0);
  ASSERT_GT(arms, 0);
  EXPECT_EQ(yard->BuyText(9)->Text(), GroupDigits(hull + arms));
  program.Frames(20);  // the picture fades in
  program.Screenshot("shipyard-sell.png");

  // Sold: the hull booked as a ship, the arms as a sale; the market has them.
  const SBalanceSheet& sheet = CAccount::GetSheet();
  const auto cell = [&sheet](uint8_t category) { return sheet.cells[category][sheet.currentPeriod]; };
  const int32_t money = trader.GetMoney(), ships = cell(CAccount::kShipsAndBuildings), sales = cell(CAccount::kSales);
  const int32_t marketCannons = town.GetGoods().GetWeaponCount(NGoods::KANONEN);
  ASSERT_TRUE(Player().Click("WFT_ActionBtn"));
  EXPECT_NE(second.Get()->GetOwner(), trader.GetHandle());
  EXPECT_EQ(trader.GetMoney(), money + hull + arms) << "what the yard showed";
  EXPECT_EQ(cell(CAccount::kShipsAndBuildings), ships + hull);
  EXPECT_EQ(cell(CAccount::kSales), sales + arms);
  EXPECT_EQ(town.GetGoods().GetWeaponCount(NGoods::KANONEN), marketCannons + cannons);
}

TEST_F(ShipInHarbourProgram, TheLastShipKeepsItsConvoyWhileItCarriesMusketsAndThenGoesAshoreWithEveryCutlass) {
  CSeekarteStadt* marker = nullptr;
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(StartWithTheStartConvoy(marker, convoy));
  const CKonvoi& fleet = *convoy.Get();
  ASSERT_EQ(fleet.GetShipCount(), 1);
  const CSchiffHandle ship = fleet.GetShipHandle(0);

  // At the market the convoy sells its cannons and buys muskets and cutlasses; its hold is
  // empty.
  ASSERT_NO_FATAL_FAILURE(OpenCargoTrade(*marker));
  ASSERT_NO_FATAL_FAILURE(ClickWhileEnabled("HDC_BtnLinks_Ammo_05", 60));
  ASSERT_NO_FATAL_FAILURE(ClickWhileEnabled("HDC_BtnRechts_Ammo_01", 3));
  ASSERT_TRUE(Player().Click("HDF_UNITS_10"));
  ASSERT_NO_FATAL_FAILURE(ClickWhileEnabled("HDC_BtnRechts_Ammo_00", 3));
  ASSERT_NO_FATAL_FAILURE(CloseByEscape(MENU_WND_TRADE));
  ASSERT_EQ(fleet.GetLoad(), 0);
  const int32_t muskets = fleet.GetArmsAmount(NGoods::MUSKETEN), cutlasses = fleet.GetArmsAmount(NGoods::ENTERMESSER);
  ASSERT_GT(muskets, 0);
  ASSERT_GT(cutlasses, ship.Get()->GetCutlasses()) << "bought cutlasses are not spread at once";

  // Its ship dragged into the harbour: the convoy carries arms, and stays.
  ASSERT_NO_FATAL_FAILURE(EnterHomeTown(*marker));
  CSchiffsTransfer* page = OpenTransfer();
  ASSERT_NE(page, nullptr);
  ASSERT_NO_FATAL_FAILURE(DragShip(*page, ship, 0));
  ASSERT_NE(BoxButton("IDCV_OK"), nullptr) << "the notice, not the question";
  EXPECT_EQ(GameMenu().MessageBoxes().front().box->TextBox()->Text(),
            NPlexa::g_pStringMgr->GetText("IDCV_MSG_NO_DISPAND_KONVOI_HARBOUR"));
  ASSERT_TRUE(Player().Click(*BoxButton("IDCV_OK")));
  program.Frames(2);
  ASSERT_NE(convoy.Get(), nullptr);
  EXPECT_EQ(fleet.GetShipCount(), 1);
  EXPECT_EQ(fleet.GetArmsAmount(NGoods::MUSKETEN), muskets);
  ASSERT_NO_FATAL_FAILURE(CloseByEscape(MENU_WND_TRANSFER));

  // The muskets sold, the ship goes ashore with every cutlass; the convoy is no more.
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  ASSERT_NO_FATAL_FAILURE(OpenCargoTrade(*marker));
  ASSERT_NO_FATAL_FAILURE(ClickWhileEnabled("HDC_BtnLinks_Ammo_01", 3));
  ASSERT_NO_FATAL_FAILURE(CloseByEscape(MENU_WND_TRADE));
  ASSERT_EQ(fleet.GetArmsAmount(NGoods::MUSKETEN), 0);
  ASSERT_NO_FATAL_FAILURE(EnterHomeTown(*marker));
  page = OpenTransfer();
  ASSERT_NE(page, nullptr);
  ASSERT_NO_FATAL_FAILURE(DragShip(*page, ship, 0));
  ASSERT_NE(BoxButton("IDCV_JA"), nullptr) << "the question";
  ASSERT_TRUE(Player().Click(*BoxButton("IDCV_JA")));
  program.Frames(2);
  EXPECT_EQ(convoy.Get(), nullptr);
  EXPECT_EQ(ship.Get()->GetConvoy(), CConvoyHandle());
  EXPECT_EQ(int{ship.Get()->GetCutlasses()}, cutlasses);
}

TEST_F(ShipInHarbourProgram, AConvoyWithoutRoomInItsHoldForAShipsGunsRefusesTheShipUntilItIsUnloaded) {
  CSeekarteStadt* marker = nullptr;
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(StartWithTheStartConvoy(marker, convoy));
  CKonvoi& fleet = *convoy.Get();
  const CStadtHandle home = GetPlayerHandle().Get()->GetHomeTown();

  // A big merchantman and a brig of the player's in the harbour, both dragged into the convoy.
  const CSchiffHandle big = CreateSchiff(home, GetPlayerHandle(), TYP_HANDELSFLEUTE);
  const CSchiffHandle brig = CreateSchiff(home, GetPlayerHandle(), TYP_BRIGG);
  ASSERT_NO_FATAL_FAILURE(EnterHomeTown(*marker));
  CSchiffsTransfer* page = OpenTransfer();
  ASSERT_NE(page, nullptr);
  ASSERT_NO_FATAL_FAILURE(DragShip(*page, big, 1));
  ASSERT_NO_FATAL_FAILURE(DragShip(*page, brig, 1));
  ASSERT_EQ(fleet.GetShipCount(), 3);
  ASSERT_NO_FATAL_FAILURE(CloseByEscape(MENU_WND_TRANSFER));
  ASSERT_NO_FATAL_FAILURE(ArmAndLeaveInHarbour(*marker, brig));
  const SCounts aboard = Count(CConvoyHandle(), brig);
  ASSERT_GT(aboard.cannons, 0);
  ASSERT_GT(aboard.cutlasses, 0);

  // The hold filled with goods; the big ship left in port, the convoy keeps them all.
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  ASSERT_NO_FATAL_FAILURE(OpenTrade(*marker));
  ASSERT_NO_FATAL_FAILURE(TradeGoodsWhile(1, [&] { return fleet.GetFreeCapacity() > 0; }));
  ASSERT_NO_FATAL_FAILURE(CloseByEscape(MENU_WND_TRADE));
  ASSERT_EQ(fleet.GetFreeCapacity(), 0) << "the hold is full";
  ASSERT_NO_FATAL_FAILURE(EnterHomeTown(*marker));
  page = OpenTransfer();
  ASSERT_NE(page, nullptr);
  ASSERT_NO_FATAL_FAILURE(DragShip(*page, big, 0));
  ASSERT_EQ(fleet.GetShipCount(), 1);
  ASSERT_GT(fleet.GetLoad(), fleet.GetCargoCapacity() + 2 * brig.Get()->GetFass() - 3 * aboard.cannons)
      << "the brig's own hold does not make room for its guns";
  const SCounts fleetBefore = Count(convoy, CSchiffHandle());
  const SCounts all{fleetBefore.sailors + aboard.sailors, fleetBefore.cannons + aboard.cannons,
                    fleetBefore.cutlasses + aboard.cutlasses};

  // The brig dragged in: refused with the notice, it lies in the harbour with all it had.
  ASSERT_NO_FATAL_FAILURE(DragShip(*page, brig, 1));
  EXPECT_EQ(Count(convoy, brig), all) << "no man or gun lost";
  EXPECT_EQ(fleet.GetShipCount(), 1);
  EXPECT_EQ(brig.Get()->GetConvoy(), CConvoyHandle());
  EXPECT_EQ(Count(CConvoyHandle(), brig), aboard);
  const auto onPanel = [&](int panel) {
    return std::any_of(page->Cards(panel).begin(), page->Cards(panel).end(), [&](const auto& c) { return c->ship == brig; });
  };
  EXPECT_TRUE(onPanel(0)) << "its card stays in the harbour";
  EXPECT_FALSE(onPanel(1));
  ASSERT_NE(BoxButton("IDCV_OK"), nullptr) << "a notice";
  const CGenericDialog& notice = *GameMenu().MessageBoxes().front().box;
  EXPECT_EQ(notice.Caption()->Text(), NPlexa::g_pStringMgr->GetText("IDCV_MSG_HEAD_KONVOI_FULL"));
  EXPECT_EQ(notice.TextBox()->Text(), NPlexa::g_pStringMgr->GetText("IDCV_MSG_KONVOI_HOLD_FULL"));
  // The notice is drawn over the page: the pixels of its text go with it.
  const NPlexa::CRect text = notice.TextBox()->AbsRect();
  const play::SPicture shown = program.Grab();
  program.Screenshot("transfer-hold-full.png");
  ASSERT_TRUE(Player().Click(*BoxButton("IDCV_OK")));
  program.Frames(2);
  const play::SPicture gone = program.Grab();
  int changed = 0, area = 0;
  for (int y = std::max(text.top, 0); y < std::min(text.bottom, shown.height); ++y)
    for (int x = std::max(text.left, 0); x < std::min(text.right, shown.width); ++x, ++area)
      changed += shown.At(x, y) != gone.At(x, y);
  EXPECT_GT(changed, area / 10) << "the notice's text on the screen";
  EXPECT_TRUE(onPanel(0));
  ASSERT_NO_FATAL_FAILURE(CloseByEscape(MENU_WND_TRANSFER));

  // With the goods sold the convoy takes it, and counts every man and gun it brings.
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  ASSERT_NO_FATAL_FAILURE(OpenTrade(*marker));
  ASSERT_NO_FATAL_FAILURE(TradeGoodsWhile(0, [&] { return fleet.GetLoad() > 3 * fleet.GetArmsAmount(NGoods::KANONEN); }));
  ASSERT_NO_FATAL_FAILURE(CloseByEscape(MENU_WND_TRADE));
  ASSERT_NO_FATAL_FAILURE(EnterHomeTown(*marker));
  page = OpenTransfer();
  ASSERT_NE(page, nullptr);
  ASSERT_NO_FATAL_FAILURE(DragShip(*page, brig, 1));
  EXPECT_TRUE(GameMenu().MessageBoxes().empty());
  ASSERT_EQ(fleet.GetShipCount(), 2);
  EXPECT_EQ(Count(convoy, CSchiffHandle()), all);
}
