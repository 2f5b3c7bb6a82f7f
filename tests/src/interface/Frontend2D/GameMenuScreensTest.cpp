// The game menu's openers and their tab handlers, on test pages that record what they are told
// and a hook that records every OnGameMenu: which tabs each window shows for which town, what
// it counts and reports, and the handlers of trade, the shipyard, the construction menu, the
// business menus, the logbook, the chronicle and the convoy list.

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "Base/DateText.h"
#include "Base/SfxPlayer.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenuEvent.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Npc/NpcDialog.h"
#include "InterfaceFixture.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Kontor/KontorGewerbe.h"
#include "Simulation/Options.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Towns/TownFlags.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"
#include "support/GameMenuWorld.h"
#include "support/TestMenuPages.h"
#include "support/TestNpc.h"

namespace {
using gamemenu::Event;
// A reference to the shared list of recorded menu events. SetUp calls RecordEvents before the
// world is built and clears the list at its end, so events raised while setting up never reach a
// test. Tests clear it again right before the step whose reports they compare.
std::vector<Event>& g_events = gamemenu::Events();

// Tab keys are int32_t, and handle values are compared against them and against the recorded
// events, so each unsigned handle value is converted to int32_t first.
int32_t V(uint32_t handle) { return static_cast<int32_t>(handle); }

using namespace menupages;

// Builds a game-menu world whose town is current and shown in town view, with the interface bar
// on. Every page slot the openers use gets a creator tied to one of the page vectors below. The
// tests then read back, from those vectors, what each page was told.
class GameMenuScreensTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    gamemenu::RecordEvents();
    w.Build();
    GetWelt().SetTime(100);
    npcs = std::make_unique<CTestNpcs>();
    town = w.town;
    // The standard-buildings bits are set once here; individual tests clear or add state bits,
    // such as kShipyardOpen and kFounded, on top of them.
    Town().SetStateBits(NTownState::kStandardBuildings);
    Menu().ShowInterfaceBar(true);
    w.screen->SetCurrentTown(town);
    w.screen->SetViewMode(CGameScreen::VIEW_TOWN);
    // Several slots share one vector. The three warehouse slots all feed offices, and the business
    // and residential slots both feed buildings. A test therefore indexes such a vector by the
    // order in which the pages were made, for example offices[2] or buildings[1].
    SGameMenuParts& parts = GetGameMenuParts();
    parts.tradePage = Creator(trades);
    parts.warehouseOverview = Creator(offices);
    parts.warehouseStock = Creator(offices);
    parts.warehouseManager = Creator(offices);
    parts.palacePage = Creator(towns);
    parts.shipyardPage = Creator(shipyards);
    parts.buildPage = Creator(builds);
    parts.businessPage = Creator(buildings);
    parts.residentialPage = Creator(buildings);
    parts.gamblingPage = Creator(towns);
    parts.townInfo = Creator(towns);
    parts.townInhabitants = Creator(towns);
    parts.convoyList = Creator(lists);
    // Only these keys get registered pages: chronicle 0x99 and 0xCC, and logbook 0x111. Other keys
    // the windows show come from the menu itself.
    parts.chroniclePages[0x99] = {"", 0, Creator(plain)};
    parts.chroniclePages[0xCC] = {"", 0, Creator(statistics)};
    parts.logbookPages[0x111] = {"", 0, Creator(news)};
    g_events.clear();
  }
  // Undoes SetUp: it tears down the world, drops the test NPC registry, clears the game-menu event
  // hook, and pauses synchronisation before the base teardown runs.
  void TearDown() override {
    w.Tear();
    npcs.reset();
    SetGameMenuEventHook(nullptr);
    GetSynchronisation().Pause();
    InterfaceTest::TearDown();
  }
  CGameMenu& Menu() { return *w.menu; }
  CStadt& Town() { return *town.Get(); }
  // Returns nullptr when no window holds the bar's tab window;
  // AWindowWithoutRegisteredPagesOpensNothing relies on this.
  CTabScreen* Bar() { return Menu().GetInterfaceBar()->GetTabWindow(); }
  // The dynamic_cast yields nullptr when the slot's window is empty or is not a tab screen.
  CTabScreen* Tabs(EMenuWindow which) { return dynamic_cast<CTabScreen*>(Menu().Slot(which).window); }
  // An empty vector comes back for a null tab screen, so Keys can be used on windows that may not
  // have opened. Icons and Enabled need a live screen.
  static std::vector<int32_t> Keys(const CTabScreen* tabs) {
    std::vector<int32_t> keys;
    if (tabs)
      for (const CTabEntry* tab : tabs->Tabs()) keys.push_back(tab->key);
    return keys;
  }
  static std::vector<int32_t> Icons(const CTabScreen* tabs) {
    std::vector<int32_t> icons;
    for (const CTabEntry* tab : tabs->Tabs()) icons.push_back(tab->button->IconId(0));
    return icons;
  }
  // Keeps tab order and lists only the keys of enabled tabs.
  static std::vector<int32_t> Enabled(const CTabScreen* tabs) {
    std::vector<int32_t> keys;
    for (const CTabEntry* tab : tabs->Tabs())
      if (tab->enabled) keys.push_back(tab->key);
    return keys;
  }
  // Creates an office for the owner in the fixture town and adds the given number of warehouses.
  // Passing 0 gives an office without a warehouse, which the business-menu cases rely on.
  CKontor& Office(CHaendlerHandle owner, int warehouses = 1) {
    CKontor& office = *CreateKontor(owner, town);
    for (int i = 0; i < warehouses; ++i) w.world->AddHouse(office, CKontorGewerbe::kWarehouse);
    return office;
  }
  // Selecting the convoy is what lets trade, repair and the trade key find it, since they go
  // through the selection manager.
  CKonvoi& DockedConvoy() {
    CKonvoi& convoy = w.world->AddTraderConvoy(w.player, town, {2});
    w.screen->GetSelectionManager()->SelectConvoy(convoy.GetHandle());
    return convoy;
  }
  // A null office makes an ownerless house. Complete() marks the house built; the tavern case
  // below contrasts this with a house left under way.
  CHouseHandle House(uint8_t type, CKontor* office) {
    CHouseList& list = Town().GetHouseList();
    const CHouseHandle house = list.Add(office ? office->GetHandle() : CKontorHandle(), type, 10, 10, 1, town);
    list.Get(house)->Complete();
    return house;
  }
  // Returns an empty string when the world has no map object, and also once an interior video has
  // stopped.
  std::string Video() const { return w.map ? w.map->playing : ""; }

  gamemenu::SGameMenuWorld w;
  std::unique_ptr<CTestNpcs> npcs;
  CStadtHandle town;
  std::vector<CTradePage*> trades;
  std::vector<COfficePage*> offices;
  std::vector<CTownPage*> towns;
  std::vector<CShipyardPage*> shipyards;
  std::vector<CBuildPage*> builds;
  std::vector<CBuildingPage*> buildings;
  std::vector<CConvoyListPage*> lists;
  std::vector<CTestPage*> plain;
  std::vector<CStatisticPage*> statistics;
  std::vector<CNewsPage*> news;
};
}  // namespace

// --- opening ---------------------------------------------------------------------------------

TEST_F(GameMenuScreensTest, ASecondScreenClosesTheFirstAndAnOpenerTwiceCountsOnce) {
  Menu().OpenChronicle();
  ASSERT_TRUE(Menu().IsOpen(MENU_WND_CHRONICLE));
  // Cleared so that only the logbook's opening, and the chronicle's close it causes, are recorded.
  g_events.clear();
  Menu().OpenLogbook();
  ASSERT_TRUE(Menu().IsOpen(MENU_WND_LOGBOOK));
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_CHRONICLE));
  ASSERT_GE(g_events.size(), 2u);
  EXPECT_EQ(g_events[0], Event(2, 0, false, -1, -1));  // the chronicle's close comes first
  // Only the kind of the second event is checked: it belongs to the logbook's opening.
  EXPECT_EQ(std::get<0>(g_events[1]), 1);
  // The switch from chronicle to logbook leaves one open window counted, not two.
  EXPECT_EQ(Menu().GetOpenCount(), 1);
  // The convoy list twice: one window, counted once.
  CBaseControl* list = Menu().OpenConvoyList();
  // The second call hands back the same window. lists.size() of 1 below shows the page creator ran
  // only once.
  EXPECT_EQ(Menu().OpenConvoyList(), list);
  EXPECT_EQ(Menu().GetOpenCount(), 1);
  EXPECT_EQ(lists.size(), 1u);
  // Tab order is the order of creation, not ascending: 136 comes before 135.
  EXPECT_EQ(Keys(Tabs(MENU_WND_CONVOY_LIST)), (std::vector<int32_t>{133, 134, 136, 135, 137, 138}));
}

TEST_F(GameMenuScreensTest, AWindowWithoutRegisteredPagesOpensNothing) {
  // Every slot's creator is emptied, so no opener has a page to build. The office and the docked
  // convoy make sure trade and the warehouse are refused for that reason alone.
  GetGameMenuParts() = SGameMenuParts{};
  Office(w.player);
  DockedConvoy();
  Menu().OpenLogbook();
  Menu().OpenChronicle();
  Menu().OpenConvoyList();
  Menu().OpenTrade(town);
  Menu().OpenWarehouse(CHouseHandle());
  Menu().OpenShipyard();
  Menu().OpenConstructionMenu(false);
  Menu().OpenTownInfo(town);
  Menu().OpenPoliticalMap();
  EXPECT_EQ(Menu().GetOpenCount(), 0);
  EXPECT_EQ(Menu().GetModalCount(), 0);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(Bar(), nullptr);
}

TEST_F(GameMenuScreensTest, TheTownDialogsNeedALiveTownAndReportTheTownShown) {
  // A stale handle shows the current town and reports it.
  const CStadtHandle stale = CStadtHandle::Make(40, 7);
  Menu().OpenTownInfo(stale);
  ASSERT_TRUE(Menu().IsOpen(MENU_WND_TOWN_INFO));
  EXPECT_EQ(towns.back()->town, town);
  EXPECT_EQ(g_events, (std::vector<Event>{{3, 0, true, V(town.GetValue()), -1}}));
  // The town info counts as one modal window.
  EXPECT_EQ(Menu().GetModalCount(), 1);
  Menu().CloseTownInfo();
  // Without a current town neither dialog opens: nothing counted, nothing modal.
  w.screen->SetCurrentTown(CStadtHandle());
  // Cleared so that even a close event from the attempts below would show.
  g_events.clear();
  Menu().OpenTownInfo(stale);
  Menu().OpenTownInhabitants();
  EXPECT_EQ(Menu().GetOpenCount(), 0);
  EXPECT_EQ(Menu().GetModalCount(), 0);
  EXPECT_TRUE(g_events.empty());
}

// --- the town's buildings ----------------------------------------------------------------------

TEST_F(GameMenuScreensTest, TheShipyardsTabsFollowTheSeat) {
  // One case per seat state: the state flags to set, the expected tab keys, the tab opened first
  // and the interior video.
  struct SCase {
    uint32_t flags;
    std::vector<int32_t> keys;
    int32_t active;
    const char* video;
  };
  const SCase cases[] = {
      {0, {0x5350, 0x5450}, 0x5450, "videos/innenraeume/kleine_werft.wmv"},
      {NTownFlags::kGovernorSeat, {0x5150, 0x5250, 0x5350, 0x5450}, 0x5150, "videos/innenraeume/grosse_werft.wmv"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.flags);
    // Flags are set only for the second case and never cleared, so the case order matters.
    if (c.flags) Town().SetStateFlags(c.flags);
    g_events.clear();
    Menu().OpenShipyard();
    EXPECT_EQ(Keys(Bar()), c.keys);
    EXPECT_EQ(Bar()->GetActiveTab(), c.active);
    // The page's mode follows the active tab: 3 on tab 0x5450, 0 otherwise.
    EXPECT_EQ(shipyards.back()->mode, c.active == 0x5450 ? 3 : 0);
    EXPECT_EQ(Video(), c.video);
    EXPECT_EQ(g_events.back(), Event(13, 0, true, V(town.GetValue()), -1));
    Menu().CloseShipyard();
    EXPECT_EQ(g_events.back(), Event(13, 0, false, V(town.GetValue()), -1));
    EXPECT_EQ(Video(), "");
  }
  // Without a shipyard nothing opens.
  Town().ClearStateBits(NTownState::kShipyardOpen);
  // kShipyardOpen is cleared just above, so the opener refuses.
  Menu().OpenShipyard();
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_SHIPYARD));
}

TEST_F(GameMenuScreensTest, TheTavernShowsTheGamblingTableAndAtMostThreeCharacters) {
  House(27, nullptr);
  struct SCase {
    std::vector<int32_t> types;
    size_t tabs;
  };
  // Character types per case and expected tab count. No one gives the gambling tab alone; two give
  // three tabs minus one, that is two; five are cut to the gambling tab plus three characters,
  // four tabs.
  const SCase cases[] = {{{}, 1}, {{12, 12}, 2}, {{13, 11, 12, 11, 13}, 4}};
  for (const SCase& c : cases) {
    std::vector<CNPCHandle> made;
    for (int32_t type : c.types) made.push_back(CTestNpcs::Make(type, town)->GetHandle());
    g_events.clear();
    Menu().OpenPub();
    ASSERT_TRUE(Menu().IsOpen(MENU_WND_TAVERN));
    const std::vector<int32_t> keys = Keys(Bar());
    ASSERT_EQ(keys.size(), c.tabs);
    EXPECT_EQ(keys[0], 0xF9F9);
    // The characters in the town's list order.
    std::vector<int32_t> listed{0xF9F9};
    for (CNPCHandle npc : Town().GetNpcs())
      if (listed.size() < keys.size()) listed.push_back(V(npc.GetValue()));
    EXPECT_EQ(keys, listed);
    EXPECT_EQ(Bar()->GetActiveTab(), 0xF9F9);
    EXPECT_EQ(Video(), "videos/innenraeume/Gluecksspieler.wmv");
    EXPECT_EQ(g_events.back(), Event(5, 0, true, V(town.GetValue()), -1));
    Menu().ClosePub();
    // Each case's characters are destroyed so the next case counts only its own.
    for (CNPCHandle npc : made) CTestNpcs::Get(npc)->Destroy();
  }
  // A tavern not yet built: nothing.
  Town().GetHouseList().Clear();
  House(27, nullptr);
  CHouseList& list = Town().GetHouseList();
  // The built tavern is removed and an unbuilt one of the same type is added, so the only tavern
  // left is still under way.
  list.RemoveHouse(list.FindFirst(27));
  list.Add(CKontorHandle(), 27, 10, 10, 1, town);  // under way
  Menu().OpenPub();
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_TAVERN) && !list.Get(list.FindFirst(27))->IsBuilt());
}

TEST_F(GameMenuScreensTest, TheMarketShowsTheFestivalAndUpToFourTabs) {
  // Five characters of type 10 fill the four tabs, with icons 49 to 52.
  for (int i = 0; i < 5; ++i) CTestNpcs::Make(10, town);
  Menu().OpenMarket();
  EXPECT_EQ(Icons(Bar()), (std::vector<int32_t>{49, 50, 51, 52}));
  Menu().CloseMarket();
  // Adding a type 14 character puts the festival NPC first: its icon 34 replaces 49, and its
  // handle becomes the first tab's key.
  CTestNpcs::Make(14, town);
  Menu().OpenMarket();
  EXPECT_EQ(Icons(Bar()), (std::vector<int32_t>{34, 50, 51, 52}));
  EXPECT_EQ(Bar()->Tabs().front()->key, V(Town().GetFestivalNPC().GetValue()));
  Menu().CloseMarket();
  // Nobody at the market: nothing opens and nothing is told, not even a close.
  npcs.reset();
  npcs = std::make_unique<CTestNpcs>();
  g_events.clear();
  Menu().OpenMarket();
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_MARKET));
  EXPECT_EQ(Menu().GetOpenCount(), 0);
  EXPECT_TRUE(g_events.empty());
}

TEST_F(GameMenuScreensTest, SwitchingCharactersSetsTheSharedDialogUpAnew) {
  // The church's figures wander: the town's lookups bring them here.
  CTestNpc* pray = CTestNpcs::Get(Town().GetChurchPrayNPC());
  CTestNpc* bless = CTestNpcs::Get(Town().GetChurchBlessNPC());
  ASSERT_TRUE(pray && bless);
  Menu().OpenChurch();
  ASSERT_TRUE(Menu().IsOpen(MENU_WND_CHURCH));
  CNpcDialog* dialog = Menu().GetSharedNpcDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetNPC(), pray->GetHandle());
  g_events.clear();
  const CNPCHandle blessing = bless->GetHandle();
  Bar()->SelectTab(V(blessing.GetValue()));
  // The one shared dialog is reused and reset to the new character rather than replaced.
  EXPECT_EQ(Menu().GetSharedNpcDialog(), dialog);
  EXPECT_EQ(dialog->GetNPC(), blessing);
  EXPECT_EQ(pray->ended, 1);  // the first conversation ended when its tab was left
  EXPECT_EQ(g_events, (std::vector<Event>{{5, 3, true, V(town.GetValue()), V(blessing.GetValue())}}));
  // A character that goes while the room is open loses its tab.
  const CNPCHandle praying = pray->GetHandle();
  pray->Destroy();
  // The tab stays but is disabled, and the active tab is untouched because it was another
  // character's.
  EXPECT_FALSE(Bar()->FindTab(V(praying.GetValue()))->enabled);
  EXPECT_EQ(Bar()->GetActiveTab(), V(blessing.GetValue()));
  g_events.clear();
  Menu().CloseChurch();
  // Closing the church releases the shared dialog.
  EXPECT_EQ(Menu().GetSharedNpcDialog(), nullptr);
  EXPECT_EQ(g_events.back(), Event(8, 0, false, -1, -1));
}

TEST_F(GameMenuScreensTest, TheGovernorsPalaceOfASeatWithoutGovernorOpensNothing) {
  // The town becomes a governor seat with no governor character, so the palace has no one to show.
  Town().SetStateFlags(NTownFlags::kGovernorSeat);
  Menu().OpenGovernorPalace();
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_GOVERNOR));
  EXPECT_EQ(Menu().GetOpenCount(), 0);
  EXPECT_EQ(Menu().GetSharedNpcDialog(), nullptr);
  EXPECT_TRUE(g_events.empty());
  // With its governor it opens on his tab.
  CTestNpc* governor = CTestNpcs::Make(1, town);
  Menu().OpenGovernorPalace();
  ASSERT_TRUE(Menu().IsOpen(MENU_WND_GOVERNOR));
  EXPECT_EQ(Bar()->GetActiveTab(), V(governor->GetHandle().GetValue()));
  EXPECT_EQ(g_events.back(), Event(6, 0, true, -1, -1));
}

TEST_F(GameMenuScreensTest, TheConstructionMenusBuildingTabsWaitForTheLicence) {
  const CNPCHandle masterHandle = Town().GetBuildingMaster();
  ASSERT_NE(CTestNpcs::Get(masterHandle), nullptr);
  Menu().OpenConstructionMenu(false);
  ASSERT_TRUE(Menu().IsOpen(MENU_WND_CONSTRUCTION));
  // The building master's tab key. Before the licence it is the only enabled tab.
  const int32_t masterKey = 0xAFF3;
  EXPECT_EQ(Keys(Bar()), (std::vector<int32_t>{0x1234, 0x4321, 0x9876, masterKey}));
  EXPECT_EQ(Enabled(Bar()), (std::vector<int32_t>{masterKey}));
  // The licence bought: the next frame's update enables them.
  Town().GetTradeCounter().BuyLicence(0, Town().GetNation());
  Menu().Update();
  EXPECT_EQ(Enabled(Bar()).size(), 4u);
  g_events.clear();
  // Selecting the tabs in this order records one event per tab, in the same order. Each event's
  // second value tells which tab was selected: 15, 16, 14, then 13 for the master.
  for (int32_t key : {0x4321, 0x9876, 0x1234, masterKey}) Bar()->SelectTab(key);
  const int32_t t = V(town.GetValue());
  EXPECT_EQ(g_events, (std::vector<Event>{{18, 15, true, t, -1}, {18, 16, true, t, -1}, {18, 14, true, t, -1},
                                          {18, 13, true, t, -1}}));
  EXPECT_EQ(builds.back()->category, 0);
  EXPECT_EQ(Menu().GetSharedNpcDialog()->GetNPC(), masterHandle);
}

TEST_F(GameMenuScreensTest, TheWarehouseTellsItsOfficeAndPlaysItsInterior) {
  CKontor& office = Office(w.player);
  const int32_t o = V(office.GetHandle().GetValue());
  Menu().OpenWarehouse(CHouseHandle());
  ASSERT_TRUE(Menu().IsOpen(MENU_WND_WAREHOUSE));
  EXPECT_EQ(Keys(Bar()), (std::vector<int32_t>{0x555B, 0x9999, 0x9911, 0x9900}));
  EXPECT_EQ(Video(), "videos/innenraeume/lagerhaus.wmv");
  EXPECT_EQ(g_events.back(), Event(10, 0, true, o, -1));
  // The query matches the opening event's values, with the player's office as the third value.
  EXPECT_TRUE(Menu().IsMenuOpen(10, 0, o, -1));
  // The manager's tabs give the office and the mode.
  Bar()->SelectTab(0x9911);
  // offices[2] is the third page made for the warehouse slots, the manager page. It receives the
  // office and mode 1 when tab 0x9911 is selected.
  EXPECT_EQ(offices[2]->office, office.GetHandle());
  EXPECT_EQ(offices[2]->mode, 1);
  Menu().CloseWarehouse();
  EXPECT_EQ(Video(), "");
}

TEST_F(GameMenuScreensTest, TradeOpensOnTheConvoyWhenOneLiesHereElseOnTheWarehouse) {
  CKontor& office = Office(w.player);
  Menu().OpenTrade(town);
  ASSERT_TRUE(Menu().IsOpen(MENU_WND_TRADE));
  // Without a convoy in town, trade opens on the warehouse tab 17, and only 17 and 68 are enabled.
  EXPECT_EQ(Bar()->GetActiveTab(), 17);
  EXPECT_EQ(Enabled(Bar()), (std::vector<int32_t>{17, 68}));
  EXPECT_EQ(Menu().GetModalCount(), 1);
  EXPECT_EQ(g_events.back(), Event(9, 11, true, V(office.GetHandle().GetValue()), V(town.GetValue())));
  Menu().CloseTrade();
  CKonvoi& convoy = DockedConvoy();
  // An empty handle makes trade use the current town. With the docked convoy selected, it opens on
  // tab 51 and reports the convoy, with 7 as the second value instead of 11.
  Menu().OpenTrade(CStadtHandle());  // the current town
  EXPECT_EQ(Bar()->GetActiveTab(), 51);
  EXPECT_EQ(Enabled(Bar()), (std::vector<int32_t>{17, 51, 34, 68}));
  EXPECT_EQ(g_events.back(), Event(9, 7, true, V(convoy.GetHandle().GetValue()), V(town.GetValue())));
  // The selection reaches the page while trade is open.
  w.screen->GetSelectionManager()->SelectConvoy(convoy.GetHandle());
  // The page keeps receiving selection changes while it is open.
  EXPECT_FALSE(trades.back()->selected.empty());
}

TEST_F(GameMenuScreensTest, TheRivalsWarehousesCountOnlyForeignOffices) {
  // The player's three warehouses are left out of the count; only the rivals' 2 + 1 = 3 show.
  Office(w.player, 3);
  CHaendler& rival = w.world->AddTrader();
  CHaendler& other = w.world->AddTrader();
  Office(rival.GetHandle(), 2);
  Office(other.GetHandle(), 1);
  Menu().OpenRivalWarehouseInfo();
  ASSERT_TRUE(Menu().IsOpen(MENU_WND_RIVAL_WAREHOUSE));
  auto* text = dynamic_cast<NPlexa::CTextBox*>(CBaseControl::FindDrawable("LG_LagerhausTxt"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text(), u"3");
}

// --- trade -----------------------------------------------------------------------------------

TEST_F(GameMenuScreensTest, TradeTabsReportTheirPartnersAndCloseWhenNothingIsLeft) {
  DockedConvoy();
  Menu().OpenTrade(town);  // no office: the convoy alone, on its tab
  ASSERT_TRUE(Menu().IsOpen(MENU_WND_TRADE));
  CTradePage& page = *trades.back();
  // c is the selected convoy's handle and t the town's, as they appear in every trade event below.
  const int32_t c = V(w.screen->GetSelectionManager()->GetFirstConvoy().GetValue()), t = V(town.GetValue());
  EXPECT_EQ(g_events, (std::vector<Event>{{9, 7, true, c, t}}));
  // The switch on the convoy tab reports cargo after goods, and goods again.
  g_events.clear();
  NPlexa::CMouseEvent press(NPlexa::EVENT_MOUSE_DOWN, {0, 0}, NPlexa::MOUSE_LEFT);
  // Two presses on the same switch button alternate the report: 9 and then back to 7.
  Bar()->GetTabButton(0x44)->OnMouseDown(&press);
  Bar()->GetTabButton(0x44)->OnMouseDown(&press);
  EXPECT_EQ(g_events, (std::vector<Event>{{9, 9, true, c, t}, {9, 7, true, c, t}}));
  // The warehouse side without an office reports nothing and leaves the partners cleared.
  g_events.clear();
  // Tab 0x22 is the warehouse side. With no office it reports nothing and leaves the page's
  // partners empty.
  Menu().OnTradeTabChanged(0x22);
  EXPECT_TRUE(g_events.empty());
  EXPECT_TRUE(page.partners.empty());
  // The convoy sails out: without an office the window closes at the next update.
  g_events.clear();
  // Once the convoy is at sea there is nothing left to trade with, so the next Update closes
  // trade, reports the close and releases the modal count.
  w.screen->GetSelectionManager()->GetFirstConvoy().Get()->SetState(SHIPSTATE_ONSEA);
  Menu().Update();
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_TRADE));
  EXPECT_EQ(g_events, (std::vector<Event>{{9, 0, false, -1, -1}}));
  EXPECT_EQ(Menu().GetModalCount(), 0);
}

TEST_F(GameMenuScreensTest, TheConvoyLeavingDisablesItsTabsWhileTheOfficeKeepsTrade) {
  Office(w.player);
  CKonvoi& convoy = DockedConvoy();
  Menu().OpenTrade(town);
  // With an office present, the convoy leaving only disables its tabs, and the active tab falls
  // back to 17.
  convoy.SetState(SHIPSTATE_ONSEA);
  Menu().Update();
  ASSERT_TRUE(Menu().IsOpen(MENU_WND_TRADE));
  EXPECT_EQ(Enabled(Bar()), (std::vector<int32_t>{17, 68}));
  EXPECT_EQ(Bar()->GetActiveTab(), 17);  // the active convoy tab gave way
}

TEST_F(GameMenuScreensTest, TheTradeAmountStepCycles) {
  Office(w.player);
  Menu().OpenTrade(town);
  std::vector<int32_t> steps;
  for (int i = 0; i < 4; ++i) {
    Menu().CycleTradeAmount();
    steps.push_back(trades.back()->step);
  }
  // The amount step goes 10, 100, 1 and back to 10.
  EXPECT_EQ(steps, (std::vector<int32_t>{10, 100, 1, 10}));
}

// --- business and residential menus ------------------------------------------------------------

TEST_F(GameMenuScreensTest, BusinessMenusShowTheirTabsByOwnerAndTown) {
  CKontor& mine = Office(w.player, 0);
  CHaendler& rival = w.world->AddTrader();
  CKontor& theirs = Office(rival.GetHandle(), 0);
  // The cases are cumulative. A warehouse is added once, at the first case that asks for one, and
  // stays for the later ones. Each case adds a fresh house of type 5, owned by the player or by
  // the rival.
  struct SCase {
    bool ownTown;
    bool owned;
    bool warehouse;
    std::vector<int32_t> keys;
    std::vector<int32_t> enabled;
  };
  const SCase cases[] = {
      {false, false, false, {0xEFF0, 0xEFF1}, {0xEFF0}},
      {true, false, true, {0xEFF0}, {0xEFF0}},
      {true, true, true, {0xEFF0, 0xEFF2}, {0xEFF0, 0xEFF2}},
      {false, false, true, {0xEFF0, 0xEFF1}, {0xEFF0, 0xEFF1}},
      {false, true, true, {0xEFF0, 0xEFF1, 0xEFF2}, {0xEFF0, 0xEFF1, 0xEFF2}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ownTown << c.owned << c.warehouse);
    if (c.ownTown)
      Town().SetStateBits(NTownState::kFounded);
    else
      Town().ClearStateBits(NTownState::kFounded);
    // The GetWarehouses() check keeps a later case from adding a second warehouse.
    if (c.warehouse && mine.GetBuilding().GetWarehouses() == 0) w.world->AddHouse(mine, CKontorGewerbe::kWarehouse);
    const CHouseHandle house = House(5, c.owned ? &mine : &theirs);
    Menu().OpenBusinessMenu(5, house);
    ASSERT_TRUE(Menu().IsOpen(MENU_WND_BUSINESS));
    EXPECT_EQ(Keys(Bar()), c.keys);
    EXPECT_EQ(Enabled(Bar()), c.enabled);
    Menu().CloseBusinessMenu();
  }
}

TEST_F(GameMenuScreensTest, BuyingRefillsTheMenuAndDemolishingClosesIt) {
  Office(w.player);
  CHaendler& rival = w.world->AddTrader();
  CKontor& theirs = Office(rival.GetHandle(), 0);
  // The house starts as the rival's, so buildings[1], the second building page, opens in buy mode
  // 3.
  const CHouseHandle house = House(5, &theirs);
  Menu().OpenBusinessMenu(5, house);
  const int32_t t = V(town.GetValue()), h = V(house.GetValue());
  EXPECT_EQ(g_events.back(), Event(11, 0, true, t, h));
  EXPECT_EQ(buildings[1]->mode, 3);  // buy
  // The purchase: the page's own button, then the house is the player's.
  CKontor* mine = FindKontor(w.player, town);
  // The house is handed to the player's office directly. The page's Press() then asks the menu to
  // refill itself, which it does on UpdateFrame.
  Town().GetHouseList().Get(house)->TransferTo(Town().GetHouseList(), Town(), mine->GetHandle(), false);
  buildings[1]->Press();
  Menu().UpdateFrame();
  EXPECT_EQ(Keys(Bar()), (std::vector<int32_t>{0xEFF0, 0xEFF1, 0xEFF2}));
  EXPECT_EQ(buildings[1]->mode, 2);  // sell
  EXPECT_EQ(buildings[2]->mode, 4);
  // Demolishing closes the menu with the town and the house.
  g_events.clear();
  // buildings[2] is the page in mode 4. Pressing it and updating a frame closes the menu, which
  // reports the town and the house.
  buildings[2]->Press();
  Menu().UpdateFrame();
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_BUSINESS));
  EXPECT_EQ(g_events, (std::vector<Event>{{11, 0, false, t, h}}));
}

TEST_F(GameMenuScreensTest, TheSchoolsPageNamesItsFounderAndDate) {
  GetWelt().SetTime(256 * 40);
  Town().MarkSchool(true);
  Menu().OpenSpecialBuildingInfo(23, CHouseHandle());
  ASSERT_TRUE(Menu().IsOpen(MENU_WND_SPECIAL_BUILDING));
  auto* caption = dynamic_cast<NPlexa::CTextBox*>(CBaseControl::FindDrawable("SGB_Caption"));
  auto* text = dynamic_cast<NPlexa::CTextBoxEx*>(CBaseControl::FindDrawable("SGB_Text"));
  ASSERT_TRUE(caption && text);
  EXPECT_EQ(caption->Text(), NPlexa::g_pStringMgr->GetText("IDCV_GEBAEUDE_SCHULE"));
  // The expected date is computed from the same tick value the world was set to, so the text must
  // contain exactly that formatted date.
  const SDate date = CWelt::CalcDate(256 * 40);
  EXPECT_NE(text->Text().find(FormatDate(date.day, date.month, date.year)), std::u16string::npos);
}

// --- the information windows' handlers ---------------------------------------------------------

TEST_F(GameMenuScreensTest, TheLogbookOpensOnTheListItsNewsProposeAndReportsItsTabs) {
  struct SCase {
    int32_t proposed;
    int32_t first;
    int32_t value;
  };
  // Each case gives the news page's proposed value and the expected first tab with its reported
  // value. Proposed 1 or 2 opens on 0x222 reporting 4; proposed 0 opens on 0x111 reporting 0.
  for (const SCase c : {SCase{1, 0x222, 4}, SCase{2, 0x222, 4}, SCase{0, 0x111, 0}}) {
    SCOPED_TRACE(c.proposed);
    // The news creator is replaced per case, so each opening builds a page carrying that case's
    // proposed value.
    GetGameMenuParts().logbookPages[0x111].create = [this, c](CGameMenu&) {
      auto page = std::make_unique<CNewsPage>();
      page->proposed = c.proposed;
      news.push_back(page.get());
      return page;
    };
    g_events.clear();
    Menu().OpenLogbook();
    EXPECT_EQ(Tabs(MENU_WND_LOGBOOK)->GetActiveTab(), c.first);
    EXPECT_EQ(g_events, (std::vector<Event>{{1, c.value, true, -1, -1}}));
    // News to missions and back.
    g_events.clear();
    Tabs(MENU_WND_LOGBOOK)->SelectTab(c.first == 0x222 ? 0x111 : 0x222);
    Tabs(MENU_WND_LOGBOOK)->SelectTab(c.first);
    // Leaving the first tab reports the other value, 4 - value, so 4 becomes 0 and 0 becomes 4.
    // Returning reports the case's value again.
    EXPECT_EQ(g_events, (std::vector<Event>{{1, 4 - c.value, true, -1, -1}, {1, c.value, true, -1, -1}}));
    Menu().CloseLogbook();
  }
}

TEST_F(GameMenuScreensTest, TheChroniclesStatisticsTabsShareOnePage) {
  Menu().OpenChronicle();
  CTabScreen* tabs = Tabs(MENU_WND_CHRONICLE);
  EXPECT_EQ(Keys(tabs), (std::vector<int32_t>{0x99, 0xCC, 0xDD, 0xEE}));  // the pages registered
  // Tabs 0xCC and 0xEE show the same page object. That is why only one statistics page is ever
  // created.
  EXPECT_EQ(tabs->GetTabPage(0xCC), tabs->GetTabPage(0xEE));
  for (int32_t key : {0xDD, 0xEE, 0xCC, 0x99}) tabs->SelectTab(key);
  // The leading -1 comes from the opening. Each later mode follows a selected tab in turn: 0xDD,
  // 0xEE, 0xCC, then 0x99 with -1.
  EXPECT_EQ(statistics.back()->modes, (std::vector<int32_t>{-1, 1, 2, 0, -1}));  // opened on the events
  EXPECT_EQ(statistics.size(), 1u);
}

TEST_F(GameMenuScreensTest, AConvoyPickedInTownGoesToTheChartAndClosesTheList) {
  CKonvoi& convoy = w.world->AddTraderConvoy(w.player, town, {2});
  Menu().OpenConvoyList();
  // The list page signals the pick. The menu acts on it at the next UpdateFrame: it switches to
  // the chart, selects the convoy and closes the list.
  lists.back()->picked.emit(convoy.GetHandle());
  Menu().UpdateFrame();
  EXPECT_EQ(w.screen->GetViewMode(), CGameScreen::VIEW_CHART);
  EXPECT_EQ(w.screen->GetSelectionManager()->GetFirstConvoy(), convoy.GetHandle());
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_CONVOY_LIST));
}

TEST_F(GameMenuScreensTest, RepairWithoutShipyardOrMoneyOnlySoundsNegative) {
  std::vector<int> sounds;
  SetSfxPlayer([&](int type) { sounds.push_back(type); });
  CKonvoi& convoy = DockedConvoy();
  const int32_t before = w.player.Get()->GetMoney();
  Town().ClearStateBits(NTownState::kShipyardOpen);
  // The first call runs with the shipyard closed and the second with an undamaged convoy. Each
  // only plays sound 79 and takes no money.
  Menu().RepairConvoy();
  Town().SetStateBits(NTownState::kShipyardOpen);
  Menu().RepairConvoy();  // an undamaged convoy takes no time
  EXPECT_EQ(sounds, (std::vector<int>{79, 79}));
  EXPECT_EQ(w.player.Get()->GetMoney(), before);
  // A damaged one is repaired for the quoted price, booked as a repair.
  CSchiff* ship = convoy.GetShip(0);
  ship->SetHull(ship->GetMaxHull() / 2);
  convoy.UpdateComposition();
  // The quote is taken before repairing, so the money charged can be compared with it.
  const SRepairQuote quote = Town().QuoteConvoyRepair(convoy.GetHandle());
  ASSERT_GT(quote.price, 0);
  Menu().RepairConvoy();
  EXPECT_EQ(sounds.size(), 2u);
  EXPECT_EQ(w.player.Get()->GetMoney(), before - quote.price);
  // Too poor for it: only the sound.
  w.player.Get()->GetAccount().Book(-w.player.Get()->GetMoney(), 0);
  ship->SetHull(ship->GetMaxHull() / 2);
  convoy.UpdateComposition();
  Menu().RepairConvoy();
  EXPECT_EQ(sounds.size(), 3u);
  EXPECT_EQ(w.player.Get()->GetMoney(), 0);
  SetSfxPlayer({});
}

// --- the keys ----------------------------------------------------------------------------------

TEST_F(GameMenuScreensTest, TheTradeKeyOnTheChartAndTheGovernorKeyInTheOwnTown) {
  CKonvoi& convoy = DockedConvoy();
  w.screen->SetViewMode(CGameScreen::VIEW_CHART);
  // FilterHotkey returns false here, and the trade window opens on the docked convoy's town. A
  // second press closes it.
  EXPECT_FALSE(Menu().FilterHotkey(2));
  ASSERT_TRUE(Menu().IsOpen(MENU_WND_TRADE));
  EXPECT_EQ(trades.back()->town, convoy.GetTownHandle());
  EXPECT_FALSE(Menu().FilterHotkey(2));  // again: closed
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_TRADE));
  // The governor key in the player's own town opens his palace; again closes it.
  w.screen->SetCurrentTown(town);
  w.screen->SetViewMode(CGameScreen::VIEW_TOWN);
  Office(w.player);
  Town().SetStateBits(NTownState::kFounded);
  // In the player's own founded town, key 4 toggles the player's palace and returns false.
  EXPECT_FALSE(Menu().FilterHotkey(4));
  EXPECT_TRUE(Menu().IsOpen(MENU_WND_PLAYER_PALACE));
  EXPECT_FALSE(Menu().FilterHotkey(4));
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_PLAYER_PALACE));
  // In another town the key passes to the palace opener.
  Town().ClearStateBits(NTownState::kFounded);
  // Once the town is no longer founded, the key is not handled here and returns true.
  EXPECT_TRUE(Menu().FilterHotkey(4));
}
