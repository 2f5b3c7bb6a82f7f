// The town view's clicks and the transfers they open: the game menu's three transfers with their
// tabs, events and closing after a boarding (the question's and the notices' buttons clicked
// under the sanitizers), the clicks on the harbour's convoys and ships, the game screen's kind
// table of buildings, its clicks on the ground and its town texts, and the help window.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Base/KeyName.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenuEvent.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "InterfaceFixture.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Kontor/KontorGewerbe.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Towns/TownSignals.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/Button.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"
#include "support/GameMenuWorld.h"
#include "support/TestMenuPages.h"

namespace {
using gamemenu::Event;
using menupages::CTransferPage;
// A reference to the one event record that gamemenu::Events() returns. SetUp empties it, so each
// test sees only the events it causes; tests that check an exact sequence empty it again just
// before the step they check.
std::vector<Event>& g_events = gamemenu::Events();

// Reinterprets an unsigned handle value as int32_t, so it compares with the signed fields of
// Event. A value above INT32_MAX turns negative on both sides of the comparison alike.
int32_t V(uint32_t handle) { return static_cast<int32_t>(handle); }
// Expected texts come from the same string manager the menu uses, so the checks do not depend on
// the language loaded.
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }

class TownClicksTest : public InterfaceTest {
 protected:
  // Both transfer factories push into the same `transfers` vector, so goods and ship pages are
  // recorded together. The events are cleared last, which discards anything raised while the town
  // world was built.
  void SetUp() override {
    InterfaceTest::SetUp();
    w.BuildInTown();
    GetGameMenuParts().goodsTransferPage = menupages::Creator(transfers);
    GetGameMenuParts().shipTransferPage = menupages::Creator(transfers);
    g_events.clear();
  }
  // Tears down in the reverse order of SetUp: the town world first, then the base fixture.
  void TearDown() override {
    w.TearInTown();
    InterfaceTest::TearDown();
  }
  CGameMenu& Menu() { return *w.menu; }
  CSelectionManager& Selection() { return *w.screen->GetSelectionManager(); }
  // Null when the transfer slot is empty or holds something other than a CTabScreen, so tests also
  // use it as the check "is a transfer open".
  CTabScreen* Transfer() { return dynamic_cast<CTabScreen*>(Menu().Slot(MENU_WND_TRANSFER).window); }
  // The tab keys in the screen's tab order. A null screen gives an empty list, so a missing
  // transfer compares unequal to any expected keys.
  static std::vector<int32_t> Keys(const CTabScreen* tabs) {
    std::vector<int32_t> keys;
    if (tabs)
      for (const CTabEntry* tab : tabs->Tabs()) keys.push_back(tab->key);
    return keys;
  }
  // Null when no transfer is open, when it has no tab with this key, or when that tab's page is
  // not a recording CTransferPage.
  CTransferPage* Page(int32_t key) { return dynamic_cast<CTransferPage*>(Transfer() ? Transfer()->GetTabPage(key) : nullptr); }
  // Each call adds a new convoy of a single TYP_FLEUTE ship at the test town and then forces its
  // state. The default state has it lying in the town.
  CKonvoi& Convoy(CHaendlerHandle owner, int32_t state = SHIPSTATE_TOWN) {
    CKonvoi& convoy = w.world->AddTraderConvoy(owner, w.town, {TYP_FLEUTE});
    convoy.SetState(state);
    return convoy;
  }
  // The newest box's caption, "" for none.
  std::u16string BoxCaption() {
    // Reads only the newest box, the one at the back of the list.
    const auto& boxes = Menu().MessageBoxes();
    return boxes.empty() ? u"" : boxes.back().box->Caption()->Text();
  }
  // The box's button clicked as the player clicks it, and the next frame.
  void ClickBoxButton(int index) {
    // Click runs the button's own handler, as a player's click would. The following UpdateFrame
    // lets whatever the menu handles per frame run before the test checks the result.
    Menu().MessageBoxes().back().box->GetButton(index)->Click();
    Menu().UpdateFrame();
  }
  // A transfer after a boarding: the player's convoy takes from the beaten one.
  CTransferPage& Boarded(CKonvoi& ours, bool goodsLeft) {
    // The beaten convoy belongs to a freshly added trader and is passed first, with ours second,
    // mode 1 and tab key 0xBBAA.
    CKonvoi& beaten = Convoy(w.world->AddTrader().GetHandle());
    EXPECT_NE(Menu().OpenConvoyTransfer({beaten.GetHandle(), ours.GetHandle(), 1, 0xBBAA}), nullptr);
    CTransferPage* page = Page(0xBBAA);
    EXPECT_NE(page, nullptr);
    // Set on the recording page after it opens, so the later close checks read this value.
    page->goodsLeft = goodsLeft;
    return *page;
  }
  // Adds goods 3 up to the convoy's cargo capacity, so its holds end exactly full.
  static void Fill(CKonvoi& convoy) { convoy.AddGoods(3, convoy.GetCargoCapacity()); }

  gamemenu::SGameMenuWorld w;
  std::vector<CTransferPage*> transfers;
};
}  // namespace

TEST_F(TownClicksTest, TheThreeTransfersShowTheirTabsModesAndEvents) {
  CKonvoi& convoy = Convoy(w.player);
  // Both values are taken as signed numbers because Event stores them that way.
  const int32_t town = V(w.town.GetValue()), handle = V(convoy.GetHandle().GetValue());
  // Goods with a town: the opening event before the goods tab's, the keys blocked, modal.
  ASSERT_NE(Menu().OpenGoodsTransfer(w.town, convoy.GetHandle()), nullptr);
  // A goods transfer with a town opens exactly these two tabs, in this order.
  EXPECT_EQ(Keys(Transfer()), (std::vector<int32_t>{0xBBAA, 0xBBCC}));
  ASSERT_GE(g_events.size(), 2u);
  // The window's opening event comes first, then the goods tab's event. Both carry the town first
  // and the convoy second.
  EXPECT_EQ(g_events[0], Event(17, 0, true, town, handle));
  EXPECT_EQ(g_events[1], Event(17, 6, true, town, handle));
  EXPECT_EQ(Page(0xBBAA)->mode, 2);
  EXPECT_EQ(Page(0xBBAA)->views, std::vector<int32_t>{1});
  EXPECT_TRUE(w.screen->IsKeyBlocked());
  EXPECT_EQ(Menu().GetModalCount(), 1);
  // A second opening answers the open window.
  EXPECT_EQ(Menu().OpenGoodsTransfer(w.town, convoy.GetHandle()), Transfer());
  // Closing must release the key block and leave both the open count and the modal count at zero.
  Menu().CloseTransfer();
  EXPECT_FALSE(w.screen->IsKeyBlocked());
  EXPECT_EQ(Menu().GetOpenCount(), 0);
  EXPECT_EQ(Menu().GetModalCount(), 0);

  // Ships with the harbour: tab 1, mode 3, the keys free.
  g_events.clear();
  ASSERT_NE(Menu().OpenShipTransfer(w.town, convoy.GetHandle()), nullptr);
  // The ship transfer opens a single tab with key 1.
  EXPECT_EQ(Keys(Transfer()), std::vector<int32_t>{1});
  EXPECT_EQ(Page(1)->mode, 3);
  EXPECT_EQ(Page(1)->second, convoy.GetHandle().GetValue());
  EXPECT_FALSE(w.screen->IsKeyBlocked());
  // Only the opening event is raised here; no tab event follows it.
  EXPECT_EQ(g_events, std::vector<Event>{Event(17, 0, true, town, handle)});
  Menu().CloseTransfer();

  // Two convoys: modes 0 and 3 refused, mode 2 on the ships tab, told by the tab alone.
  CKonvoi& other = Convoy(w.player);
  // The menu refuses modes 0 and 3 between two convoys and returns null without opening anything.
  for (int32_t mode : {0, 3}) EXPECT_EQ(Menu().OpenConvoyTransfer({other.GetHandle(), convoy.GetHandle(), mode, 0xEE00}), nullptr);
  g_events.clear();
  // With mode 2 the requested key 0xEE00 is added after the two standard tabs and becomes the
  // active one.
  ASSERT_NE(Menu().OpenConvoyTransfer({other.GetHandle(), convoy.GetHandle(), 2, 0xEE00}), nullptr);
  EXPECT_EQ(Keys(Transfer()), (std::vector<int32_t>{0xBBAA, 0xBBCC, 0xEE00}));
  EXPECT_EQ(Transfer()->GetActiveTab(), 0xEE00);
  EXPECT_EQ(Page(0xEE00)->mode, 2);
  // The first handle of the request lands in the first field of the 0xBBAA page.
  EXPECT_EQ(Page(0xBBAA)->first, other.GetHandle().GetValue());
  // Exactly one event is raised, carrying the first convoy and then ours.
  EXPECT_EQ(g_events, std::vector<Event>{Event(17, 5, true, V(other.GetHandle().GetValue()), handle)});
  // Unlike the goods transfer above, the same convoy request made while the window is open returns
  // null.
  EXPECT_EQ(Menu().OpenConvoyTransfer({other.GetHandle(), convoy.GetHandle(), 2, 0xEE00}), nullptr);
}

// overfill -1 leaves room, 0 fills the holds exactly, and 1 puts more goods aboard than the holds
// take. Only goods left together with room, or an overload, keeps the transfer from closing.
TEST_F(TownClicksTest, ClosingAfterABoardingAsksWhenGoodsAndRoomAreLeft) {
  struct Case {
    bool goodsLeft;
    int overfill;  // goods beyond the holds (0 exactly full, -1 room left)
    const char* caption;
  } cases[] = {
      {true, -1, "IDCV_POP_TRANSFER_BEENDEN"},
      {true, 0, nullptr},
      {false, -1, nullptr},
      {true, 1, "IDCV_POP_TRANSFER_UEBERLADEN_HDR"},
  };
  // Each case adds new convoys, and those of earlier cases stay in the town; only the boarded one
  // is checked.
  for (const Case& c : cases) {
    CKonvoi& ours = Convoy(w.player);
    if (c.overfill >= 0) Fill(ours);
    // Merging the goods of a second full convoy into a full one leaves more cargo than capacity,
    // which is the overload case.
    if (c.overfill > 0) {
      // Two full convoys merged: more than the holds take.
      CKonvoi& more = Convoy(w.player);
      Fill(more);
      ours.MergeCargo(more);
    }
    Boarded(ours, c.goodsLeft);
    // When closing is not allowed, MayCloseTransfer also puts up the box whose caption the next
    // line checks.
    EXPECT_EQ(Menu().MayCloseTransfer(), c.caption == nullptr) << c.goodsLeft << c.overfill;
    EXPECT_EQ(BoxCaption(), c.caption ? Text(c.caption) : u"") << c.goodsLeft << c.overfill;
    // The right click closes the transfer only when it may; a box absorbs it.
    NPlexa::CMouseEvent right(NPlexa::EVENT_MOUSE_DOWN, {500, 300}, NPlexa::MOUSE_RIGHT);
    // The box from the check is cleared first, so the right click reaches the menu's event filter
    // with no box in the way. Where closing is refused, the transfer stays open.
    Menu().CloseMessageBoxes(true);
    Menu().EventFilter(nullptr, &right);
    EXPECT_EQ(Menu().IsOpen(MENU_WND_TRANSFER), c.caption != nullptr);
    // Closes everything and shows the interface bar again, so the next case starts from the same
    // state.
    Menu().CloseEverything();
    Menu().ShowInterfaceBar(true);
  }
}

TEST_F(TownClicksTest, TheQuestionsAndNoticesButtonsCloseAfterTheirClick) {
  CKonvoi& ours = Convoy(w.player);
  Boarded(ours, true);
  // The window's close button asks; "no" keeps the transfer, "yes" closes both.
  Transfer()->CloseButton()->Click();
  ASSERT_EQ(Menu().MessageBoxes().size(), 1u);
  EXPECT_TRUE(Menu().IsOpen(MENU_WND_TRANSFER));
  // Button 1 answers no: the box goes and the transfer stays.
  ClickBoxButton(1);
  EXPECT_TRUE(Menu().MessageBoxes().empty());
  EXPECT_TRUE(Menu().IsOpen(MENU_WND_TRANSFER));
  Transfer()->CloseButton()->Click();
  // Button 0 answers yes: both the box and the transfer close, and the open and modal counts
  // return to zero.
  ClickBoxButton(0);
  EXPECT_TRUE(Menu().MessageBoxes().empty());
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_TRANSFER));
  EXPECT_EQ(Menu().GetOpenCount(), 0);
  EXPECT_EQ(Menu().GetModalCount(), 0);
  // The repair notice's one button.
  Menu().ShowRepairNotice();
  ASSERT_EQ(Menu().MessageBoxes().back().box->ButtonCount(), 1);
  ClickBoxButton(0);
  EXPECT_TRUE(Menu().MessageBoxes().empty());
  // Without goods left the close button closes at the next frame.
  Boarded(ours, false);
  Transfer()->CloseButton()->Click();
  // The close takes effect at the next UpdateFrame, not during the click itself.
  EXPECT_TRUE(Menu().IsOpen(MENU_WND_TRANSFER));
  Menu().UpdateFrame();
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_TRANSFER));
}

TEST_F(TownClicksTest, AHarbourClickOpensTheTransferThatFitsTheSelection) {
  // The result of a click, read back from the menu's state afterwards.
  enum EOpens { kNothing, kShips, kConvoys, kRepair };
  struct Case {
    const char* name;
    bool select, ownClicked, selectOther;
    int32_t clickedState, selectedState;
    EOpens opens;
  } cases[] = {
      {"second own convoy", false, true, true, SHIPSTATE_TOWN, SHIPSTATE_TOWN, kConvoys},
      {"the clicked one repairs", false, true, true, SHIPSTATE_TOWNREP, SHIPSTATE_TOWN, kRepair},
      {"the selected one repairs", false, true, true, SHIPSTATE_TOWN, SHIPSTATE_TOWNREP, kRepair},
      {"the selected one waits outside", false, true, true, SHIPSTATE_TOWN, SHIPSTATE_LANDUNG, kNothing},
      {"nothing selected", false, true, false, SHIPSTATE_TOWN, 0, kShips},
      {"nothing selected, repairing", false, true, false, SHIPSTATE_TOWNREP, 0, kRepair},
      {"another trader's convoy", false, false, true, SHIPSTATE_TOWN, SHIPSTATE_TOWN, kNothing},
      {"another trader's, nothing selected", false, false, false, SHIPSTATE_TOWN, 0, kNothing},
  };
  for (const Case& c : cases) {
    CKonvoi& clicked = Convoy(c.ownClicked ? w.player : w.world->AddTrader().GetHandle(), c.clickedState);
    // The selection is cleared first so that only the case's own selection is in effect.
    Selection().ClearConvoys(false);
    if (c.selectOther) Selection().SelectConvoy(Convoy(w.player, c.selectedState).GetHandle());
    // A false flag is the transfer click; a true flag is a plain selection click, as the end of
    // this test shows.
    Menu().OnHarbourObjectClicked(clicked.GetHandle().GetValue(), c.select);
    // A transfer with a 0xEE00 tab counts as the convoy transfer and any other transfer as the
    // ship transfer. Without a transfer, any message box counts as the repair notice.
    const EOpens opened = Transfer() ? (Page(0xEE00) ? kConvoys : kShips)
                                     : !Menu().MessageBoxes().empty() ? kRepair : kNothing;
    EXPECT_EQ(opened, c.opens) << c.name;
    if (opened == kConvoys) {
      EXPECT_EQ(Transfer()->GetActiveTab(), 0xEE00);
      // In the convoy transfer the clicked convoy is the first side.
      EXPECT_EQ(Page(0xEE00)->first, clicked.GetHandle().GetValue());
    }
    if (opened == kShips) {
      // In the ship transfer the clicked convoy's handle is the second side.
      EXPECT_EQ(Page(1)->second, clicked.GetHandle().GetValue()) << c.name;
    }
    Menu().CloseEverything();
    Menu().ShowInterfaceBar(true);
  }
  // The same click on the selected convoy itself moves its ships with the harbour.
  CKonvoi& own = Convoy(w.player);
  Selection().SelectConvoy(own.GetHandle());
  // A click on the selected convoy itself opens the ship transfer (tab 1), not a convoy-to-convoy
  // transfer.
  Menu().OnHarbourObjectClicked(own.GetHandle().GetValue(), false);
  ASSERT_NE(Page(1), nullptr);
  Menu().CloseEverything();
  Menu().ShowInterfaceBar(true);
  // A plain click selects; outside the town view nothing happens.
  CKonvoi& other = Convoy(w.player);
  // The selecting click makes the clicked convoy the first selected one.
  Menu().OnHarbourObjectClicked(other.GetHandle().GetValue(), true);
  EXPECT_EQ(Selection().GetFirstConvoy(), other.GetHandle());
  // Outside the town view both kinds of click are ignored: no selection and no transfer.
  w.screen->SetViewMode(CGameScreen::VIEW_CHART);
  Selection().ClearConvoys(false);
  Menu().OnHarbourObjectClicked(other.GetHandle().GetValue(), true);
  Menu().OnHarbourObjectClicked(other.GetHandle().GetValue(), false);
  EXPECT_EQ(Selection().GetFirstConvoy(), CConvoyHandle());
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_TRANSFER));
}

TEST_F(TownClicksTest, AnOwnShipClickedSelectsItAndShowsTheHarbour) {
  CKonvoi& convoy = Convoy(w.player);
  Selection().SelectConvoy(convoy.GetHandle());
  const CSchiffHandle ship = convoy.GetShipHandle(0);
  // A transfer click on a ship does not select it.
  Menu().OnHarbourObjectClicked(ship.GetValue(), false);
  EXPECT_EQ(Selection().GetFirstShip(), CSchiffHandle()) << "only a plain selection click";
  // The selecting click selects the ship alone, drops the convoy selection and tells the control
  // the town as its harbour.
  Menu().OnHarbourObjectClicked(ship.GetValue(), true);
  EXPECT_EQ(Selection().GetFirstShip(), ship);
  EXPECT_TRUE(Selection().GetConvoys().empty());
  ASSERT_NE(w.control, nullptr);
  EXPECT_EQ(w.control->harbour, w.town);
}

namespace {
// The town view's pick finds the object it is told.
class CPickingTown : public gamemenu::CQuietPeers {
 public:
  // Reports the set id. Zero means nothing was picked, and the out parameter is written either
  // way.
  bool PickHarbourObject(const NPlexa::CPoint&, uint32_t& id) override {
    id = picked;
    return picked != 0;
  }
  uint32_t picked = 0;
};

// Registers a creator for each building-related page, with each kind recorded in its own vector.
// Before each test, the town gets the kStandardBuildings state bit.
class TownViewClicksTest : public TownClicksTest {
 protected:
  void SetUp() override {
    TownClicksTest::SetUp();
    GetGameMenuParts().businessPage = menupages::Creator(buildings);
    GetGameMenuParts().residentialPage = menupages::Creator(buildings);
    GetGameMenuParts().warehouseOverview = menupages::Creator(offices);
    GetGameMenuParts().warehouseStock = menupages::Creator(offices);
    GetGameMenuParts().warehouseManager = menupages::Creator(offices);
    GetGameMenuParts().townInfo = menupages::Creator(towns);
    GetGameMenuParts().shipyardPage = menupages::Creator(shipyards);
    Town().SetStateBits(NTownState::kStandardBuildings);
  }
  CStadt& Town() { return *w.town.Get(); }
  // Adds a house of the given type to the town's list, tied to the office's handle, or to an empty
  // handle when there is no office, and completes it.
  CHouseHandle House(uint8_t type, const CKontor* office) {
    CHouseList& list = Town().GetHouseList();
    const CHouseHandle house = list.Add(office ? office->GetHandle() : CKontorHandle(), type, 10, 10, 1, w.town);
    list.Get(house)->Complete();
    return house;
  }
  // The windows open now, by slot.
  std::vector<int32_t> Open() {
    // Checks every slot from 0 up to MENU_WND_COUNT-1 in ascending order, so the result compares
    // directly with a list in slot order.
    std::vector<int32_t> open;
    for (int32_t which = 0; which < MENU_WND_COUNT; ++which)
      if (Menu().IsOpen(EMenuWindow(which))) open.push_back(which);
    return open;
  }
  const NPlexa::CPoint kGround{400, 300};

  std::vector<menupages::CBuildingPage*> buildings;
  std::vector<menupages::COfficePage*> offices;
  std::vector<menupages::CTownPage*> towns;
  std::vector<menupages::CShipyardPage*> shipyards;
};
}  // namespace

TEST_F(TownViewClicksTest, ABuildingClickedOpensTheScreenOfItsKind) {
  CKontor& own = *CreateKontor(w.player, w.town);
  // The player's office gets a warehouse business, which the first case opens.
  w.world->AddHouse(own, CKontorGewerbe::kWarehouse);
  const CKontor& rival = *CreateKontor(w.world->AddTrader().GetHandle(), w.town);
  struct Case {
    int kind;
    const CKontor* office;
    std::vector<int32_t> open;
  } cases[] = {
      {22, &own, {MENU_WND_WAREHOUSE}},
      {22, &rival, {MENU_WND_RIVAL_WAREHOUSE}},
      {26, nullptr, {MENU_WND_TOWN_INFO}},
      {36, nullptr, {MENU_WND_TOWN_INFO}},
      {0, nullptr, {MENU_WND_BUSINESS}},
      {16, nullptr, {MENU_WND_RESIDENTIAL}},
      {28, nullptr, {MENU_WND_SHIPYARD}},
      {30, nullptr, {}},
      {31, nullptr, {}},
      {33, nullptr, {}},
      {38, nullptr, {}},
      {255, nullptr, {}},
  };
  for (const Case& c : cases) {
    // A house is made only for cases that name an office; the others signal with an empty handle's
    // value.
    const CHouseHandle house = c.office ? House(uint8_t(c.kind), c.office) : CHouseHandle();
    // The world's signal of a clicked building reaches the game screen.
    GetBuildingClickedSignal().emit(c.kind, int(house.GetValue()));
    // The same kind opens the warehouse for the player's own office and the rival warehouse for
    // another trader's. Kinds 30, 31, 33, 38 and 255 open nothing.
    EXPECT_EQ(Open(), c.open) << c.kind;
    Menu().CloseAll(false);
  }
}

TEST_F(TownViewClicksTest, TheGroundsClicksMoveShipsOrLetTheConvoyGo) {
  CKonvoi& convoy = Convoy(w.player, SHIPSTATE_TOWNREP);
  Selection().SelectConvoy(convoy.GetHandle());
  // Repairing: one notice with one button; the convoy stays selected.
  w.screen->OnTownViewClick(kGround, 2);
  ASSERT_EQ(Menu().MessageBoxes().size(), 1u);
  EXPECT_EQ(Menu().MessageBoxes().front().box->ButtonCount(), 1);
  EXPECT_EQ(BoxCaption(), Text("IDCV_MSG_HEAD_HAFENTRANSFER"));
  Menu().CloseMessageBoxes(true);
  // Waiting outside: nothing, the selection kept.
  convoy.SetState(SHIPSTATE_LANDUNG);
  // A convoy waiting outside the town is ignored even with the extra flag bit set.
  w.screen->OnTownViewClick(kGround, 2 | 8);
  EXPECT_TRUE(Menu().MessageBoxes().empty());
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_TRANSFER));
  EXPECT_EQ(Selection().GetFirstConvoy(), convoy.GetHandle());
  // Lying in the town: its ships with the harbour.
  convoy.SetState(SHIPSTATE_TOWN);
  w.screen->OnTownViewClick(kGround, 2);
  ASSERT_NE(Page(1), nullptr);
  EXPECT_EQ(Page(1)->mode, 3);
  EXPECT_EQ(Page(1)->second, convoy.GetHandle().GetValue());
  Menu().CloseTransfer();
  // A left click on the ground lets it go and shows the harbour.
  const int told = w.control->harbourTold;
  w.screen->OnTownViewClick(kGround, 1);
  EXPECT_TRUE(Selection().GetConvoys().empty());
  EXPECT_EQ(w.control->harbourTold, told + 1);
  EXPECT_EQ(w.control->harbour, w.town);
  // The press on empty ground: let go, no harbour.
  Selection().SelectConvoy(convoy.GetHandle());
  // The signal drops the selection and clears the control's harbour to the empty handle.
  w.screen->OnTownViewSignal(1);
  EXPECT_TRUE(Selection().GetConvoys().empty());
  EXPECT_EQ(w.control->harbour, CStadtHandle());
  // Outside the town view neither does anything.
  w.screen->SetViewMode(CGameScreen::VIEW_CHART);
  Selection().SelectConvoy(convoy.GetHandle());
  w.screen->OnTownViewClick(kGround, 2);
  w.screen->OnTownViewSignal(1);
  EXPECT_EQ(Selection().GetFirstConvoy(), convoy.GetHandle());
  EXPECT_FALSE(Menu().IsOpen(MENU_WND_TRANSFER));
}

TEST_F(TownViewClicksTest, AnObjectPickedInTheHarbourGoesToTheMenu) {
  CPickingTown picker;
  GetGameScreenPeers().town = &picker;
  CKonvoi& convoy = Convoy(w.player);
  picker.picked = convoy.GetHandle().GetValue();
  // A left click selects the picked convoy; a right click moves its ships.
  w.screen->OnTownViewClick(kGround, 1);
  EXPECT_EQ(Selection().GetFirstConvoy(), convoy.GetHandle());
  w.screen->OnTownViewClick(kGround, 2);
  EXPECT_NE(Page(1), nullptr);
  GetGameScreenPeers().town = &w.peers;
}

TEST_F(TownViewClicksTest, TheTownsEventAndItsName) {
  CStadt& town = Town();
  town.SetStateBits(NTownState::kPlague);
  town.StartStorm();
  // With both the plague and a storm present, the plague's kind is reported.
  EXPECT_EQ(CGameScreen::TownEventKind(town), 2) << "the plague before the storm";
  town.ClearStateBits(NTownState::kPlague);
  EXPECT_EQ(CGameScreen::TownEventKind(town), 8);
  town.SetStateBits(NTownState::kProductionStop);
  // A production stop state bit turns the kind to 0.
  EXPECT_EQ(CGameScreen::TownEventKind(town), 0) << "an event mark";
  town.ClearStateBits(NTownState::kProductionStop);

  struct Case {
    uint32_t state;
    uint8_t code;
    int32_t kind;
    const char* key;
  } cases[] = {
      {NTownState::kHarbourBattle | NTownState::kLandBattle, 0, 1, "IDT_EVENT_ATTACK_SEASIDE"},
      {NTownState::kLandBattle, 0, 1, "IDT_EVENT_ATTACK_LANDSIDE"},
      {0, 0, 1, nullptr},
      {0, 8, 0, "IDT_EVENT_IGM"},
      {NTownState::kProductionStop, 6, 0, "IDT_EVENT_ERNTE"},
      {NTownState::kStrike, 6, 0, "IDT_EVENT_IGM"},
      {0, 6, 0, "IDT_EVENT_SPREAD_PLAGUE"},
      {0, 2, 0, "IDT_EVENT_LAGERVERNICHTUNG"},
      {0, 1, 0, "IDT_EVENT_MILITARY"},
      {0, 0, 8, "IDT_EVENT_STURM"},
      {0, 0, 6, nullptr},
      {0, 0, -1, nullptr},
  };
  // All the state bits the cases use are cleared before each case, so none carries over to the
  // next.
  const uint32_t marks = NTownState::kHarbourBattle | NTownState::kLandBattle | NTownState::kStrike |
                         NTownState::kProductionStop;
  for (const Case& c : cases) {
    town.ClearStateBits(marks);
    town.SetStateBits(c.state);
    // The sabotage condition is ended and the last code stored again for each case. For kind 0 the
    // code and the state bits choose the text, and for kind 1 the battle bits do.
    town.EndCondition(CStadtZustand::kEndSabotage);
    town.SetLastSabotage(c.code);
    const std::u16string text = CGameScreen::EventTooltipText(w.town, c.kind);
    EXPECT_EQ(text, c.key ? Text(c.key) : u"") << c.kind << " " << int(c.code);
    // A key whose text were empty would pass the equality check for the wrong reason; this guards
    // against that.
    if (c.key) {
      EXPECT_FALSE(text.empty()) << c.key;
    }
  }
  // An empty town handle gives no text.
  EXPECT_EQ(CGameScreen::EventTooltipText(CStadtHandle(), 2), u"");
}

TEST_F(TownViewClicksTest, TheInhabitantsNeverNameGoodsBeyondTheMarketsOnes) {
  CStadt& town = Town();
  // The only texts allowed while the wanted goods is not a market goods: the texts for all goods
  // being present and the reputation texts, each with its _A variant.
  std::set<std::u16string> allowed;
  for (const char* key : {"ID_STADT_BUERGER_ALLESVORHANDEN", "ID_STADT_BUERGER_ALLESVORHANDEN_A",
                          "ID_STADT_BUERGER_ANSEHEN_0", "ID_STADT_BUERGER_ANSEHEN_0_A", "ID_STADT_BUERGER_ANSEHEN_1",
                          "ID_STADT_BUERGER_ANSEHEN_1_A", "ID_STADT_BUERGER_ANSEHEN_2", "ID_STADT_BUERGER_ANSEHEN_2_A",
                          "ID_STADT_BUERGER_ANSEHEN_3", "ID_STADT_BUERGER_ANSEHEN_3_A"})
    allowed.insert(Text(key));
  // A fixed seed makes the 60 random draws per case repeatable.
  InterfaceRandom().Seed(7);
  for (uint8_t wanted : {uint8_t(20), uint8_t(25), uint8_t(255)}) {
    town.SetMostWanted(wanted);
    std::set<std::u16string> said;
    for (int i = 0; i < 60; ++i) said.insert(w.screen->CitizenTalkText());
    // Both variants of the text for all goods being present must turn up among the draws.
    EXPECT_TRUE(said.count(Text("ID_STADT_BUERGER_ALLESVORHANDEN")) && said.count(Text("ID_STADT_BUERGER_ALLESVORHANDEN_A")))
        << int(wanted);
    for (const std::u16string& line : said) EXPECT_TRUE(allowed.count(line)) << int(wanted);
  }
  // A goods the market knows is named; the plague is the town's trouble.
  town.SetMostWanted(3);
  town.SetStateBits(NTownState::kPlague);
  std::set<std::u16string> said;
  for (int i = 0; i < 60; ++i) said.insert(w.screen->CitizenTalkText());
  // Goods 3 is named through GoodsName inside both variants of the scarce-goods text.
  EXPECT_TRUE(said.count(NPlexa::g_pStringMgr->Format("ID_STADT_BUERGER_WAREKNAPP", {GoodsName(3)})));
  EXPECT_TRUE(said.count(NPlexa::g_pStringMgr->Format("ID_STADT_BUERGER_WAREKNAPP_A", {GoodsName(3)})));
  EXPECT_TRUE(said.count(Text("ID_STADT_BUERGER_SEUCHE")));
  // Without a town nobody speaks.
  w.screen->SetCurrentTown(CStadtHandle());
  EXPECT_EQ(w.screen->CitizenTalkText(), u"");
}

namespace {
class HelpWindowTest : public TownClicksTest {
 protected:
  NPlexa::CTextBoxEx& Box(const char* name) {
    // Looks up the named CTextBoxEx inside the open help window's screen.
    return *FindChildControl<NPlexa::CTextBoxEx>(*Menu().GetHelpWindow()->GetScreen(), name, "CTextBoxEx");
  }
  // The town help's line of an action with the key's name.
  static std::u16string Line(const std::u16string& key, const char* action) {
    // The expected town help line: the black font tag, the key's name, the bold font tag, a "<t>"
    // tag, the action's text and a "<n>" tag.
    return Text("FONT_BLACK_14_TAG") + key + Text("FONT_BOLD_14_TAG") + u"<t>" + Text(action) + u"<n>";
  }
  // Sends the action's default key, pressed or released, through the hotkey table and returns the
  // table's answer.
  bool Key(int32_t action, bool down) { return GetHotkeyTable()->OnKey(g_DefaultHotkeys[action], down); }
};
}  // namespace

TEST_F(HelpWindowTest, TheHeldKeyShowsTheHelpAndPausesARunningGame) {
  GetSynchronisation().Resume();
  ASSERT_TRUE(GetSynchronisation().IsRunning());
  // Holding action 25's key opens the help and pauses the running game; releasing it closes the
  // help and resumes the game.
  Key(25, true);
  ASSERT_NE(Menu().GetHelpWindow(), nullptr);
  EXPECT_FALSE(GetSynchronisation().IsRunning());
  EXPECT_EQ(Menu().GetOpenCount(), 0) << "the help is no window of the closing order";
  // While the help is shown, FilterHotkey answers false for hotkey 10.
  EXPECT_FALSE(Menu().FilterHotkey(10));
  Key(25, false);
  EXPECT_EQ(Menu().GetHelpWindow(), nullptr);
  EXPECT_TRUE(GetSynchronisation().IsRunning());
  // Under a question the game stays paused.
  GetSynchronisation().Pause();
  Menu().ShowHelp(true);
  Menu().ShowHelp(true);
  Menu().ShowHelp(false);
  EXPECT_FALSE(GetSynchronisation().IsRunning());
  EXPECT_EQ(Menu().GetHelpWindow(), nullptr);
}

TEST_F(HelpWindowTest, TheHelpNamesThePlayersOwnKeys) {
  CHotkeyTable& hotkeys = *GetHotkeyTable();
  // The help is built from the current table, so these rebindings must show up in its text.
  hotkeys.SetKey(2, 0x54);   // trade on T
  hotkeys.SetKey(13, 0);     // leaving the town on no key
  Menu().ShowHelp(true);
  const std::u16string town = Box("HLP_Content_04").Text();
  EXPECT_EQ(town.rfind(Text("IDCV_HLP_STADT_CONTENT"), 0), 0u);
  EXPECT_NE(town.find(Line(KeyName(0x54), "IDCV_SCUT_TRADE")), std::u16string::npos);
  // An action bound to no key still gets its line, with KeyName(0) as the key.
  EXPECT_NE(town.find(Line(KeyName(0), "IDCV_SCUT_STADT_VERLASSEN")), std::u16string::npos);
  EXPECT_EQ(town.find(Text("IDCV_SCUT_KONVOILISTE")), std::u16string::npos) << "not a town key";
  // The general help is formatted from the default keys of actions 15 and 0, and the sea battle
  // help from action 14's.
  EXPECT_EQ(Box("HLP_Content_07").Text(),
            NPlexa::g_pStringMgr->Format("IDCV_HLP_ALLGEMEIN_CONTENT", {KeyName(g_DefaultHotkeys[15]), KeyName(g_DefaultHotkeys[0])}));
  EXPECT_EQ(Box("HLP_Content_05").Text(),
            NPlexa::g_pStringMgr->Format("IDCV_HLP_SEESCHLACHTEN_CONTENT", {KeyName(g_DefaultHotkeys[14])}));
  EXPECT_FALSE(Box("HLP_Content_08").Text().empty());
  // Closing everything takes it away.
  Menu().CloseEverything();
  EXPECT_EQ(Menu().GetHelpWindow(), nullptr);
}
