// The route editor's screens under the mouse: the console's markers (the hint, the limit of
// sixteen, dragging to move and to remove, the goods button, the panel's height), the route
// map (the route's lines, the full route's warning, clicks on towns and on the undo button)
// and the automatic-trade page (the captain's experience, the edit and map buttons, deleting
// the route, the on switch, another trader's convoy).

#include "Frontend2D/AutoTrade/AutoHandelConsole.h"
#include "Frontend2D/AutoTrade/AutoHandelKarte.h"
#include "Frontend2D/AutoTrade/AutoHandelWarenAuswahl.h"
#include "Frontend2D/AutoTrade/AutoHandelWarenManuell.h"
#include "Frontend2D/AutoTrade/InterfaceAutoHandel.h"
#include "Frontend2D/Drawables/DrawClient.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "RouteEditorFixture.h"
#include "Simulation/WorldTexts.h"
#include "plexa/Static.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"
#include "win/Window.h"

namespace {
class RouteEditorScreensTest : public RouteEditorTest {
 protected:
  // Puts the given towns (indices into towns) on the live route before the editor opens, so the
  // console starts with them, then turns each console signal into a string in signals; stations
  // get ids from 100 in route order.
  CAutoHandelConsole& OpenConsole(std::initializer_list<int> stations) {
    for (int i : stations) Route().AddStation(towns[i]);
    Centre().OpenEditor();
    Centre().SetConvoy(convoy);
    CAutoHandelConsole* console = Centre().GetConsole();
    EXPECT_NE(console, nullptr);
    // The recorded formats are "removed <id>", "moved <after> <id>", "selected <id>", "deselected"
    // and "goods", in the order the console emits them.
    console->StationRemoved.connect([this](int32_t id) { signals.push_back("removed " + std::to_string(id)); });
    console->StationMoved.connect([this](int32_t after, int32_t id) {
      signals.push_back("moved " + std::to_string(after) + " " + std::to_string(id));
    });
    console->StationSelected.connect([this](int32_t id) { signals.push_back("selected " + std::to_string(id)); });
    console->StationDeselected.connect([this] { signals.push_back("deselected"); });
    console->GoodsButtonClicked.connect([this] { signals.push_back("goods"); });
    return *console;
  }
  // The integer midpoint of the absolute rectangle, truncated: left 10 and right 31 give x 20.
  NPlexa::CPoint Middle(const NPlexa::CDrawable& d) {
    const NPlexa::CRect r = d.AbsRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Presses the marker, drags it and lets it go at the point.
  void Drag(const NPlexa::CDrawable& marker, NPlexa::CPoint to) {
    // Hovers first, presses, moves two pixels with the button held and only then jumps to the
    // target, so the console sees a move near the marker before the drop.
    const NPlexa::CPoint from = Middle(marker);
    client->MsgMouseMove(from.x, from.y, 0);
    client->MsgLButtonDown(from.x, from.y, win::MK_LBUTTON);
    client->MsgMouseMove(from.x + 2, from.y + 2, win::MK_LBUTTON);
    client->MsgMouseMove(to.x, to.y, win::MK_LBUTTON);
    client->MsgLButtonUp(to.x, to.y, 0);
  }
  std::u16string HintText() {
    auto* hint = dynamic_cast<NPlexa::CTextBox*>(Control("AHC_Hinweis"));
    return hint ? hint->Text() : u"<none>";
  }
  // Expected texts come from the string table, formatted with the arguments, so the checks follow
  // the loaded strings rather than literals.
  std::u16string Key(const char* key, std::vector<std::u16string> args = {}) {
    return NPlexa::g_pStringMgr->Format(key, args);
  }
  // Tests clear this between steps so each check sees only the signals of its own step.
  std::vector<std::string> signals;
};
}  // namespace

TEST_F(RouteEditorScreensTest, TheConsoleHoldsSixteenMarkersAndItsHintFollowsTheirCount) {
  CAutoHandelConsole& console = OpenConsole({});
  EXPECT_EQ(HintText(), Key("IDCV_AHC_HINWEIS"));
  EXPECT_TRUE(Shown("AHC_Hinweis"));
  // Seventeen stations with ids 200 to 216 over five towns; the seventeenth, 216, is refused
  // because the console holds sixteen at most.
  for (int i = 0; i < 17; ++i) console.AddStation(200 + i, towns[i % 5]);
  EXPECT_EQ(console.Entries().size(), 16u);
  EXPECT_EQ(console.MarkerOf(216), nullptr);
  // At sixteen the hint is hidden, yet its text has already switched to the second key.
  EXPECT_FALSE(Shown("AHC_Hinweis"));
  EXPECT_EQ(HintText(), Key("IDCV_AHC_HINWEIS_2"));
  // Marker names carry the id padded to five digits: 203 gives "AHC_RouteMarkBtn_00203".
  EXPECT_EQ(Control("AHC_RouteMarkBtn_00203")->Name(), "AHC_RouteMarkBtn_00203");
  // A duplicate id and a town that is none change nothing.
  console.RemoveStation(215);
  console.AddStation(200, towns[1]);
  console.AddStation(300, CStadtHandle());
  EXPECT_EQ(console.Entries().size(), 15u);
  // Emptying the console brings the first hint back and shows it again.
  for (int i = 0; i < 15; ++i) console.RemoveStation(200 + i);
  EXPECT_EQ(HintText(), Key("IDCV_AHC_HINWEIS"));
  EXPECT_TRUE(Shown("AHC_Hinweis"));

  struct SHeight {
    int32_t y, height;
  };
  // The table fits rounding y up to a multiple of 50 with 150 as the least: 151 gives 200, 201
  // gives 250, 460 gives 500.
  for (const SHeight h : {SHeight{0, 150}, {150, 150}, {151, 200}, {200, 200}, {201, 250}, {460, 500}})
    EXPECT_EQ(CAutoHandelConsole::PanelHeight(h.y), h.height) << h.y;
}

TEST_F(RouteEditorScreensTest, DraggingAMarkerMovesOrRemovesItsStation) {
  CAutoHandelConsole& console = OpenConsole({0, 1, 2});
  ASSERT_EQ(console.Entries().size(), 3u);
  // Id 100 is the first station added, so its caption is town 0's name.
  CIconButton& first = *console.MarkerOf(100);
  EXPECT_EQ(first.Caption(), TownName(towns[0]));
  // Taken before any move, so the drop point is where the first marker stood at that time.
  const NPlexa::CRect top = first.AbsRect();

  // Onto the first marker's upper half: the third station goes to the front.
  Drag(*console.MarkerOf(102), {top.left + 20, top.top + 3});
  // A drop on the upper half of the first marker reports -1 as the predecessor, which puts 102 at
  // the front: the route reads 2, 0, 1.
  EXPECT_EQ(signals, (std::vector<std::string>{"moved -1 102"}));
  EXPECT_EQ(RouteTowns(), (std::vector<CStadtHandle>{towns[2], towns[0], towns[1]}));
  EXPECT_FALSE(console.IsDragging());

  // Onto the lower half of its own predecessor: reported, though nothing moved.
  signals.clear();
  // Station 102 now stands first; dropping 100 on its lower half means "after 102", where 100
  // already is, so the signal comes but the order is unchanged.
  const NPlexa::CRect front = console.MarkerOf(102)->AbsRect();
  Drag(*console.MarkerOf(100), {front.left + 20, front.bottom - 5});
  EXPECT_EQ(signals, (std::vector<std::string>{"moved 102 100"}));
  EXPECT_EQ(RouteTowns(), (std::vector<CStadtHandle>{towns[2], towns[0], towns[1]}));

  // Out of the console: removed.
  signals.clear();
  Drag(*console.MarkerOf(100), {700, 700});
  // A drop outside the console removes the station from both the route and the console's entries.
  EXPECT_EQ(signals, (std::vector<std::string>{"removed 100"}));
  EXPECT_EQ(RouteTowns(), (std::vector<CStadtHandle>{towns[2], towns[1]}));
  EXPECT_EQ(console.Entries().size(), 2u);
}

TEST_F(RouteEditorScreensTest, AMarkerSelectsItsStationAndTheGoodsButtonSwitchesTheMarkersOff) {
  CAutoHandelConsole& console = OpenConsole({0, 1});
  // Markers behave as a group: checking one unchecks the one checked before.
  ClickOn(*console.MarkerOf(101));
  EXPECT_TRUE(console.MarkerOf(101)->IsChecked());
  ClickOn(*console.MarkerOf(100));
  EXPECT_TRUE(console.MarkerOf(100)->IsChecked());
  EXPECT_FALSE(console.MarkerOf(101)->IsChecked());
  // The shown station is the draft station whose id the checked marker carries.
  EXPECT_EQ(Centre().GetShownStation(), Centre().GetDraft().FindStation(100));
  // The goods button unchecks every marker and opens the captain's trade screen; no "deselected"
  // signal is emitted on the way.
  ClickOn(*Control("AHC_Btn_Waren"));
  EXPECT_FALSE(console.MarkerOf(100)->IsChecked());
  EXPECT_EQ(signals, (std::vector<std::string>{"selected 101", "selected 100", "goods"}));
  EXPECT_NE(Centre().GetCaptainTradeScreen(), nullptr);
  // The station shown by the route's current station.
  Route().SetActive(true, 0);
  Centre().Update();
  EXPECT_EQ(console.GetSelectedId(), Centre().GetDraft().Stations()[Route().GetCurrentStation()]->id);
  EXPECT_TRUE(Shown("AHC_StadtMarkierung"));
  Route().SetActive(false, 0);
  Centre().Update();
  EXPECT_EQ(console.GetSelectedId(), -1);
  EXPECT_FALSE(Shown("AHC_StadtMarkierung"));
}

TEST_F(RouteEditorScreensTest, TheRouteMapDrawsTheRouteAndWarnsWhenItIsFull) {
  Centre().OpenRouteMap(true);
  CAutoHandelKarte& map = *Centre().GetRouteMap();
  // Read again on each call because every DrawRoute replaces the list.
  const auto lines = [&]() -> const std::vector<DrawLine>& { return map.Lines()->Lines(); };
  struct SCase {
    int stations;
    size_t lines;
  };
  // The counts fit a shadow and a line for each leg, plus one closing line back to the first town
  // once there are three stations: 1 gives 0, 2 gives 2, 3 gives 2·2+1 = 5.
  for (const SCase k : {SCase{1, 0}, {2, 2}, {3, 5}}) {
    SCOPED_TRACE(k.stations);
    std::vector<CStadtHandle> route(towns, towns + k.stations);
    map.DrawRoute(route);
    ASSERT_EQ(lines().size(), k.lines);
    EXPECT_TRUE(map.Glow()->IsVisible());
    // The glow sits on the first town's button, moved by GlowOffset.
    EXPECT_EQ(map.Glow()->Pos(), (map.TownButton(towns[0])->Pos() + map.GlowOffset()));
    if (k.stations >= 2) {
      const DrawLine& shadow = lines()[0];
      const DrawLine& line = lines()[1];
      EXPECT_EQ(shadow.colour, CAutoHandelKarte::kShadowColour);
      // The shadow starts one pixel right and down of the first town's map position.
      EXPECT_EQ(shadow.from, (map.MapPosition(towns[0]) + NPlexa::CPoint{1, 1}));
      EXPECT_EQ(line.colour, CAutoHandelKarte::kLineColour);
      EXPECT_EQ(line.to, map.MapPosition(towns[1]));
      EXPECT_EQ(line.kind, 2);
      EXPECT_EQ(line.width, 2);
    }
    if (k.stations == 3) {
      EXPECT_EQ(lines().back().colour, 0xFFE6E600u);
      EXPECT_EQ(lines().back().to, map.MapPosition(towns[0]));
    }
    // Below sixteen stations the message frame is shown and the warning hidden; the route of
    // sixteen below reverses that and keeps the message text.
    EXPECT_TRUE(Shown("AHK_Msg_Frame_2"));
    EXPECT_FALSE(Shown("AHK_Warn"));
  }
  std::vector<CStadtHandle> full;
  for (int i = 0; i < 16; ++i) full.push_back(towns[i % 5]);
  map.DrawRoute(full);
  EXPECT_TRUE(Shown("AHK_Warn"));
  EXPECT_FALSE(Shown("AHK_Msg_Frame_2"));
  EXPECT_TRUE(Shown("AHK_Msg_Txt"));
  // A town without a button on the map: no glow, the lines still drawn.
  map.DrawRoute({CStadtHandle(), towns[1]});
  EXPECT_FALSE(map.Glow()->IsVisible());
  EXPECT_EQ(lines().size(), 2u);
}

TEST_F(RouteEditorScreensTest, TownsClickedOnTheMapJoinTheRouteOnceEach) {
  std::vector<CStadtHandle> clicked;
  int deleted = 0;
  // Each call takes the map then open and connects its signals again, so reopening records from
  // the new map.
  const auto open = [&](bool editable) -> CAutoHandelKarte& {
    Centre().OpenRouteMap(editable);
    CAutoHandelKarte& map = *Centre().GetRouteMap();
    map.TownClicked.connect([&](CStadtHandle t) { clicked.push_back(t); });
    map.DeleteLastClicked.connect([&] { ++deleted; });
    return map;
  };
  CAutoHandelKarte& map = open(true);
  ClickOn(*map.TownButton(towns[0]));
  // A second click on a town already on the route emits nothing and adds nothing.
  ClickOn(*map.TownButton(towns[0]));
  EXPECT_EQ(clicked, (std::vector<CStadtHandle>{towns[0]}));
  EXPECT_EQ(RouteTowns(), (std::vector<CStadtHandle>{towns[0]}));
  // The first station of an empty route is set to repair.
  EXPECT_TRUE(Route().GetStation(0)->GetRepair());
  // Deleting the last station frees town 0, so clicking it again is emitted and added once more.
  ClickOn(*Control("AHK_BtnDelLast"));
  ClickOn(*map.TownButton(towns[0]));
  ClickOn(*map.TownButton(towns[1]));
  EXPECT_EQ(clicked, (std::vector<CStadtHandle>{towns[0], towns[0], towns[1]}));
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(RouteTowns(), (std::vector<CStadtHandle>{towns[0], towns[1]}));
  EXPECT_EQ(map.Lines()->Lines().size(), 2u);
  // The tooltip names the town and its nation's symbol.
  EXPECT_EQ(map.TownButton(towns[2])->TooltipText(),
            Key("IDCV_AHK_TOOLTIP", {TownName(towns[2]), IntextSymbolText(INTEXT_NATION_FRANKREICH)}));

  Centre().CloseRouteMap();
  clicked.clear();
  deleted = 0;
  // A map opened as not editable ignores town clicks and the delete button: nothing emitted, the
  // two stations kept.
  CAutoHandelKarte& fixed = open(false);
  ClickOn(*fixed.TownButton(towns[3]));
  ClickOn(*Control("AHK_BtnDelLast"));
  EXPECT_TRUE(clicked.empty());
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(Route().GetStationCount(), 2);
}

namespace {
// Adds the automatic-trade panel, built for the fixture's convoy, and a Press helper that clicks a
// named control.
class AutoTradePanelTest : public RouteEditorScreensTest {
 protected:
  // The panel's first Update decides which buttons are shown for the convoy's captain.
  void SetUp() override {
    RouteEditorScreensTest::SetUp();
    panel = std::make_unique<CInterfaceAutoHandel>();
    panel->Setup(nullptr);
    panel->SetConvoy(convoy);
    panel->Update();
  }
  // The panel goes before the base fixture is torn down, while the objects it was given still
  // exist.
  void TearDown() override {
    panel.reset();
    RouteEditorScreensTest::TearDown();
  }
  // A missing or hidden button fails the test instead of being clicked; the frame update
  // afterwards lets the menu apply what it does at the next frame.
  void Press(const char* button) {
    NPlexa::CDrawable* d = Control(button);
    ASSERT_NE(d, nullptr) << button;
    ASSERT_TRUE(d->IsShown()) << button;
    ClickOn(*d);
    w.menu->UpdateFrame();
  }
  // Null while no editor is open, which the tests use to see that it closed.
  CAutoTradeCenter* Editor() const { return panel->GetCentre(); }
  std::unique_ptr<CInterfaceAutoHandel> panel;
};
}  // namespace

TEST_F(AutoTradePanelTest, TheButtonsNeedACaptainOfFourSkillsElseTheNoteSaysSo) {
  struct SCase {
    const char* what;
    int levels[3];
    bool captain;
    int32_t sum;
  };
  // The buttons need the three levels to sum to at least 4: 1+1+1 = 3 and no captain (0) give the
  // note, 2+1+1 = 4 gives the buttons.
  const SCase cases[] = {{"1, 1, 1", {1, 1, 1}, true, 3}, {"no captain", {0, 0, 0}, false, 0},
                         {"2, 1, 1", {2, 1, 1}, true, 4}};
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.what);
    SetSkills(uint8_t(k.levels[0]), uint8_t(k.levels[1]), uint8_t(k.levels[2]));
    // The captain removed for one case is created again at the end of that iteration, so the later
    // cases have one.
    if (!k.captain) Convoy().SetCaptain(CCaptainHandle());
    panel->Update();
    const bool experienced = k.sum >= 4;
    for (const char* button :
         {"IAH_Btn_LadenSpeichern", "IAH_Btn_Karte", "IAH_Btn_Undo", "IAH_Aktiv", "IAH_Btn_Edit", "IAH_Wartung"})
      EXPECT_EQ(Shown(button), experienced) << button;
    EXPECT_EQ(Shown("IAH_ZuwenigErf_Txt"), !experienced);
    EXPECT_EQ(Shown("IAH_ZuwenigErf_Frame"), !experienced);
    EXPECT_EQ(Shown("IAH_Txt"), experienced);
    if (!experienced) {
      // The note is formatted from the required 4 and the actual sum.
      EXPECT_EQ(dynamic_cast<NPlexa::CTextBox*>(Control("IAH_ZuwenigErf_Txt"))->Text(),
                Key("IDCV_IAH_ZUWENIG_ERFAHRUNG", {u"4", FormatNumber(k.sum, true)}));
    }
    if (!k.captain) Convoy().CreateCaptain();
  }
}

TEST_F(AutoTradePanelTest, TheEditButtonTogglesTheEditorAndTakesTheMapsPlace) {
  Press("IAH_Btn_Edit");
  ASSERT_NE(Editor(), nullptr);
  EXPECT_TRUE(Editor()->IsConsoleOpen());
  // While the editor is open it counts once as open and once as modal, and the panel takes the
  // close request for that modal count.
  EXPECT_EQ(w.menu->GetOpenCount(), 1);
  EXPECT_EQ(w.menu->GetModalCount(), 1);
  EXPECT_TRUE(panel->TakesCloseRequest(w.menu->GetModalCount()));
  Press("IAH_Btn_Edit");
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(w.menu->GetOpenCount(), 0);
  EXPECT_EQ(w.menu->GetModalCount(), 0);

  // The map button opens the editor with only the map; the edit button then swaps the map for the
  // console.
  Press("IAH_Btn_Karte");
  ASSERT_NE(Editor(), nullptr);
  EXPECT_TRUE(Editor()->IsRouteMapOpen());
  EXPECT_FALSE(Editor()->IsConsoleOpen());
  Press("IAH_Btn_Edit");
  ASSERT_NE(Editor(), nullptr);
  EXPECT_TRUE(Editor()->IsConsoleOpen());
  EXPECT_FALSE(Editor()->IsRouteMapOpen());
  // The map opened over the console and closed by its own button: the console stays.
  Press("IAH_Btn_Karte");
  EXPECT_TRUE(Editor()->IsRouteMapOpen());
  // The map's own quit button closes only the map, leaving the console open under it.
  Press("PKA_Quit");
  ASSERT_NE(Editor(), nullptr);
  EXPECT_FALSE(Editor()->IsRouteMapOpen());
  EXPECT_TRUE(Editor()->IsConsoleOpen());
  // Another trader's convoy has no route: the editor closes.
  const CConvoyHandle foreign =
      world->AddTraderConvoy(world->AddTrader(1).GetHandle(), towns[1], {TYP_FLEUTE}).GetHandle();
  panel->SetConvoy(foreign);
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(w.menu->GetOpenCount(), 0);
}

TEST_F(AutoTradePanelTest, DeletingTheRouteAsksFirstAndAnEmptyRouteStaysOff) {
  for (int i : {0, 1}) Route().AddStation(towns[i]);
  // Presses undo, expects one question, clicks whichever of its first two buttons carries the
  // key's caption and, after a frame, expects the box gone.
  const auto answer = [&](const char* key) {
    Press("IAH_Btn_Undo");
    ASSERT_EQ(w.menu->MessageBoxes().size(), 1u);
    CGenericDialog* box = w.menu->MessageBoxes().back().box;
    for (int i = 0; i < 2; ++i)
      if (auto* b = box->GetButton(i); b && b->Caption() == Key(key)) ClickOn(*b);
    w.menu->UpdateFrame();
    EXPECT_TRUE(w.menu->MessageBoxes().empty());
  };
  // "No" keeps both stations; "yes" clears the route.
  answer("IDCV_NEIN");
  EXPECT_EQ(Route().GetStationCount(), 2);
  answer("IDCV_JA");
  EXPECT_EQ(Route().GetStationCount(), 0);

  Press("IAH_Btn_Edit");
  // The switch leaves an empty route off; after a town is added through the editor and the panel
  // updated, it turns the route on.
  Press("IAH_Aktiv");
  EXPECT_FALSE(Route().IsActive());
  ASSERT_NE(Editor(), nullptr);
  Editor()->OnMapTownClicked(towns[0]);
  panel->Update();
  Press("IAH_Aktiv");
  EXPECT_TRUE(Route().IsActive());
  Press("IAH_Wartung");
  // The maintenance button sets reequipping on the route.
  EXPECT_TRUE(Route().GetReequip());
}

TEST_F(RouteEditorScreensTest, SelectingAStationShowsItsGoodsAndItsModeReachesTheRoute) {
  Route().AddStation(towns[0]);
  Route().AddStation(towns[1]);
  Route().GetStation(1)->SetLoadOrder(NGoods::HOLZ, 30, 40);
  Route().GetStation(1)->SetLoadOrder(NGoods::ZUCKER, 20, 60);
  Route().SetActive(true, 0);
  // No towns passed: the stations are already on the route, so station 1 has id 101.
  CAutoHandelConsole& console = OpenConsole({});
  ClickOn(*console.MarkerOf(101));
  // Selecting the station expands the goods selection and lists its two ordered goods, one row
  // each.
  ASSERT_NE(Centre().GetGoodsSelection(), nullptr);
  EXPECT_TRUE(Centre().GetGoodsSelection()->IsExpanded());
  ASSERT_NE(Centre().GetManualScreen(), nullptr);
  EXPECT_EQ(Centre().GetManualScreen()->RowCount(), 2u);

  // The house button: the station is skipped, on the console and in the running route.
  ClickOn(*Control("AHW_CheckBtn_Haus"));
  // The house button marks the station as skipped, sets icon 22 in the marker's slot 1, and leaves
  // the running route on.
  EXPECT_TRUE(Route().GetStation(1)->GetSkip());
  EXPECT_EQ(console.MarkerOf(101)->IconId(1), 22);
  EXPECT_TRUE(Route().IsActive());

  // The ordered list reordered: the route's processing order follows it.
  CAutoTradeDraftStation& station = *Centre().GetShownStation();
  std::swap(station.orderedList[0], station.orderedList[1]);
  // After the first two ordered goods of the shown station are swapped, this update writes the new
  // order to the route: sugar first, then wood.
  Centre().OnManuellTradeUpdate();
  EXPECT_EQ(Route().GetStation(1)->GetGoodAt(0), NGoods::ZUCKER);
  EXPECT_EQ(Route().GetStation(1)->GetGoodAt(1), NGoods::HOLZ);

  // The marker switched off: the goods and the quantities go; removing the station is safe.
  ClickOn(*console.MarkerOf(101));
  EXPECT_EQ(Centre().GetGoodsSelection(), nullptr);
  EXPECT_EQ(Centre().GetManualScreen(), nullptr);
  Centre().DeleteStation(101);
  EXPECT_EQ(Route().GetStationCount(), 1);
}
