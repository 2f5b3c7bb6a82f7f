// The convoy list opened by the game menu, on its own screen files, with real captains: its rows
// following the player's convoys, the six orders of its tabs (stable, the names without regard
// to case, gone convoys last), the captains' order with its columns and symbols, where a convoy
// is, and choosing and activating a row.

#include <gtest/gtest.h>

#include <vector>

#include "Base/TextCache.h"
#include "Simulation/WorldTexts.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/KonvoiAuswahl.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Screens/Convoys/KonvoiListe.h"
#include "InterfaceFixture.h"
#include "Simulation/Captain.h"
#include "Simulation/CaptainServices.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Names.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Ships/Schiff.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "support/GameMenuWorld.h"

namespace {
// Fixture over the game-menu world: captain services connected, the world clock at tick 1000 and
// the menu's convoy-list slot made to build a CKonvoiListe bound to that menu.
class KonvoiListeTest : public InterfaceTest {
 protected:
  // The factory must be in place before any test calls Open, since OpenConvoyList builds its page
  // through it; tick 1000 is the same tick the situation test passes to Situation.
  void SetUp() override {
    InterfaceTest::SetUp();
    w.Build();
    GetCaptainServices().Connect();
    GetWelt().SetTime(1000);
    GetGameMenuParts().convoyList = [](CGameMenu& menu) {
      auto list = std::make_unique<CKonvoiListe>();
      list->SetGameMenu(&menu);
      return list;
    };
    w.screen->SetViewMode(CGameScreen::VIEW_CHART);
  }
  // Undoes SetUp in reverse: the world is torn down while captain services are still connected,
  // then they are disconnected.
  void TearDown() override {
    w.Tear();
    GetCaptainServices().Disconnect();
    InterfaceTest::TearDown();
  }
  // Opens the list through the menu and takes the first page of its slot; the single Update fills
  // the rows from the convoys that exist at that moment.
  CKonvoiListe& Open() {
    w.menu->OpenConvoyList();
    auto* list = dynamic_cast<CKonvoiListe*>(w.menu->Slot(MENU_WND_CONVOY_LIST).pages.front().get());
    EXPECT_NE(list, nullptr);
    list->Update();
    return *list;
  }
  CTabScreen& Tabs() { return *dynamic_cast<CTabScreen*>(w.menu->Slot(MENU_WND_CONVOY_LIST).window); }
  // Adds a player trader convoy in the town with one ship per listed type, so {2} gives one ship
  // and three TYP_BRIGG entries give three brigs; the custom name makes the name order of the rows
  // known in advance.
  CKonvoi& Convoy(const char16_t* name, std::initializer_list<uint8_t> types) {
    CKonvoi& convoy = w.world->AddTraderConvoy(w.player, w.town, types);
    convoy.SetNameIndex(int16_t(GetNames().AddCustomName(CNames::kCustomName, name)));
    return convoy;
  }
  // Row order as convoy handles, read from the list's entries in display order.
  static std::vector<CConvoyHandle> Order(const CKonvoiListe& list) {
    std::vector<CConvoyHandle> order;
    for (const CScrollListEntry* e : list.Entries()) order.push_back(static_cast<const CKonvoiListEntry*>(e)->convoy);
    return order;
  }
  // Returns "<missing>" when the row has no control of that name or it is no text box, so a wrong
  // lookup shows up in the failed comparison.
  std::u16string Text(CKonvoiListe& list, CConvoyHandle convoy, const char* name) {
    auto* box = dynamic_cast<NPlexa::CTextBox*>(list.FindEntryControl(list.FindConvoy(convoy)->id, name));
    return box ? box->Text() : u"<missing>";
  }
  // True only when the control exists and is visible.
  bool Shown(CKonvoiListe& list, CConvoyHandle convoy, const std::string& name) {
    NPlexa::CDrawable* d = list.FindEntryControl(list.FindConvoy(convoy)->id, name);
    return d && d->IsVisible();
  }
  // Clicks the centre of the control's absolute rectangle; for example, left 100 and right 140
  // give x = 120.
  void ClickOn(const NPlexa::CDrawable& control) {
    const NPlexa::CRect r = control.AbsRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  gamemenu::SGameMenuWorld w;
};

// Dereferences the convoy's captain handle; only used on convoys built by Convoy, which carry a
// captain.
CCaptain& CaptainOf(const CKonvoi& convoy) { return *convoy.GetCaptainHandle().Get(); }
}  // namespace

// With no convoys the list has no rows and shows the empty image; the rival's convoy never gets a
// row.
TEST_F(KonvoiListeTest, TheRowsFollowThePlayersConvoysAndTheWindRoseStandsInForNone) {
  CKonvoiListe& list = Open();
  EXPECT_TRUE(list.Entries().empty());
  EXPECT_TRUE(list.EmptyImage()->IsVisible());
  CKonvoi& first = Convoy(u"Swift", {2});
  CKonvoi& second = Convoy(u"Heron", {5});
  w.world->AddTraderConvoy(w.world->AddTrader().GetHandle(), w.town, {2});  // a rival's
  list.Update();
  // The default order is by name, so "Heron" comes before "Swift" even though Swift was added
  // first.
  EXPECT_EQ(Order(list), (std::vector<CConvoyHandle>{second.GetHandle(), first.GetHandle()}));  // by name
  EXPECT_FALSE(list.EmptyImage()->IsVisible());
  EXPECT_EQ(Text(list, first.GetHandle(), "KLE_Name"), u"Swift");
  EXPECT_EQ(Text(list, first.GetHandle(), "KLE_ShipsTxt"), u"1");
  // A convoy that goes leaves its row at the next update.
  CConvoyCreate::DeleteKonvoi(first.GetHandle());
  list.Update();
  EXPECT_EQ(Order(list), (std::vector<CConvoyHandle>{second.GetHandle()}));
}

// The figures are chosen so every tab gives a different order: a has three ships, 20 cannons, 10
// sailors and levels 2+2+2; b has two ships, 10, 20 and 1+1+1; c has one ship, 3, 30 and 5+5+5.
TEST_F(KonvoiListeTest, EachTabSortsLargerFirstAndKeepsTheOrderOfEqualRows) {
  CKonvoi& a = Convoy(u"delta", {TYP_BRIGG, TYP_BRIGG, TYP_BRIGG});
  CKonvoi& c = Convoy(u"ALPHA", {TYP_LINIENSCHIFF});
  CKonvoi& b = Convoy(u"Alpha", {TYP_HANDELSFLEUTE, TYP_HANDELSFLEUTE});
  a.AddArms(NGoods::KANONEN, 20);
  b.AddArms(NGoods::KANONEN, 10);
  c.AddArms(NGoods::KANONEN, 3);
  a.AddSailors(10);
  b.AddSailors(20);
  c.AddSailors(30);
  CaptainOf(a).SetLevels(2, 2, 2);
  CaptainOf(b).SetLevels(1, 1, 1);
  CaptainOf(c).SetLevels(5, 5, 5);
  CKonvoiListe& list = Open();
  const CConvoyHandle A = a.GetHandle(), B = b.GetHandle(), C = c.GetHandle();
  struct SCase {
    int32_t tab;
    std::vector<CConvoyHandle> order;
  };
  // Worked orders: ships 3, 2, 1 give A, B, C; cannons 20, 10, 3 give A, B, C; crew 30, 20, 10
  // give C, B, A; skills 15, 6, 3 give C, A, B. By name "ALPHA" and "Alpha" are equal, c was added
  // before b and keeps its place, and "delta" comes last.
  const SCase cases[] = {
      {133, {C, B, A}},  // names without case: "alpha" twice keeps its order
      {134, {A, B, C}},  // ships
      {136, {A, B, C}},  // cannons
      {135, {C, B, A}},  // crew
      {137, {B, C, A}},  // cargo space: two merchant fluyts, the ship of the line, three brigs
      {138, {C, A, B}},  // the captains' skills
  };
  // Each tab is chosen by a real click on its button, so the test covers the tab screen's handling
  // as well as the sort; the tab id is streamed to name a failing case.
  for (const SCase& s : cases) {
    ClickOn(*Tabs().GetTabButton(s.tab));
    EXPECT_EQ(Tabs().GetActiveTab(), s.tab);
    EXPECT_EQ(Order(list), s.order) << s.tab;
  }
  // A convoy gone before the next update sorts last, whatever its figures.
  ClickOn(*Tabs().GetTabButton(133));
  // Re-sorting without an Update leaves C's row in place. C would be first by name, but because it
  // is deleted it moves behind B ("Alpha") and A ("delta").
  CConvoyCreate::DeleteKonvoi(C);
  list.SetSortKey(CKonvoiListe::kByName);
  EXPECT_EQ(Order(list), (std::vector<CConvoyHandle>{B, A, C}));
}

// In the convoy view the cannons column shows the convoy's 12 cannons, under the Maennel and Fass
// symbols.
TEST_F(KonvoiListeTest, TheCaptainsOrderShowsTheCaptainsSkillsUnderTheirOwnSymbols) {
  CKonvoi& convoy = Convoy(u"Swift", {2});
  convoy.AddArms(NGoods::KANONEN, 12);
  CCaptain& captain = CaptainOf(convoy);
  // The mark of a captive in the navigation byte is no skill.
  captain.SetLevels(uint8_t(3 | CCaptain::kCaptiveMark), 2, 1);
  // Worked levels: the first byte is 3 with the captive mark, and masking the mark off leaves 3
  // for the crew column. The other columns get 2 and 1, and the rank symbol is for 6, which is 3 +
  // 2 + 1 without the mark.
  CKonvoiListe& list = Open();
  const CConvoyHandle h = convoy.GetHandle();
  EXPECT_EQ(Text(list, h, "KLE_CanonsTxt"), u"12");
  EXPECT_TRUE(Shown(list, h, "KLE_Maennel") && Shown(list, h, "KLE_Fass"));
  EXPECT_FALSE(Shown(list, h, "KLE_Rad") || Shown(list, h, "KLE_Sack"));
  // On the captains' tab the name column shows the captain's name. The Rad and Sack symbols
  // replace Maennel and Fass.
  ClickOn(*Tabs().GetTabButton(138));
  EXPECT_EQ(Text(list, h, "KLE_Name"), CaptainName(convoy.GetCaptainHandle(), false));
  EXPECT_EQ(Text(list, h, "KLE_CanonsTxt"), u"1");
  EXPECT_EQ(Text(list, h, "KLE_CrewTxt"), u"3");
  EXPECT_EQ(Text(list, h, "KLE_FassTxt"), u"2");
  EXPECT_TRUE(Shown(list, h, "KLE_Rad") && Shown(list, h, "KLE_Sack"));
  EXPECT_FALSE(Shown(list, h, "KLE_Maennel") || Shown(list, h, "KLE_Fass"));
  EXPECT_EQ(list.FindEntryControl(list.FindConvoy(h)->id, "KLE5")->TooltipText(),
            NPlexa::g_pStringMgr->GetText("IDT_KVL_KAMPFERFAHRUNG"));
  EXPECT_EQ(Text(list, h, "KLE_cap"), IntextSymbolText(uint32_t(CKonvoiAuswahl::RankSymbol(6))));
}

// Situation is called directly with a tick, so the clock can be put anywhere without running the
// world.
TEST_F(KonvoiListeTest, TheSituationTellsWhereAConvoyIsAndWhatItDoes) {
  const std::u16string town = TownName(w.town);
  const auto keyed = [](const char* key, std::vector<std::u16string> args) { return NPlexa::g_pStringMgr->Format(key, args); };
  CKonvoi& docked = Convoy(u"Docked", {2});
  EXPECT_EQ(CKonvoiListe::Situation(docked, 1000).symbol, CKonvoiListe::kIdle);
  EXPECT_EQ(CKonvoiListe::Situation(docked, 1000).text, town);
  // Each state on its own picks the symbol; the text is only checked where it differs from the
  // town name.
  docked.SetState(SHIPSTATE_GUARD);
  EXPECT_EQ(CKonvoiListe::Situation(docked, 1000).symbol, CKonvoiListe::kGuarding);
  docked.SetState(SHIPSTATE_LANDUNG);
  EXPECT_EQ(CKonvoiListe::Situation(docked, 1000).symbol, CKonvoiListe::kLanding);
  docked.SetState(SHIPSTATE_TOWN);
  w.SwitchOnRoute(docked);
  EXPECT_EQ(CKonvoiListe::Situation(docked, 1000).symbol, CKonvoiListe::kRoute);
  // Repairing: the days left, rounded; the route's mark beside the hammer.
  for (const auto& [ticks, days] : {std::pair{300u, u"1"}, std::pair{400u, u"2"}}) {
    docked.SetState(SHIPSTATE_TOWN);
    docked.SetHarbourDelay(ticks);
    const CKonvoiListe::SSituation s = CKonvoiListe::Situation(docked, 1000);
    EXPECT_EQ(s.symbol, CKonvoiListe::kRepairing);
    EXPECT_TRUE(s.routeMark);
    EXPECT_EQ(s.text, keyed("IDCV_KLIST_STADT_KLAMMERN", {town, days}));
  }
  // At sea: arrived, under way (across the wrap of the clock), in battle.
  CKonvoi& sea = w.world->AddSeaConvoy(CONVOY_PLAYER, 0, CMapPos(900, 900), {2});
  const uint32_t arrival = sea.GetArrivalTick();
  EXPECT_EQ(CKonvoiListe::Situation(sea, arrival).symbol, CKonvoiListe::kIdle);
  EXPECT_EQ(CKonvoiListe::Situation(sea, arrival).text, NPlexa::g_pStringMgr->GetText("IDCV_AUF_SEE"));
  // The tick is uint32_t, so arrival - 384 is computed with unsigned wrap-around. The remaining
  // time must still come out as "2" when that subtraction passes below zero.
  const CKonvoiListe::SSituation sailing = CKonvoiListe::Situation(sea, arrival - 384);
  EXPECT_EQ(sailing.symbol, CKonvoiListe::kSailing);
  EXPECT_EQ(sailing.text, keyed("IDCV_AUF_SEE_KLAMMERN", {u"2"}));
  sea.SetState(SHIPSTATE_BATTLE);
  EXPECT_EQ(CKonvoiListe::Situation(sea, arrival - 384).symbol, CKonvoiListe::kFighting);
  // A row shows the symbol of its convoy and only that one.
  CKonvoiListe& list = Open();
  // The docked convoy was last left repairing while on its route, so of all kSituationSymbols
  // symbols in its row only the hammer and the route mark may be visible.
  for (int32_t i = 0; i < CKonvoiListe::kSituationSymbols; ++i)
    EXPECT_EQ(Shown(list, docked.GetHandle(), FormatText("KLE_Symbol_%02d", i)),
              i == CKonvoiListe::kRepairing || i == CKonvoiListe::kRouteMark)
        << i;
}

// A single click selects the convoy in the screen's selection manager and lights the row's
// highlight background.
TEST_F(KonvoiListeTest, AClickChoosesTheConvoyAndADoubleClickShowsItOnTheChart) {
  CKonvoi& convoy = Convoy(u"Swift", {2});
  CKonvoiListe& list = Open();
  const NPlexa::CDrawable& row = *list.FindConvoy(convoy.GetHandle())->drawable;
  ClickOn(row);
  EXPECT_EQ(w.screen->GetSelectionManager()->GetFirstConvoy(), convoy.GetHandle());
  EXPECT_TRUE(Shown(list, convoy.GetHandle(), "KLE_BgHL"));
  const NPlexa::CRect r = row.AbsRect();
  // The chart is first moved far away to (3000, 2000), so x < 1000 afterwards shows that the
  // double click moved it back towards the convoy.
  w.screen->GetSeaChartPage()->SetViewOrigin(3000, 2000);
  client->MsgLButtonDblClk((r.left + r.right) / 2, (r.top + r.bottom) / 2, win::MK_LBUTTON);
  // The menu's frame update runs before the test checks that the list has closed.
  w.menu->UpdateFrame();
  EXPECT_FALSE(w.menu->IsOpen(MENU_WND_CONVOY_LIST));
  EXPECT_EQ(w.screen->GetSelectionManager()->GetFirstConvoy(), convoy.GetHandle());
  EXPECT_LT(w.screen->GetSeaChartPage()->GetViewOrigin().x, 1000);
}
