// The control interface on its own screen files in the interface bar of a running game: the
// head and tabs it picks for a convoy, a harbour and a sea battle, what the heads show of the
// convoy and the ship, the ship list's panels, selection and escort spot, and the goods, crew
// and attack-mode pages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Ingame/ControlInterface.h"
#include "Frontend2D/Ingame/InterfaceAttackModus.h"
#include "Frontend2D/Ingame/InterfaceCrewFracht.h"
#include "Frontend2D/Ingame/InterfaceSchiffe.h"
#include "Frontend2D/Ingame/InterfaceWaren.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "InterfaceFixture.h"
#include "SeaBattle/SeaBattle.h"
#include "Simulation/Captain.h"
#include "Simulation/CaptainServices.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/WorldTexts.h"
#include "plexa/Button.h"
#include "plexa/Static.h"
#include "plexa/TextBox.h"
#include "support/GameMenuWorld.h"
#include "support/SeaBattleWorld.h"
#include "support/WorldSaves.h"

namespace {
using gamemenu::Events;
using Event = gamemenu::Event;
// Expected in the fourth field of the scripts' event when the head has no convoy, as the first
// test checks; it stands where the tests otherwise put a handle value from H().
constexpr int32_t kNoConvoy = 0x2FFFF;

// Expected texts are looked up by key through the same global string manager, so the tests name
// keys and never hard-code wording.
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }
// Format fills the key's placeholders in the order of args; the tests build tooltips and captions
// this way, for example one percent argument for IDT_IFB_BELADUNG.
std::u16string Format(const char* key, std::vector<std::u16string> args) { return NPlexa::g_pStringMgr->Format(key, args); }

// Runs a built game world with its interface bar shown, records the scripts' events, and offers
// helpers that find, read and click the bar's controls by name.
class ControlInterfaceTest : public InterfaceTest {
 protected:
  // The order matters: events are recorded before the world is built, and the factory is set
  // before the bar is shown so the bar creates a CControlInterface, which CI() later static_casts
  // to. Events are cleared at the end so each test sees only what it causes.
  void SetUp() override {
    InterfaceTest::SetUp();
    gamemenu::RecordEvents();
    w.Build();
    GetCaptainServices().Connect();
    GetGameMenuParts().controlInterface = [] { return std::make_unique<CControlInterface>(); };
    GetWelt().SetTime(1000);
    w.menu->ShowInterfaceBar(true);
    ASSERT_NE(w.menu->GetInterfaceBar()->GetControlInterface(), nullptr);
    Events().clear();
  }
  // Tears the world down while the captain services are still connected, then clears the event
  // hook and pauses the synchronisation before the base fixture cleans up.
  void TearDown() override {
    w.Tear();
    GetCaptainServices().Disconnect();
    SetGameMenuEventHook(nullptr);
    GetSynchronisation().Pause();
    InterfaceTest::TearDown();
  }
  // No check on the cast: it relies on the factory installed in SetUp having made the bar's
  // control interface.
  CControlInterface& CI() { return *static_cast<CControlInterface*>(w.menu->GetInterfaceBar()->GetControlInterface()); }
  CInterfaceSchiffe& Ships() { return *CI().GetShipList(); }
  static NPlexa::CDrawable* Find(const std::string& name) { return CBaseControl::FindDrawable(name); }
  // Returns the placeholder "<missing>" when the control is absent or not a text box, so a failed
  // expectation prints that instead of dereferencing null.
  static std::u16string TextOf(const std::string& name) {
    auto* box = dynamic_cast<NPlexa::CTextBox*>(Find(name));
    return box ? box->Text() : u"<missing>";
  }
  // An absent control counts as not shown, so a head or control that was destroyed reads the same
  // as a hidden one.
  static bool Shown(const std::string& name) {
    const NPlexa::CDrawable* d = Find(name);
    return d && d->IsVisible();
  }
  // Which of the numbered statics are shown.
  static std::vector<int> ShownOf(const char* format, int count) {
    // Probes format with 0..count-1, so ("IKI_Symbol_%02d", 8) checks IKI_Symbol_00 to
    // IKI_Symbol_07 and returns the indices shown, such as {3, 7}.
    std::vector<int> shown;
    for (int i = 0; i < count; ++i)
      if (Shown(FormatText(format, i))) shown.push_back(i);
    return shown;
  }
  // FindTab may return null, which counts as disabled.
  bool TabEnabled(int key) { return CI().FindTab(key) && CI().FindTab(key)->enabled; }
  // The ships tab's button stands for the whole tab row: if it is missing or hidden, the tabs
  // count as hidden.
  bool TabsShown() {
    const CIconButton* button = CI().GetTabButton(CControlInterface::kShipsTab);
    return button && button->IsVisible();
  }
  // Clicks the middle of the button's absolute rectangle; the fatal assertion only leaves this
  // helper, so the caller goes on after a missing button.
  void ClickTab(int key) {
    const CIconButton* button = CI().GetTabButton(key);
    ASSERT_NE(button, nullptr);
    const NPlexa::CRect r = button->AbsRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Clicks 10 pixels right of and below the panel's top-left corner by default, which lands inside
  // the panel and away from its escort spot.
  void ClickPanel(int slot, int dx = 10, int dy = 10) {
    const NPlexa::CDrawable* panel = Ships().GetSlot(slot).panel;
    ASSERT_NE(panel, nullptr);
    Click(panel->AbsPos().x + dx, panel->AbsPos().y + dy);
  }
  // Adds a trader convoy of the player's in the world's town and updates its composition before
  // use, as the tests do again after changing its ships.
  CKonvoi& OwnConvoy(std::initializer_list<uint8_t> types) {
    CKonvoi& convoy = w.world->AddTraderConvoy(w.player, w.town, types);
    convoy.UpdateComposition();
    return convoy;
  }
  // MarkVisible is what lets the head show it; the first test shows that an unseen pirate gives no
  // head at all.
  CKonvoi& SeenPirates() {
    CKonvoi& pirates = w.world->AddSeaConvoy(CONVOY_PIRATE, 4, CMapPos(900, 900), {TYP_BRIGG});
    pirates.MarkVisible();
    return pirates;
  }
  // The handle's value as it appears in the recorded events.
  static int32_t H(const CKonvoi& convoy) { return int32_t(convoy.GetHandle().GetValue()); }

  gamemenu::SGameMenuWorld w;
};
}  // namespace

// --- head and tabs -------------------------------------------------------------------------

TEST_F(ControlInterfaceTest, AForeignConvoyNotSeenShowsNothingYetTellsTheScripts) {
  // Deliberately not marked visible, unlike SeenPirates().
  CKonvoi& pirates = w.world->AddSeaConvoy(CONVOY_PIRATE, 4, CMapPos(900, 900), {TYP_BRIGG});
  CI().SetConvoy(pirates.GetHandle());
  EXPECT_EQ(CI().GetConvoy(), CConvoyHandle());
  EXPECT_EQ(CI().GetHeadKind(), CControlInterface::kNoHead);
  EXPECT_TRUE(Shown("COI_Lueckenfueller"));
  EXPECT_FALSE(TabsShown());
  // A single event is recorded, carrying kNoConvoy where a convoy's handle would stand.
  EXPECT_EQ(Events(), (std::vector<Event>{{14, 0, true, kNoConvoy, -1}}));
}

TEST_F(ControlInterfaceTest, OwnConvoysOpenTheGoodsTabThenTheTabLastOpenedAndForeignOnesOnlyTheShips) {
  CKonvoi& first = OwnConvoy({TYP_BRIGG});
  CI().SetConvoy(first.GetHandle());
  EXPECT_EQ(CI().GetHeadKind(), CControlInterface::kOwnConvoy);
  EXPECT_FALSE(Shown("COI_Lueckenfueller"));
  EXPECT_TRUE(TabsShown());
  // A first own convoy opens on the goods tab.
  EXPECT_EQ(CI().GetActiveTab(), CControlInterface::kGoodsTab);
  ClickTab(CControlInterface::kCrewTab);
  EXPECT_EQ(CI().GetActiveTab(), CControlInterface::kCrewTab);

  // A seen pirate: the enemy head and only the ship list, whose opening the scripts learn.
  CKonvoi& pirates = SeenPirates();
  // Cleared so that only the events of switching to the pirates are compared.
  Events().clear();
  CI().SetConvoy(pirates.GetHandle());
  EXPECT_EQ(CI().GetHeadKind(), CControlInterface::kForeignConvoy);
  EXPECT_EQ(CI().GetActiveTab(), CControlInterface::kShipsTab);
  for (int key : {CControlInterface::kGoodsTab, CControlInterface::kCrewTab, CControlInterface::kAttackTab})
    EXPECT_FALSE(TabEnabled(key)) << key;
  EXPECT_TRUE(TabEnabled(CControlInterface::kShipsTab));
  // Two events for the pirate handle, the first with 1 in its second field and then one with 0.
  EXPECT_EQ(Events(), (std::vector<Event>{{14, 1, true, H(pirates), -1}, {14, 0, true, H(pirates), -1}}));

  // Another own convoy opens the crew tab the player chose before.
  CKonvoi& second = OwnConvoy({TYP_KORVETTE});
  // The crew tab chosen for the first convoy is kept across the foreign convoy, which forced the
  // ships tab.
  CI().SetConvoy(second.GetHandle());
  EXPECT_EQ(CI().GetHeadKind(), CControlInterface::kOwnConvoy);
  EXPECT_EQ(CI().GetActiveTab(), CControlInterface::kCrewTab);
}

TEST_F(ControlInterfaceTest, TheHarbourShowsItsHeadAndLeavingTheTownTakesHeadAndTabsAway) {
  CI().SetHarbourTown(w.town);
  EXPECT_EQ(CI().GetHeadKind(), CControlInterface::kHarbourShip);
  EXPECT_EQ(CI().GetActiveTab(), CControlInterface::kShipsTab);
  // No ship chosen yet: the caption names the harbour's ships.
  EXPECT_EQ(TextOf("ISHH_SchiffsTyp"), Text("IDCV_SCHIFFE_IM_HAFEN"));
  // With no ship chosen the value text shows the nil value.
  EXPECT_EQ(TextOf("ISHH_ValueTxt_03"), Text("IDCV_NIL_VALUE"));
  // An empty town handle leaves the harbour: the harbour head's controls are gone, so Find returns
  // nullptr, and the placeholder shows instead of the tabs.
  CI().SetHarbourTown(CStadtHandle());
  EXPECT_EQ(CI().GetHeadKind(), CControlInterface::kNoHead);
  EXPECT_EQ(Find("ISHH_SchiffsTyp"), nullptr);
  EXPECT_TRUE(Shown("COI_Lueckenfueller"));
  EXPECT_FALSE(TabsShown());
}

// Same screen pointer and same caption drawable after asking for the same head kind and then
// another own convoy, so neither call rebuilt the head.
TEST_F(ControlInterfaceTest, TheSameHeadKindTwiceRebuildsNothing) {
  CKonvoi& convoy = OwnConvoy({TYP_BRIGG});
  CI().SetConvoy(convoy.GetHandle());
  NPlexa::CDrawable* head = CI().GetHeadController()->GetScreen();
  NPlexa::CDrawable* caption = Find("IKI_Caption");
  CI().SetHeadKind(CControlInterface::kOwnConvoy);
  CI().SetConvoy(OwnConvoy({TYP_KORVETTE}).GetHandle());
  EXPECT_EQ(CI().GetHeadController()->GetScreen(), head);
  EXPECT_EQ(Find("IKI_Caption"), caption);
}

// --- the convoy heads ----------------------------------------------------------------------

TEST_F(ControlInterfaceTest, TheLoadBarShowsNoneWithoutCapacityAndBlinksAtItsEndWhenOverloaded) {
  CKonvoi& convoy = OwnConvoy({TYP_BRIGG});
  CI().SetConvoy(convoy.GetHandle());
  auto* load = static_cast<CProgressBarEx*>(Find("IKI_Progress_Goods"));
  ASSERT_NE(load, nullptr);
  // Over capacity (a full hold on ships that now carry less): the last step, and the tooltip
  // tells how far over.
  SShipTypeTable& types = GetBattleConstants().ships;
  const uint8_t fass = types.fass[TYP_BRIGG];
  // Fills the hold to capacity before the capacity is cut.
  convoy.AddGoods(0, convoy.GetFreeCapacity());
  // Halving the brig's capacity leaves the full load above the new capacity once the composition
  // is updated.
  types.fass[TYP_BRIGG] = uint8_t(fass / 2);
  convoy.UpdateComposition();
  const int32_t capacity = convoy.GetCargoCapacity();
  ASSERT_GT(capacity, 0);
  ASSERT_GT(convoy.GetLoad(), capacity);
  CI().Update();
  // Integer percent as the tooltip is expected to show it, over 100 here since the load exceeds
  // capacity.
  const int32_t percent = convoy.GetLoad() * 100 / capacity;
  EXPECT_TRUE(load->IsPulsing());
  EXPECT_EQ(load->TooltipText(), Format("IDT_IFB_BELADUNG", {FormatPercent(percent)}));
  EXPECT_GT(percent, 100);
  // A type that carries nothing: no division, 0 percent.
  types.fass[TYP_BRIGG] = 0;
  convoy.UpdateComposition();
  CI().Update();
  // Restored before the checks; the convoy keeps capacity 0 because UpdateComposition is not
  // called again.
  types.fass[TYP_BRIGG] = fass;
  EXPECT_EQ(convoy.GetCargoCapacity(), 0);
  EXPECT_FALSE(load->IsPulsing());
  EXPECT_EQ(load->TooltipText(), Format("IDT_IFB_BELADUNG", {FormatPercent(0)}));
}

TEST_F(ControlInterfaceTest, TheActivityShowsWhatTheConvoyDoesWithTheDaysItTakes) {
  CKonvoi& convoy = OwnConvoy({TYP_BRIGG});
  CI().SetConvoy(convoy.GetHandle());
  // Lying in the town.
  EXPECT_EQ(ShownOf("IKI_Symbol_%02d", 8), (std::vector<int>{1}));
  EXPECT_FALSE(Shown("IKI_Aktion"));
  // Repairing on an active route: hammer and route together, with the days.
  w.SwitchOnRoute(convoy);
  convoy.StartRepair();
  ASSERT_EQ(convoy.GetState(), SHIPSTATE_TOWNREP);
  CI().Update();
  EXPECT_EQ(ShownOf("IKI_Symbol_%02d", 8), (std::vector<int>{3, 7}));
  EXPECT_TRUE(Shown("IKI_Aktion"));
  // Days are repair ticks rounded to the nearest 256: 383 ticks give (383 + 128) / 256 = 1, 384
  // give 2.
  EXPECT_EQ(TextOf("IKI_Aktion"), FormatNumber(int32_t((convoy.GetRepairTicksLeft() + 128) / 256), true));
  // At sea with the arrival past: arrived, no days.
  convoy.StopRepair();
  // Route off and out of the town, with the arrival tick already past, so the head shows at sea
  // with symbol 1 and no days.
  convoy.GetAutoTradeRoute()->SetActive(false, 0);
  convoy.LeaveTown();
  ASSERT_EQ(convoy.GetTown(), nullptr);
  ASSERT_LT(convoy.GetArrivalTick(), GetWelt().GetGameTime());
  CI().Update();
  EXPECT_EQ(TextOf("IKI_Aktion_Stadt"), Text("IDCV_AUF_SEE"));
  EXPECT_EQ(ShownOf("IKI_Symbol_%02d", 8), (std::vector<int>{1}));
  EXPECT_FALSE(Shown("IKI_Aktion"));
}

TEST_F(ControlInterfaceTest, MoraleAndTheCaptainsRankChooseTheirStatics) {
  CKonvoi& convoy = OwnConvoy({TYP_BRIGG});
  CCaptain* captain = convoy.GetCaptainHandle().Get();
  ASSERT_NE(captain, nullptr);
  CI().SetConvoy(convoy.GetHandle());
  struct SCase {
    int32_t moraleRaw;
    std::vector<int> statics;
  };
  // Each case sets the raw morale and lists which of IKI_Moral_0..4 are shown: raw 0 shows one,
  // 0x48000 all five, 0x10000 the first two.
  for (const SCase& c : {SCase{0, {0}}, SCase{0x48000, {0, 1, 2, 3, 4}}, SCase{0x10000, {0, 1}}}) {
    convoy.GetMorale().Set(CFixed16::FromRaw(c.moraleRaw));
    CI().Update();
    EXPECT_EQ(ShownOf("IKI_Moral_%d", 5), c.statics) << c.moraleRaw;
  }
  // Levels 5,5,5 show rank static 4 with a tooltip naming rank 5; levels 1,1,1 show static 0.
  captain->SetLevels(5, 5, 5);
  CI().Update();
  EXPECT_EQ(ShownOf("IKI_Rang_%02d", 5), (std::vector<int>{4}));
  EXPECT_EQ(Find("IKI_Rang_04")->TooltipText(), Format("IDT_IFB_KAPITAENSRANG", {u"5"}));
  captain->SetLevels(1, 1, 1);
  CI().Update();
  EXPECT_EQ(ShownOf("IKI_Rang_%02d", 5), (std::vector<int>{0}));
}

TEST_F(ControlInterfaceTest, APrivateerIsNamedSoUntilHeTurnsPirate) {
  CKonvoi& buccaneer = w.world->AddSeaConvoy(CONVOY_BUCCANEER, 1, CMapPos(900, 900), {TYP_KORVETTE});
  buccaneer.MarkVisible();
  CI().SetConvoy(buccaneer.GetHandle());
  ASSERT_EQ(CI().GetHeadKind(), CControlInterface::kForeignConvoy);
  // While only a buccaneer the caption wraps the convoy's name in the freebooter text.
  EXPECT_EQ(TextOf("IKG_Caption"), Format("IDCV_IFB_FREIBEUTER", {ConvoyName(buccaneer.GetHandle())}));
  // Once flagged pirate the caption is the bare convoy name.
  buccaneer.SetConvoyFlags(CONVOY_FLAG_PIRATE);
  CI().Update();
  EXPECT_EQ(TextOf("IKG_Caption"), ConvoyName(buccaneer.GetHandle()));
}

// --- the ship list -------------------------------------------------------------------------

TEST_F(ControlInterfaceTest, TenShipsFillBothRowsEscortsFirstThenTypeCannonsAndSailors) {
  // Indices 0..9: brig, pinnace, frigate, corvette, brig, sloop, barque, fluyt, pinnace, corvette.
  CKonvoi& convoy = OwnConvoy({TYP_BRIGG, TYP_PINASSE, TYP_FREGATTE, TYP_KORVETTE, TYP_BRIGG, TYP_SCHALUPPE, TYP_BARKE,
                               TYP_FLEUTE, TYP_PINASSE, TYP_KORVETTE});
  // Clears every escort so that only ships 1 and 8, both pinnaces, are escorts.
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i) convoy.GetShip(i)->SetBattleShip(false);
  // The two smallest ships fight; a second brig carries more sailors than the first.
  convoy.GetShip(1)->SetBattleShip(true);
  convoy.GetShip(8)->SetBattleShip(true);
  // Gives ship 4, the second brig, the sailors from the convoy, which the expected order places
  // before ship 0.
  convoy.GetShip(4)->SetSailorsFromConvoy();
  CI().SetConvoy(convoy.GetHandle());
  ClickTab(CControlInterface::kShipsTab);
  ASSERT_EQ(Ships().GetMode(), CInterfaceSchiffe::kConvoyMode);
  std::vector<int32_t> order;
  for (int i = 0; i < CInterfaceSchiffe::kSlots; ++i) {
    const ShipInfoSlot& slot = Ships().GetSlot(i);
    ASSERT_TRUE(slot.panel && slot.panel->IsVisible()) << i;
    // Records each slot's ship type to compare the whole order below.
    order.push_back(slot.ship.Get()->GetType());
    // Two rows of five from the grid's origin.
    EXPECT_EQ(slot.panel->Pos().y > Ships().GetSlot(0).panel->Pos().y, i >= 5) << i;
  }
  // Escorts first, then the others by type, cannons and sailors as the test's name says; the two
  // brigs come after the barque, ship 4 ahead of ship 0.
  EXPECT_EQ(order, (std::vector<int32_t>{TYP_PINASSE, TYP_PINASSE, TYP_FREGATTE, TYP_KORVETTE, TYP_KORVETTE, TYP_FLEUTE,
                                         TYP_BARKE, TYP_BRIGG, TYP_BRIGG, TYP_SCHALUPPE}));
  // Slot 0 holds an escort, so its escort sign is shown; slot 2, the frigate, is not one.
  EXPECT_TRUE(Find("SchiffInfo_00_SSI_Sign_00")->IsVisible());
  EXPECT_FALSE(Find("SchiffInfo_02_SSI_Sign_00")->IsVisible());
}

// One click on a panel selects its ship everywhere; a second click on the same panel drops the
// selection and returns to the convoy head.
TEST_F(ControlInterfaceTest, ClickingAPanelShowsTheShipAndClickingItAgainLetsItGo) {
  CKonvoi& convoy = OwnConvoy({TYP_BRIGG, TYP_KORVETTE});
  CI().SetConvoy(convoy.GetHandle());
  ClickTab(CControlInterface::kShipsTab);
  const CSchiffHandle ship = Ships().GetSlot(0).ship;
  Events().clear();
  ClickPanel(0);
  EXPECT_EQ(Ships().GetSelected(), 0);
  EXPECT_EQ(CI().GetHeadKind(), CControlInterface::kOwnShip);
  EXPECT_EQ(CI().GetShip(), ship);
  // Slot 0 is a corvette even though ship 0 is the brig, since the list is ordered.
  EXPECT_EQ(TextOf("IKHO_SchiffsTyp"), ShipTypeName(TYP_KORVETTE));
  EXPECT_EQ(w.screen->GetSelectionManager()->GetFirstShip(), ship);
  // Selecting records one event with 16 in its first field and the ship's handle value.
  EXPECT_EQ(Events(), (std::vector<Event>{{16, 0, true, int32_t(ship.GetValue()), -1}}));
  ClickPanel(0);
  EXPECT_EQ(Ships().GetSelected(), -1);
  EXPECT_EQ(CI().GetHeadKind(), CControlInterface::kOwnConvoy);
  EXPECT_EQ(CI().GetShip(), CSchiffHandle());
  EXPECT_TRUE(w.screen->GetSelectionManager()->GetShips().empty());
}

// Seven brigs with no escort; clicking each escort spot in turn stops at five escorts, and the
// spot toggles without changing the selection.
TEST_F(ControlInterfaceTest, TheEscortSpotMakesAtMostFiveEscortShips) {
  CKonvoi& convoy = OwnConvoy({TYP_BRIGG, TYP_BRIGG, TYP_BRIGG, TYP_BRIGG, TYP_BRIGG, TYP_BRIGG, TYP_BRIGG});
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
    if (CSchiff* ship = convoy.GetShip(i)) ship->SetBattleShip(false);
  CI().SetConvoy(convoy.GetHandle());
  ClickTab(CControlInterface::kShipsTab);
  for (int i = 0; i < 7; ++i) {
    const NPlexa::CDrawable* spot = Find(FormatText("SchiffInfo_%02d_SSI_Sign_00", i));
    const NPlexa::CRect r = spot->AbsRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  EXPECT_EQ(convoy.CountBattleShips(), 5);
  // The spot switches; it does not select.
  EXPECT_EQ(Ships().GetSelected(), -1);
}

// Twelve harbour ships of three types show as three panels, frigates, corvettes and brigs, each
// with its count.
TEST_F(ControlInterfaceTest, InTheHarbourManyShipsShowOnePanelPerTypeWithTheirCount) {
  auto lay = [this](uint8_t type, int n) {
    for (int i = 0; i < n; ++i) CreateSchiff(w.town, w.player, type);
  };
  lay(TYP_BRIGG, 5);
  lay(TYP_KORVETTE, 4);
  lay(TYP_FREGATTE, 3);
  CI().SetHarbourTown(w.town);
  std::vector<std::pair<int32_t, std::u16string>> panels;
  for (int i = 0; i < CInterfaceSchiffe::kSlots; ++i)
    if (Ships().GetSlot(i).panel->IsVisible())
      panels.emplace_back(Ships().GetSlot(i).ship.Get()->GetType(), TextOf(FormatText("SchiffInfo_%02d_SSI_Count", i)));
  EXPECT_EQ(panels, (std::vector<std::pair<int32_t, std::u16string>>{
                        {TYP_FREGATTE, u"3"}, {TYP_KORVETTE, u"4"}, {TYP_BRIGG, u"5"}}));
  // A ship of a grouped type selected elsewhere is shown through its group's panel.
  CSchiffHandle brig;
  // Takes the last brig of the town's ships, which has no panel of its own.
  for (CSchiffHandle h : w.town.Get()->GetShips())
    if (h.Get()->GetType() == TYP_BRIGG) brig = h;
  w.screen->GetSelectionManager()->SelectShip(brig);
  // Selected through the manager, the brig's group panel in slot 2 becomes the selection while the
  // head shows that exact brig.
  EXPECT_EQ(Ships().GetSelected(), 2);
  EXPECT_EQ(CI().GetShip(), brig);
}

// Types 0 to 10 plus a second ship of type 3: eleven types, more than the slots, so the list
// groups and type 0 is left without a panel.
TEST_F(ControlInterfaceTest, AShipWithoutPanelSelectedElsewhereTakesTheLastPlacePinned) {
  // Eleven types: the list is grouped and the smallest type finds no place.
  for (uint8_t type = 0; type < 11; ++type) CreateSchiff(w.town, w.player, type);
  CreateSchiff(w.town, w.player, 3);
  CSchiffHandle smallest;
  for (CSchiffHandle h : w.town.Get()->GetShips())
    if (h.Get()->GetType() == 0) smallest = h;
  CI().SetHarbourTown(w.town);
  for (int i = 0; i < CInterfaceSchiffe::kSlots; ++i) ASSERT_NE(Ships().GetSlot(i).ship, smallest);
  w.screen->GetSelectionManager()->SelectShip(smallest);
  // The ship is put into the last slot, 9, and pinned, and a further Update keeps it there.
  EXPECT_EQ(Ships().GetSelected(), 9);
  EXPECT_EQ(Ships().GetSlot(9).ship, smallest);
  EXPECT_EQ(Ships().GetSlot(9).pinned, 1);
  Ships().Update();
  EXPECT_EQ(Ships().GetSlot(9).ship, smallest);
  EXPECT_EQ(Ships().GetSelected(), 9);
}

TEST_F(ControlInterfaceTest, TheHintShowsUnderFewShipsInTheHarbour) {
  // For each count a new town: 0 and 5 ships show the hint and background, 6 ships do not.
  for (int ships : {0, 5, 6}) {
    CStadt& town = w.world->AddTownAt(1, CMapPos(600, 600));
    for (int i = 0; i < ships; ++i) CreateSchiff(town.GetHandle(), w.player, TYP_BRIGG);
    CI().SetHarbourTown(town.GetHandle());
    EXPECT_EQ(Shown("INS_HinweisTxt"), ships < 6) << ships;
    EXPECT_EQ(Shown("INS_HinweisBg"), ships < 6) << ships;
  }
}

TEST_F(ControlInterfaceTest, AHullThatRoundsToNothingStillShowsOnePercent) {
  CKonvoi& convoy = OwnConvoy({TYP_FREGATTE});
  CSchiff& ship = *convoy.GetShip(0);
  // A hull of a 150th of the maximum is about 0.67 percent, which integer rounding would make 0;
  // the tooltip still shows 1 percent.
  ship.SetHull(ship.GetMaxHull() / 150);
  CI().SetConvoy(convoy.GetHandle());
  ClickTab(CControlInterface::kShipsTab);
  const std::u16string tooltip = Find("SchiffInfo_00_SSI_SchiffSymbol")->TooltipText();
  EXPECT_EQ(tooltip, Format("IDT_IFB_SCHIFFINFO", {ShipTypeName(TYP_FREGATTE), FormatPercent(1),
                                                   FormatNumber(ship.GetCannons(), true), FormatNumber(ship.GetSailors(), true)}));
}

TEST_F(ControlInterfaceTest, BattleFlagsAreTheNationsAndNoneForANationBeyondTheTable) {
  struct SCase {
    uint8_t nation;
    std::string flag;
  };
  // Nation 2 gives its flag image path; nations 11 and 255 give an empty name.
  for (const SCase& c : {SCase{2, "images\\interface\\nation02.yor"}, SCase{11, ""}, SCase{255, ""}}) {
    CKonvoi& other = w.world->AddSeaConvoy(CONVOY_MISSION, c.nation, CMapPos(900, 900), {TYP_BRIGG});
    // Passed to AddBattle with side 1 set to the other convoy, so the portrait is looked up for
    // that convoy's nation.
    auto* element = new CTestSeaBattle;
    AddBattle(element);
    element->convoys[1] = other.GetHandle();
    EXPECT_EQ(CInterfaceSchiffe::BattlePortraitName(element->GetHandle(), 1), c.flag) << int(c.nation);
  }
}

// --- the sea battle ------------------------------------------------------------------------

class ControlInterfaceBattleTest : public ControlInterfaceTest {
 protected:
  // Six fighting ships of the player's in two convoys before three pirates.
  void SetUp() override {
    // Five and one player ships on one side against three pirates, all marked as battle ships; the
    // ships are added in the order own, more, pirates, so the player's sixth ship gets battle slot
    // 5.
    ControlInterfaceTest::SetUp();
    CKonvoi& own = BattleFleet(*w.world, w.player, w.town, 5);
    CKonvoi& more = BattleFleet(*w.world, w.player, w.town, 1);
    CKonvoi& pirates = BattleFleet(*w.world, CHaendlerHandle(), CStadtHandle(), 3);
    for (CKonvoi* convoy : {&own, &more, &pirates})
      for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
        if (CSchiff* ship = convoy->GetShip(i)) ship->SetBattleShip(true);
    element = &NewSeaBattle(own, pirates, 10);
    more.EnterBattle(element->GetHandle());
    AddConvoyShips(element->battle, own);
    AddConvoyShips(element->battle, more);
    AddConvoyShips(element->battle, pirates);
  }
  CSeaBattle& Battle() { return element->battle; }
  CTestSeaBattle* element = nullptr;
};

// The player's side fills slots 0 to 4 with battle slots 0 to 4; the sixth ship (battle slot 5) is
// skipped and the pirates' battle slots 6 to 8 fill slots 5 to 7, leaving slot 8 hidden.
TEST_F(ControlInterfaceBattleTest, AFullSideSkipsItsFurtherShipsAndTheOtherSideIsStillShown) {
  CI().SetSeaBattle(element->GetHandle(), false);
  EXPECT_EQ(CI().GetHeadKind(), CControlInterface::kBattleShip);
  EXPECT_EQ(CI().GetActiveTab(), CControlInterface::kShipsTab);
  ASSERT_EQ(Ships().GetMode(), CInterfaceSchiffe::kBattleMode);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Ships().GetSlot(i).battleSlot, i) << i;
  for (int i = 5; i < 8; ++i) EXPECT_EQ(Ships().GetSlot(i).battleSlot, i + 1) << i;
  EXPECT_FALSE(Ships().GetSlot(8).panel->IsVisible());
}

TEST_F(ControlInterfaceBattleTest, TheBattleChoicesLoadShotAndBoardingCountsOnlyWhenAllowed) {
  // With the second argument true the choices are three and boarding is disabled.
  CI().SetSeaBattle(element->GetHandle(), true);
  ClickPanel(0);
  ASSERT_EQ(CI().GetBattleShip(), Battle().GetShip(0));
  EXPECT_EQ(CI().GetBattleChoices().GetCount(), 3);
  EXPECT_FALSE(Find("ISHS_Enter")->IsEnabled());
  const uint8_t before = Battle().GetShip(0)->GetAmmunition();
  // Choices 3 and 259 lie outside the three and leave the ammunition as it was; choice 0 is grape
  // shot, and the draw test shows choice 2 as round shot.
  for (int32_t choice : {3, 259}) CI().SelectBattleChoice(choice);
  EXPECT_EQ(Battle().GetShip(0)->GetAmmunition(), before);
  // Grape shot, with what the convoy carries of the three kinds.
  CI().SelectBattleChoice(0);
  EXPECT_EQ(Battle().GetShip(0)->GetAmmunition(), NAmmunition::kGrapeShot);
  CI().Update();
  const CKonvoi* convoy = Battle().GetShip(0)->GetConvoy();
  // The value texts show what the convoy carries: grape shot in 04 and round shot in 06.
  EXPECT_EQ(TextOf("ISHS_ValueTxt_04"), FormatNumber(convoy->GetArmsAmount(NGoods::STREUKUGELN), true));
  EXPECT_EQ(TextOf("ISHS_ValueTxt_06"), FormatNumber(convoy->GetArmsAmount(NGoods::MASSIVKUGELN), true));
  EXPECT_EQ(CI().GetBattleChoices().GetSelected(), 0);
  // A sea battle lets the player board: four choices.
  CI().SetHarbourTown(CStadtHandle());
  CI().SetSeaBattle(element->GetHandle(), false);
  ClickPanel(0);
  EXPECT_EQ(CI().GetBattleChoices().GetCount(), 4);
  EXPECT_TRUE(Find("ISHS_Enter")->IsEnabled());
}

// --- the pages -----------------------------------------------------------------------------

TEST_F(ControlInterfaceTest, TheCrewPageShowsShotInTensAndMoraleAsAPercentage) {
  CKonvoi& convoy = OwnConvoy({TYP_FREGATTE});
  // Emptying all three kinds first makes the counts below exact.
  for (uint8_t kind : {NGoods::MASSIVKUGELN, NGoods::KETTENKUGELN, NGoods::STREUKUGELN})
    convoy.RemoveArms(kind, convoy.GetArmsAmount(kind));
  convoy.AddArms(NGoods::MASSIVKUGELN, 25);
  convoy.AddArms(NGoods::KETTENKUGELN, 10);
  convoy.AddArms(NGoods::STREUKUGELN, 9);
  convoy.GetMorale().Set(CFixed16::FromRaw(0x28000));
  CI().SetConvoy(convoy.GetHandle());
  ClickTab(CControlInterface::kCrewTab);
  // Shot is shown in tens, rounded down: 25 round shot give 2, 10 chain shot 1 and 9 grape shot 0.
  EXPECT_EQ(TextOf("ICF_WeaponTxt_02"), u"2");
  EXPECT_EQ(TextOf("ICF_WeaponTxt_03"), u"1");
  EXPECT_EQ(TextOf("ICF_WeaponTxt_04"), u"0");
  // Raw morale 0x28000 shows as 50 percent; raw 0 shows 0 percent.
  EXPECT_EQ(TextOf("ICF_Txt_01"), FormatPercent(50));
  convoy.GetMorale().Set(CFixed16::FromRaw(0));
  CI().Update();
  EXPECT_EQ(TextOf("ICF_Txt_01"), FormatPercent(0));
}

TEST_F(ControlInterfaceTest, TheGoodsPageGreysOutWhatTheConvoyDoesNotCarry) {
  CKonvoi& convoy = OwnConvoy({TYP_FREGATTE});
  convoy.AddGoods(3, 12);
  CI().SetConvoy(convoy.GetHandle());
  ASSERT_EQ(CI().GetActiveTab(), CControlInterface::kGoodsTab);
  // A carried good shows its normal icon and amount; one not carried shows the _dis icon, an empty
  // amount and the good's name as tooltip.
  EXPECT_TRUE(Shown("INW_Good_03"));
  EXPECT_FALSE(Shown("INW_Good_03_dis"));
  EXPECT_EQ(TextOf("INW_GoodTxt_03"), u"12");
  EXPECT_FALSE(Shown("INW_Good_04"));
  EXPECT_TRUE(Shown("INW_Good_04_dis"));
  EXPECT_EQ(TextOf("INW_GoodTxt_04"), u"");
  EXPECT_EQ(Find("INW_Good_04")->TooltipText(), GoodsName(4));
  // A control the screen lost is left out.
  Find("INW_GoodTxt_05")->Destroy();
  Find("INW_Good_05")->Destroy();
  convoy.AddGoods(5, 3);
  CI().Update();
  EXPECT_FALSE(Shown("INW_Good_05_dis"));
}

TEST_F(ControlInterfaceTest, TheHarbourGuardNeedsATownAndAnEscortWhileTheTownAttackIsAlwaysThere) {
  CKonvoi& convoy = OwnConvoy({TYP_FREGATTE, TYP_BRIGG});
  for (uint32_t i = 0; i < 2; ++i) convoy.GetShip(i)->SetBattleShip(false);
  CI().SetConvoy(convoy.GetHandle());
  ClickTab(CControlInterface::kAttackTab);
  CInterfaceAttackModus& page = *CI().GetAttackPage();
  // Without an escort the harbour guard is disabled, while the town attack is enabled.
  EXPECT_FALSE(page.GetHarbourButton()->IsEnabled());
  EXPECT_TRUE(page.GetAttackTownsButton()->IsEnabled());
  convoy.GetShip(0)->SetBattleShip(true);
  CI().Update();
  EXPECT_TRUE(page.GetHarbourButton()->IsEnabled());
  // The player's convoy takes the town attack from a click.
  const NPlexa::CRect r = page.GetAttackTownsButton()->AbsRect();
  // A click on the town attack sets kAttackTown in the player convoy's target mask.
  Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_NE(convoy.GetTargetMask() & CKonvoiMapBase::kAttackTown, 0);
  // Out of the town the harbour guard is disabled again, even with an escort.
  convoy.LeaveTown();
  CI().Update();
  EXPECT_FALSE(page.GetHarbourButton()->IsEnabled());
  EXPECT_TRUE(page.GetAttackTownsButton()->IsEnabled());
  // Another owner's convoy is never changed.
  CKonvoi& pirates = SeenPirates();
  const uint16_t mask = pirates.GetTargetMask();
  page.SetConvoy(pirates.GetHandle());
  // Toggling to the opposite of the pirates' state leaves their mask unchanged.
  page.OnAttackTownsToggled(!(mask & CKonvoiMapBase::kAttackTown));
  EXPECT_EQ(pirates.GetTargetMask(), mask);
}

TEST_F(ControlInterfaceTest, TheEscortAndTownAttackSwitchesSurviveASaveByteForByte) {
  CKonvoi& convoy = OwnConvoy({TYP_FREGATTE, TYP_BRIGG});
  for (uint32_t i = 0; i < 2; ++i) convoy.GetShip(i)->SetBattleShip(false);
  CI().SetConvoy(convoy.GetHandle());
  ClickTab(CControlInterface::kShipsTab);
  // Slot 1's escort spot turns its ship into an escort, and the town attack is switched on by a
  // click, both through the interface.
  const NPlexa::CRect spot = Find("SchiffInfo_01_SSI_Sign_00")->AbsRect();
  Click((spot.left + spot.right) / 2, (spot.top + spot.bottom) / 2);
  const CSchiffHandle escort = Ships().GetSlot(1).ship;
  ClickTab(CControlInterface::kAttackTab);
  const NPlexa::CRect attack = CI().GetAttackPage()->GetAttackTownsButton()->AbsRect();
  Click((attack.left + attack.right) / 2, (attack.top + attack.bottom) / 2);
  ASSERT_TRUE(escort.Get()->IsBattleShip());
  ASSERT_NE(convoy.GetTargetMask() & CKonvoiMapBase::kAttackTown, 0);
  const CConvoyHandle handle = convoy.GetHandle();
  const std::vector<uint8_t> image = SaveWorldImage();
  // Both taken back before the load: the saved image must bring them.
  escort.Get()->SetBattleShip(false);
  convoy.SetTargetMask(uint16_t(convoy.GetTargetMask() & ~CKonvoiMapBase::kAttackTown));
  ExpectReloadSavesTheSame(image);
  // The convoy handle must still resolve after the reload, and the attack page must show the town
  // attack as checked.
  ASSERT_NE(handle.Get(), nullptr);
  EXPECT_TRUE(escort.Get()->IsBattleShip());
  EXPECT_NE(handle.Get()->GetTargetMask() & CKonvoiMapBase::kAttackTown, 0);
  CI().Update();
  EXPECT_TRUE(CI().GetAttackPage()->GetAttackTownsButton()->IsChecked());
}
