// The route editor in a game played by hand, through the game window's messages: with the
// start convoy picked on the chart, the bar's automatic-trade tab's files button opens the route
// files window for the convoy; its edit button opens the console, the map button the route map
// over it; the start town and its nearest neighbour clicked on the map become the route's two
// stations, drawn as a line; the route switched on by its tick box with the second station's
// goods shown, the editor closed by a right click, the convoy sails to the second town. With
// CORVALA_SCREENSHOT_DIR set the pictures are written there as route-map.png and
// route-editor.png. Another tab of the bar clicked closes the editor with its background. Goods
// dragged into a station's orders, one in front of the others, are traded in the order shown.
// A route file of twenty stations loaded from the route files window keeps them all: the
// editor, which shows sixteen, refuses to remove or move a station, and the map's undo, with a
// message.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Base/UserFiles.h"
#include "Frontend2D/AutoTrade/AutoHandelConsole.h"
#include "Frontend2D/AutoTrade/AutoHandelKarte.h"
#include "Frontend2D/AutoTrade/AutoHandelSpeichernLaden.h"
#include "Frontend2D/AutoTrade/AutoHandelWaren.h"
#include "Frontend2D/AutoTrade/AutoHandelWarenAuswahl.h"
#include "Frontend2D/AutoTrade/AutoTradeCenter.h"
#include "Frontend2D/AutoTrade/InterfaceAutoHandel.h"
#include "Frontend2D/Drawables/DrawClient.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/ControlInterface.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Simulation/Captain.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Ships/AutoTrade/AutoTradeStation.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "support/PlayedGame.h"

namespace {
class RouteEditorProgram : public play::CPlayedGameTest {
 protected:
  RouteEditorProgram() : CPlayedGameTest("route_editor_program") {}
  // A free game on the chart with the start convoy picked and its captain trained for routes
  // (weeks at sea later), its automatic-trade tab open.
  void OpenAutoTradeTab(CConvoyHandle& convoy) {
    ASSERT_NO_FATAL_FAILURE(StartFreeGame());
    ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
    CSeekarteStadt* marker = nullptr;
    ASSERT_NO_FATAL_FAILURE(PickStartConvoy(marker, convoy));
    convoy.Get()->GetCaptainHandle().Get()->SetLevels(2, 1, 1);
    program.Frames(2);
    ASSERT_TRUE(Player().Click(*CI().GetTabButton(CControlInterface::kAutoTradeTab)));
    program.Frames(2);
    ASSERT_EQ(CI().GetActiveTab(), CControlInterface::kAutoTradeTab);
  }
  CControlInterface& CI() {
    return *static_cast<CControlInterface*>(GameMenu().GetInterfaceBar()->GetControlInterface());
  }
  CInterfaceAutoHandel& Panel() { return *CI().GetAutoTradePage(); }
  // The editor opened on the tab and a route of two stations clicked on its map, the start town
  // and its nearest neighbour; the map closed again, the console stays.
  void RouteOfTwoStations() {
    ASSERT_TRUE(Player().Click("IAH_Btn_Edit"));
    program.Frames(1);
    ASSERT_TRUE(Player().Click("IAH_Btn_Karte"));
    program.Frames(1);
    CAutoHandelKarte& map = *Panel().GetCentre()->GetRouteMap();
    const CStadtHandle home = GetPlayerHandle().Get()->GetHomeTown();
    for (const CStadtHandle town : {home, NearestKnownTown(home)}) {
      ASSERT_NE(map.TownButton(town), nullptr);
      ASSERT_TRUE(Player().Click(*map.TownButton(town)));
      program.Frames(1);
    }
    ASSERT_TRUE(Player().Click("IAH_Btn_Karte"));
    program.Frames(1);
    ASSERT_TRUE(Panel().GetCentre()->IsConsoleOpen());
    ASSERT_EQ(Panel().GetCentre()->GetConsole()->Entries().size(), 2u);
  }
  // The known town nearest to the town.
  static CStadtHandle NearestKnownTown(CStadtHandle from) {
    CStadtHandle best;
    int32_t bestDistance = 0;
    const CMapPos at = from.Get()->GetPos();
    GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle h) {
      const CStadt* t = h.Get();
      if (h == from || !t->IsKnown()) return;
      const int32_t d = t->GetPos().DistanceSq(at);
      if (best.GetIndex() == NHandle::kNoIndex || d < bestDistance) {
        best = h;
        bestDistance = d;
      }
    });
    return best;
  }
};
}  // namespace

TEST_F(RouteEditorProgram, TwoTownsClickedOnTheRouteMapMakeARouteTheStartConvoySails) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  CSeekarteStadt* marker = nullptr;
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(PickStartConvoy(marker, convoy));
  program.Frames(2);
  CKonvoi& k = *convoy.Get();
  const CStadtHandle home = GetPlayerHandle().Get()->GetHomeTown();
  const CStadtHandle next = NearestKnownTown(home);
  ASSERT_NE(next.GetIndex(), NHandle::kNoIndex);

  // The automatic-trade tab: the start captain has too little experience for a route, and the
  // tab says so in place of its buttons.
  ASSERT_TRUE(player.Click(*CI().GetTabButton(CControlInterface::kAutoTradeTab)));
  program.Frames(1);
  ASSERT_EQ(CI().GetActiveTab(), CControlInterface::kAutoTradeTab);
  ASSERT_LT(CInterfaceAutoHandel::CaptainSkills(convoy), CAutoTradeLogic::kRequiredSkills);
  EXPECT_TRUE(FindAnyControl("IAH_ZuwenigErf_Txt")->IsShown());
  EXPECT_FALSE(FindAnyControl("IAH_Btn_Edit")->IsShown());
  // Weeks at sea later (trained here): the buttons.
  k.GetCaptainHandle().Get()->SetLevels(2, 1, 1);
  program.Frames(3);
  ASSERT_FALSE(FindAnyControl("IAH_ZuwenigErf_Txt")->IsShown());

  // The files button: the route files window for the convoy, closed again by its button.
  ASSERT_TRUE(player.Click("IAH_Btn_LadenSpeichern"));
  program.Frames(1);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_ROUTE_FILES));
  {
    const CGameMenu::SWindowSlot& files = GameMenu().Slot(MENU_WND_ROUTE_FILES);
    ASSERT_EQ(files.pages.size(), 1u);
    auto* page = dynamic_cast<CAutoHandelSpeichernLaden*>(files.pages.front().get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetConvoy(), convoy);
    EXPECT_TRUE(page->GetScreen()->IsShown());
    ASSERT_TRUE(player.Click(*static_cast<CTabScreen*>(files.window)->CloseButton()));
  }
  program.Frames(1);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_ROUTE_FILES));

  // The edit button: the console, empty.
  ASSERT_TRUE(player.Click("IAH_Btn_Edit"));
  program.Frames(1);
  ASSERT_TRUE(CI().HasRouteEditor());
  CAutoTradeCenter& editor = *Panel().GetCentre();
  ASSERT_TRUE(editor.IsConsoleOpen());
  EXPECT_TRUE(editor.GetConsole()->Entries().empty());

  // The map button: the route map over the game, the console beside it.
  ASSERT_TRUE(player.Click("IAH_Btn_Karte"));
  program.Frames(1);
  ASSERT_TRUE(editor.IsRouteMapOpen());
  ASSERT_TRUE(editor.IsConsoleOpen());
  CAutoHandelKarte& map = *editor.GetRouteMap();
  ASSERT_NE(map.TownButton(home), nullptr);
  ASSERT_NE(map.TownButton(next), nullptr);
  // Pictures are taken with the mouse off the map, so no town's tooltip lies over the line.
  const NPlexa::CPoint aside{100, 400};
  ASSERT_FALSE(map.GetScreen()->AbsRect().Contains(aside));
  ASSERT_TRUE(player.Click(*map.TownButton(home)));
  player.MoveTo(aside);
  program.Frames(2);
  const play::SPicture before = program.Grab();
  ASSERT_TRUE(player.Click(*map.TownButton(next)));
  player.MoveTo(aside);
  program.Frames(2);
  CAutoTradeLogic& route = *k.GetAutoTradeRoute();
  ASSERT_EQ(route.GetStationCount(), 2);
  EXPECT_EQ(route.GetStation(0)->GetTown(), home);
  EXPECT_EQ(route.GetStation(1)->GetTown(), next);
  EXPECT_TRUE(route.GetStation(0)->GetRepair());
  EXPECT_EQ(editor.GetConsole()->Entries().size(), 2u);
  program.Screenshot("route-map.png");
  {
    // The dashed line between the two towns: pixels along it changed, light ones among them.
    const play::SPicture after = program.Grab();
    const NPlexa::CPoint origin = map.Lines()->AbsPos();
    const NPlexa::CPoint a = origin + map.MapPosition(home), b = origin + map.MapPosition(next);
    // White dashes on the line (nothing of the map is that white), and the black shadow beside
    // them, where there was none before.
    const auto white = [](uint32_t c) { return (c & 0xFF) > 225 && (c >> 8 & 0xFF) > 225 && (c >> 16 & 0xFF) > 225; };
    const auto black = [](uint32_t c) { return (c & 0xFF) < 70 && (c >> 8 & 0xFF) < 70 && (c >> 16 & 0xFF) < 70; };
    int changed = 0, light = 0, shadow = 0;
    const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    ASSERT_GT(steps, 30) << "the two towns lie apart on the map";
    for (int i = 8; i <= steps - 8; ++i) {
      const int x = a.x + (b.x - a.x) * i / steps, y = a.y + (b.y - a.y) * i / steps;
      changed += after.At(x, y) != before.At(x, y);
      bool whiteHere = false, blackHere = false;
      for (int dy = -1; dy <= 2; ++dy)
        for (int dx = -1; dx <= 2; ++dx) {
          whiteHere = whiteHere || (white(after.At(x + dx, y + dy)) && !white(before.At(x + dx, y + dy)));
          blackHere = blackHere || (black(after.At(x + dx, y + dy)) && !black(before.At(x + dx, y + dy)));
        }
      light += whiteHere;
      shadow += blackHere;
    }
    EXPECT_GT(changed, steps / 4) << "the route's line";
    EXPECT_GT(light, steps / 3) << "its white dashes";
    EXPECT_GT(shadow, steps / 5) << "their shadow";
    const NPlexa::CRect console = editor.GetConsole()->GetScreen()->AbsRect();
    EXPECT_GT(after.Differing(console, after.At(console.left + 4, console.bottom - 6), 30), 300)
        << "the console's markers";
  }

  // The map button again: the map goes, the console with its two stations stays.
  ASSERT_TRUE(player.Click("IAH_Btn_Karte"));
  program.Frames(1);
  ASSERT_FALSE(editor.IsRouteMapOpen());
  ASSERT_TRUE(editor.IsConsoleOpen());
  // The second station's marker: its goods beside the console.
  ASSERT_TRUE(player.Click(*editor.GetConsole()->MarkerOf(101)));
  program.Frames(1);
  ASSERT_NE(editor.GetGoodsSelection(), nullptr);
  EXPECT_EQ(editor.GetShownStation(), editor.GetDraft().FindStation(101));
  program.Screenshot("route-editor.png");
  {
    const play::SPicture shot = program.Grab();
    const CIconButton& first = *editor.GetConsole()->MarkerOf(100);
    EXPECT_GT(shot.Differing(first.AbsRect(), shot.At(first.AbsRect().left + 6, first.AbsRect().top + 6), 30), 20)
        << "the first station's name";
    const NPlexa::CRect goods = editor.GetGoodsSelection()->GetScreen()->AbsRect();
    EXPECT_GT(shot.Differing(goods, shot.At(goods.left + 4, goods.top + 4), 30), 2000) << "the station's goods";
  }

  // Switched on by its tick box, the editor closed by its button: the convoy sails.
  ASSERT_TRUE(player.Click("IAH_Aktiv"));
  program.Frames(1);
  ASSERT_TRUE(route.IsActive());
  // A right click over the game view closes the editor.
  player.ClickAt({600, 300}, play::CPlayHarness::RIGHT);
  program.Frames(1);
  EXPECT_FALSE(CI().HasRouteEditor());
  EXPECT_EQ(GameMenu().GetModalCount(), 0);
  EXPECT_TRUE(program.Until([&] { return k.GetState() == SHIPSTATE_TOWN && k.GetTownHandle() == next; }, 600, 1600))
      << "the convoy reached the second station";
  EXPECT_TRUE(route.IsActive());
}

TEST_F(RouteEditorProgram, AnotherTabOfTheBarClosesTheRouteEditor) {
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(OpenAutoTradeTab(convoy));
  play::CPlayHarness& player = Player();
  const play::SPicture without = program.Grab();
  // The editor: its console over the game, a modal background behind the bar.
  ASSERT_TRUE(player.Click("IAH_Btn_Edit"));
  program.Frames(2);
  ASSERT_TRUE(CI().HasRouteEditor());
  const NPlexa::CRect console = Panel().GetCentre()->GetConsole()->GetScreen()->AbsRect();
  EXPECT_EQ(GameMenu().GetOpenCount(), 1);
  EXPECT_EQ(GameMenu().GetModalCount(), 1);
  const play::SPicture with = program.Grab();
  ASSERT_NE(player.Reaches({600, 300}), GetGameScreen()->GetSeaChartPage()->GetChart()) << "the game view held";
  int shown = 0;
  for (int y = console.top; y < console.bottom; y += 2)
    for (int x = console.left; x < console.right; x += 2) shown += with.At(x, y) != without.At(x, y);
  ASSERT_GT(shown, 200) << "the console on screen";

  // The goods tab: the editor goes with its page, and with it the background and the count.
  ASSERT_TRUE(player.Click(*CI().GetTabButton(CControlInterface::kGoodsTab)));
  program.Frames(2);
  EXPECT_EQ(CI().GetActiveTab(), CControlInterface::kGoodsTab);
  EXPECT_FALSE(CI().HasRouteEditor());
  EXPECT_EQ(GameMenu().GetOpenCount(), 0);
  EXPECT_EQ(GameMenu().GetModalCount(), 0);
  const play::SPicture after = program.Grab();
  int left = 0;
  for (int y = console.top; y < console.bottom; y += 2)
    for (int x = console.left; x < console.right; x += 2)
      left += after.At(x, y) == with.At(x, y) && with.At(x, y) != without.At(x, y);
  EXPECT_LT(left, shown / 10) << "the console gone from the screen";
  // The game view takes clicks again.
  EXPECT_EQ(player.Reaches({600, 300}), GetGameScreen()->GetSeaChartPage()->GetChart());
}

TEST_F(RouteEditorProgram, GoodsDroppedIntoTheOrdersAreTradedInTheOrderShown) {
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(OpenAutoTradeTab(convoy));
  ASSERT_NO_FATAL_FAILURE(RouteOfTwoStations());
  play::CPlayHarness& player = Player();
  CAutoTradeCenter& editor = *Panel().GetCentre();
  // The second station's goods, the orders' window opened by its button.
  ASSERT_TRUE(player.Click(*editor.GetConsole()->MarkerOf(101)));
  program.Frames(1);
  CAutoHandelWarenAuswahl& goods = *editor.GetGoodsSelection();
  ASSERT_FALSE(goods.IsExpanded());
  ASSERT_TRUE(player.Click("AHW_BtnManuell"));
  program.Frames(1);
  ASSERT_TRUE(goods.IsExpanded());
  CAutoHandelWaren& automatic = *goods.Window(CAutoHandelWarenAuswahl::kAutomatic);
  CAutoHandelWaren& orders = *goods.Window(CAutoHandelWarenAuswahl::kOrdered);
  const auto middle = [](const NPlexa::CDrawable& d) {
    const NPlexa::CRect r = d.AbsRect();
    return NPlexa::CPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  const play::SPicture before = program.Grab();
  const NPlexa::CRect rumWas = automatic.GoodsButton(NGoods::RUM)->AbsRect();
  const NPlexa::CRect woodWas = automatic.GoodsButton(NGoods::HOLZ)->AbsRect();

  // Wood, then sugar behind it, then rum in front of both, each dragged from the automatic goods.
  const NPlexa::CRect window = orders.GetScreen()->AbsRect();
  player.Drag(middle(*automatic.GoodsButton(NGoods::HOLZ)), middle(*orders.GetScreen()), play::CPlayHarness::LEFT);
  program.Frames(1);
  player.Drag(middle(*automatic.GoodsButton(NGoods::ZUCKER)), {window.right - 8, middle(*orders.GetScreen()).y},
              play::CPlayHarness::LEFT);
  program.Frames(1);
  const NPlexa::CRect first = orders.GoodsButton(NGoods::HOLZ)->AbsRect();
  player.Drag(middle(*automatic.GoodsButton(NGoods::RUM)), {first.left + 2, (first.top + first.bottom) / 2},
              play::CPlayHarness::LEFT);
  program.Frames(2);

  // The editor shows rum, wood, sugar; the route trades them in that order.
  const CAutoTradeDraftStation& shown = *editor.GetShownStation();
  std::vector<int32_t> listed;
  for (const CAutoTradeDraftGood* record : shown.orderedList) listed.push_back(record->good);
  ASSERT_EQ(listed, (std::vector<int32_t>{NGoods::RUM, NGoods::HOLZ, NGoods::ZUCKER}));
  const CAutoTradeStation& station = *convoy.Get()->GetAutoTradeRoute()->GetStation(1);
  EXPECT_EQ((std::vector<int32_t>{station.GetGoodAt(0), station.GetGoodAt(1), station.GetGoodAt(2)}), listed);
  // The first picture of the orders' window is the rum's, not the wood's.
  const play::SPicture after = program.Grab();
  const NPlexa::CRect firstNow = orders.GoodsButton(NGoods::RUM)->AbsRect();
  EXPECT_LT(firstNow.left, orders.GoodsButton(NGoods::HOLZ)->AbsRect().left);
  const auto alike = [&](const NPlexa::CRect& was) {
    int n = 0;
    for (int y = 0; y < firstNow.bottom - firstNow.top; ++y)
      for (int x = 0; x < firstNow.right - firstNow.left; ++x) {
        const uint32_t a = after.At(firstNow.left + x, firstNow.top + y), b = before.At(was.left + x, was.top + y);
        bool near = true;
        for (int shift : {0, 8, 16}) near = near && std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) <= 24;
        n += near;
      }
    return n;
  };
  EXPECT_GT(alike(rumWas), alike(woodWas) + 100) << "the rum's picture first";
}

TEST_F(RouteEditorProgram, ARouteOfMoreStationsThanTheEditorShowsKeepsThemAll) {
  CConvoyHandle convoy;
  ASSERT_NO_FATAL_FAILURE(OpenAutoTradeTab(convoy));
  play::CPlayHarness& player = Player();
  // A route file of twenty stations from elsewhere, between the start town and its neighbour.
  const CStadtHandle home = GetPlayerHandle().Get()->GetHomeTown();
  const CStadtHandle next = NearestKnownTown(home);
  {
    CAutoTradeLogic file(convoy);
    for (int i = 0; i < 20; ++i) file.AddStation(i % 2 ? next : home);
    ASSERT_TRUE(file.SaveRouteFile(GetUserFiles().FilePath(USERFILE_AUTOROUTE) + "Long way.ahr"));
  }
  // Loaded from the route files window's load tab.
  ASSERT_TRUE(player.Click("IAH_Btn_LadenSpeichern"));
  program.Frames(1);
  auto& files = *static_cast<CTabScreen*>(GameMenu().Slot(MENU_WND_ROUTE_FILES).window);
  ASSERT_TRUE(player.Click(*files.GetTabButton(162)));
  program.Frames(1);
  auto& page = *dynamic_cast<CAutoHandelSpeichernLaden*>(GameMenu().Slot(MENU_WND_ROUTE_FILES).pages.front().get());
  ASSERT_EQ(page.Entries().size(), 1u);
  ASSERT_TRUE(player.Click(*page.Entries().front()->drawable));
  ASSERT_TRUE(player.Click("AHS_ActionBtn"));
  program.Frames(2);
  CAutoTradeLogic& route = *convoy.Get()->GetAutoTradeRoute();
  ASSERT_EQ(route.GetStationCount(), 20);
  const auto towns = [&route] {
    std::vector<CStadtHandle> out;
    for (uint8_t i = 0; i < route.GetStationCount(); ++i) out.push_back(route.GetStation(i)->GetTown());
    return out;
  };
  const std::vector<CStadtHandle> loaded = towns();

  // The editor shows the first sixteen.
  ASSERT_TRUE(player.Click("IAH_Btn_Edit"));
  program.Frames(1);
  CAutoTradeCenter& editor = *Panel().GetCentre();
  CAutoHandelConsole& console = *editor.GetConsole();
  ASSERT_EQ(console.Entries().size(), 16u);
  const NPlexa::CRect panel = console.GetScreen()->AbsRect();
  const auto middle = [](const NPlexa::CDrawable& d) {
    const NPlexa::CRect r = d.AbsRect();
    return NPlexa::CPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  // A station dragged out of the console, one dragged to the front, the map's undo button: each
  // is refused with a message, which the player closes; the route keeps its twenty stations.
  const std::function<void()> edits[] = {
      [&] { player.Drag(middle(*console.MarkerOf(102)), {panel.right + 150, panel.top + 40}, play::CPlayHarness::LEFT); },
      [&] { player.Drag(middle(*console.MarkerOf(103)), {middle(*console.MarkerOf(100)).x, console.MarkerOf(100)->AbsRect().top + 1}, play::CPlayHarness::LEFT); },
      [&] {
        ASSERT_TRUE(player.Click("IAH_Btn_Karte"));
        program.Frames(1);
        ASSERT_TRUE(player.Click("AHK_BtnDelLast"));
      }};
  for (size_t i = 0; i < std::size(edits); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NO_FATAL_FAILURE(edits[i]());
    program.Frames(2);
    EXPECT_EQ(towns(), loaded);
    EXPECT_EQ(editor.GetDraft().StationCount(), 16u);
    EXPECT_EQ(console.Entries().size(), 16u);
    ASSERT_EQ(GameMenu().MessageBoxes().size(), 1u);
    CGenericDialog& box = *GameMenu().MessageBoxes().front().box;
    const play::SPicture shot = program.Grab();
    const NPlexa::CRect r = box.GetScreen()->AbsRect();
    EXPECT_GT(shot.Differing(r, shot.At(r.left + 4, r.top + 4), 40, 2), 200) << "the message on screen";
    ASSERT_TRUE(player.Click(*box.GetButton(0)));
    program.Frames(2);
    EXPECT_TRUE(GameMenu().MessageBoxes().empty());
  }
}
