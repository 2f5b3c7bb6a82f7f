// The shipyard opened by the game menu in a governor's seat, on its own screen files: its lists
// (one ship of each type for sale, the player's ships and convoys lying there), where each list
// opens, the picture, the action button's rules of money, standing and the player's own town,
// the repair tab's ring of convoys and ships, and the actions: buying, selling, renaming and
// repairing, with the sounds, the texts and the mission event they give.

#include <gtest/gtest.h>

#include <vector>

#include "Base/SfxPlayer.h"
#include "Simulation/WorldTexts.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Drawables/WerftSchiff.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Screens/Shipyard/Werft.h"
#include "InterfaceFixture.h"
#include "Simulation/CaptainServices.h"
#include "Simulation/Names.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/TownFlags.h"
#include "plexa/Button.h"
#include "plexa/EditBox.h"
#include "plexa/StringManager.h"
#include "plexa/Text.h"
#include "plexa/TextBoxEx.h"
#include "win/Keys.h"
#include "support/GameMenuWorld.h"

namespace {
using gamemenu::Event;

class ShipyardTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    gamemenu::RecordEvents();
    w.Build();
    GetWelt().SetTime(100);
    town = w.town;
    Town().SetStateFlags(NTownFlags::kGovernorSeat);
    GetGameMenuParts().shipyardPage = [](CGameMenu&) { return std::make_unique<CWerft>(); };
    w.menu->ShowInterfaceBar(true);
    w.screen->SetCurrentTown(town);
    w.screen->SetViewMode(CGameScreen::VIEW_TOWN);
    SetSfxPlayer([this](int sound) { sounds.push_back(sound); });
  }
  void TearDown() override {
    SetSfxPlayer({});
    w.Tear();
    SetGameMenuEventHook(nullptr);
    InterfaceTest::TearDown();
  }
  CStadt& Town() { return *town.Get(); }
  CHaendler& Player() { return *w.player.Get(); }
  CTabScreen& Tabs() { return *w.menu->GetInterfaceBar()->GetTabWindow(); }
  CWerft& Page() { return *dynamic_cast<CWerft*>(w.menu->Slot(MENU_WND_SHIPYARD).pages.front().get()); }
  // The shipyard opened on a tab, as the player's click on it chooses it.
  CWerft& Open(int32_t tab) {
    w.menu->OpenShipyard();
    EXPECT_TRUE(w.menu->IsOpen(MENU_WND_SHIPYARD));
    if (Tabs().GetActiveTab() != tab) ClickOn(*Tabs().GetTabButton(tab));
    EXPECT_EQ(Tabs().GetActiveTab(), tab);
    return Page();
  }
  void ClickOn(const NPlexa::CDrawable& control) {
    const NPlexa::CRect r = control.AbsRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  CSchiffHandle ForSale(uint8_t type, bool damaged = false) {
    const CSchiffHandle ship = CreateSchiff(CStadtHandle(), CHaendlerHandle(), type);
    ship.Get()->PutUpForSale(town);
    if (damaged) ship.Get()->SetHull(ship.Get()->GetMaxHull() / 2);
    return ship;
  }
  // A single ship of the player lying in the town, hit by the damage in percent.
  CSchiffHandle Lying(uint8_t type, int32_t damage = 0) {
    const CSchiffHandle ship = CreateSchiff(town, w.player, type);
    CSchiff& s = *ship.Get();
    s.SetHull(int32_t(int64_t{s.GetMaxHull()} * (100 - damage) / 100));
    return ship;
  }
  CKonvoi& Docked(uint8_t type, int32_t damage = 0) {
    CKonvoi& convoy = w.world->AddTraderConvoy(w.player, town, {type});
    CSchiff& s = *convoy.GetShip(0);
    s.SetHull(int32_t(int64_t{s.GetMaxHull()} * (100 - damage) / 100));
    convoy.UpdateComposition();
    return convoy;
  }
  void SetMoney(int32_t money) { Player().GetAccount().Book(money - Player().GetMoney(), CAccount::kOther); }
  bool ActionEnabled() { return Page().ActionButton()->IsEnabled(); }
  void Type(const std::u16string& text) {
    ClickOn(*Page().RenameBox());
    for (char16_t c : text) client->MsgChar(c);
  }

  gamemenu::SGameMenuWorld w;
  CStadtHandle town;
  std::vector<int> sounds;
};

uint8_t TypeOf(CSchiffHandle ship) { return ship.Get()->GetType(); }
}  // namespace

TEST_F(ShipyardTest, TheBuyListOffersOneShipOfEachTypeInFullRepairAndOpensOnTheLargest) {
  const CSchiffHandle brig = ForSale(2);
  ForSale(2);
  ForSale(5, true);
  const CSchiffHandle fluyt = ForSale(5);
  const CSchiffHandle carrack = ForSale(12);
  const CSchiffHandle gunship = ForSale(17);
  CWerft& page = Open(0x5150);
  EXPECT_EQ(page.GetMode(), CWerft::kBuy);
  EXPECT_EQ(page.Ships(), (std::vector<CSchiffHandle>{brig, fluyt, carrack, gunship}));
  // The largest type first, with its masts: none for the gun ship, four for the carrack.
  EXPECT_EQ(page.GetSelected(), 3);
  EXPECT_EQ(page.Picture()->GetShipType(), 17);
  EXPECT_TRUE(page.MastSymbol(0)->IsVisible());
  ClickOn(*page.PreviousButton());
  EXPECT_EQ(page.GetSelected(), 2);
  EXPECT_EQ(page.NameText()->Text(), ShipTypeName(12));
  EXPECT_TRUE(page.MastSymbol(3)->IsVisible());
  EXPECT_FALSE(page.MastSymbol(0)->IsVisible());
  EXPECT_EQ(page.BuyText(9)->Text(), GroupDigits(Town().GetShipPrice(carrack, w.player)));
  // Walking past either end wraps.
  ClickOn(*page.NextButton());
  ClickOn(*page.NextButton());
  EXPECT_EQ(page.GetSelected(), 0);
  EXPECT_EQ(TypeOf(page.Ships()[0]), 2);
}

TEST_F(ShipyardTest, ThePictureShowsTheTownsFlagAndInThePlayersOwnTownHisOwn) {
  ForSale(8);
  ForSale(3);
  // The first selection shows at once: a ship of the town under the town's flag.
  CWerft& page = Open(0x5150);
  EXPECT_EQ(page.Picture()->GetShipType(), 8);
  EXPECT_EQ(page.Picture()->GetNation(), Town().GetNation());
  // The next one follows once the picture has faded out.
  ClickOn(*page.PreviousButton());
  EXPECT_EQ(page.Picture()->GetShipType(), 8);
  for (int i = 0; i < 20; ++i) {
    now += 40;
    Frame(page.Picture());
  }
  EXPECT_EQ(page.Picture()->GetShipType(), 3);
  w.menu->CloseShipyard();
  // In his own town the picture flies the player's flag.
  Town().SetStateBits(NTownState::kFounded);
  EXPECT_EQ(Open(0x5150).Picture()->GetNation(), CWerft::kPlayerFlag);
}

TEST_F(ShipyardTest, TheActionFollowsMoneyStandingAndBarringButNotInThePlayersOwnTown) {
  const CSchiffHandle ship = ForSale(5);
  const int32_t price = Town().GetShipPrice(ship, w.player);
  struct SCase {
    const char* what;
    int32_t money;
    int32_t reputation;
    bool barred, own, enabled;
  };
  const SCase cases[] = {
      {"cash equal to the price", price, 50, false, false, false},
      {"a gold piece more", price + 1, 50, false, false, true},
      {"no standing with the nation", price + 1, 10, false, false, false},
      {"a land battle at the town", price + 1, 50, true, false, false},
      {"his own town without money, standing or peace", 0, 10, true, true, true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetMoney(c.money);
    Player().SetReputation(Town().GetNation(), c.reputation);
    if (c.barred) Town().SetStateBits(NTownState::kLandBattle);
    if (c.own) Town().SetStateBits(NTownState::kFounded);
    Open(0x5150);
    EXPECT_EQ(ActionEnabled(), c.enabled);
    w.menu->CloseShipyard();
    Town().ClearStateBits(NTownState::kLandBattle);
  }
}

TEST_F(ShipyardTest, ARepairPriceEqualToTheCashMayBePaid) {
  const CSchiffHandle ship = Lying(8, 40);
  const SRepairQuote quote = Town().QuoteShipRepair(ship);
  ASSERT_GT(quote.price, 0);
  for (int32_t extra : {0, -1}) {
    SetMoney(quote.price + extra);
    CWerft& page = Open(0x5450);
    EXPECT_EQ(page.GetRepairTarget(), CWerft::kShips);
    EXPECT_EQ(page.RepairText(7)->Text(), GroupDigits(quote.price));
    EXPECT_EQ(ActionEnabled(), extra == 0) << extra;
    w.menu->CloseShipyard();
  }
}

TEST_F(ShipyardTest, RepairingShipsAndConvoysOnARouteAreLeftOutOfTheirLists) {
  const CSchiffHandle kept = Lying(2);
  Lying(5).Get()->SetState(SHIPSTATE_TOWNREP);
  CKonvoi& free = Docked(2);
  // A route needs a captain.
  GetCaptainServices().Connect();
  CKonvoi& routed = Docked(3);
  w.SwitchOnRoute(routed);
  ASSERT_TRUE(routed.HasActiveAutoTradeRoute());
  EXPECT_EQ(Open(0x5250).Ships(), (std::vector<CSchiffHandle>{kept}));
  ClickOn(*Tabs().GetTabButton(0x5350));
  EXPECT_EQ(Page().Convoys(), (std::vector<CConvoyHandle>{free.GetHandle()}));
  w.menu->CloseShipyard();
  GetCaptainServices().Disconnect();
}

TEST_F(ShipyardTest, TheRepairTabWalksItsConvoysAndShipsAsOneRing) {
  // Nothing to repair: the message, no arrows, no action.
  CWerft& empty = Open(0x5450);
  EXPECT_TRUE(empty.Message()->IsVisible());
  EXPECT_EQ(empty.Message()->Text(), NPlexa::g_pStringMgr->GetText("IDCV_WFT_MSG_NO_REPAIR"));
  EXPECT_FALSE(empty.PreviousButton()->IsEnabled());
  EXPECT_FALSE(empty.NextButton()->IsEnabled());
  EXPECT_FALSE(empty.ActionButton()->IsVisible());
  w.menu->CloseShipyard();
  // One damaged convoy and one damaged ship: the arrows alternate between them.
  CKonvoi& convoy = Docked(5, 30);
  const CSchiffHandle ship = Lying(8, 30);
  CWerft& page = Open(0x5450);
  EXPECT_TRUE(page.NextButton()->IsEnabled());
  EXPECT_EQ(page.GetRepairTarget(), CWerft::kConvoys);
  EXPECT_EQ(page.NameText()->Text(), ConvoyName(convoy.GetHandle()));
  for (int32_t target : {CWerft::kShips, CWerft::kConvoys, CWerft::kShips}) {
    ClickOn(*page.NextButton());
    EXPECT_EQ(page.GetRepairTarget(), target);
    EXPECT_EQ(page.GetSelected(), 0);
    // The entry shows at once, so the button acts on what the player sees.
    EXPECT_EQ(page.NameText()->Text(), target == CWerft::kShips ? ShipTypeName(8) : ConvoyName(convoy.GetHandle()));
  }
  EXPECT_EQ(page.RepairText(0)->Text(), NPlexa::g_pStringMgr->GetText("IDCV_NIL_VALUE"));
  EXPECT_EQ(page.Ships(), (std::vector<CSchiffHandle>{ship}));
  // The tab chooses the selected ship when no convoy is selected; back to the convoys it
  // takes the last one.
  w.menu->CloseShipyard();
  w.screen->GetSelectionManager()->SelectShip(ship);
  EXPECT_EQ(Open(0x5450).GetRepairTarget(), CWerft::kShips);
  Page().SetRepairTarget(CWerft::kConvoys);
  EXPECT_EQ(Page().GetSelected(), 0);
  EXPECT_EQ(Page().GetRepairTarget(), CWerft::kConvoys);
}

TEST_F(ShipyardTest, APurchaseNeedsMoreThanThePriceAndTellsTheScripts) {
  ForSale(2);  // a second ship keeps the arrows in play
  const CSchiffHandle ship = ForSale(5);
  const int32_t price = Town().GetShipPrice(ship, w.player);
  SetMoney(price);
  Town().SetStateBits(NTownState::kFounded);  // the button is enabled in his own town whatever his money
  CWerft& page = Open(0x5150);
  gamemenu::Events().clear();
  ClickOn(*page.ActionButton());
  EXPECT_EQ(sounds, (std::vector<int>{CWerft::kRefusedSound}));
  EXPECT_TRUE(Town().IsForSale(ship));
  EXPECT_EQ(Player().GetMoney(), price);
  EXPECT_FALSE(page.IsTextInfoShown());
  EXPECT_TRUE(gamemenu::Events().empty());
  // With a gold piece more the ship is his, acknowledged and reported with the town.
  SetMoney(price + 1);
  ClickOn(*page.ActionButton());
  EXPECT_EQ(ship.Get()->GetOwner(), w.player);
  EXPECT_EQ(Player().GetMoney(), 1);
  EXPECT_TRUE(page.IsTextInfoShown());
  EXPECT_FALSE(page.ActionButton()->IsEnabled());
  auto* text = dynamic_cast<NPlexa::CTextBoxEx*>(CBaseControl::FindDrawable("WTI_Text"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text(), NPlexa::g_pStringMgr->GetText("IDCV_WTI_SCHIFF_KAUFEN"));
  EXPECT_EQ(gamemenu::Events(), (std::vector<Event>{{CWerft::kMenuShipBought, 0, true, int32_t(ship.GetValue()),
                                                     int32_t(town.GetValue())}}));
  // An arrow ends the acknowledgement.
  ClickOn(*page.NextButton());
  EXPECT_FALSE(page.IsTextInfoShown());
}

TEST_F(ShipyardTest, SellingRenamingAndRepairingTellTheScriptsNothing) {
  const CSchiffHandle ship = Lying(5);
  CKonvoi& convoy = Docked(2, 20);
  CWerft& page = Open(0x5250);
  gamemenu::Events().clear();
  const int32_t value = Town().GetShipValue(ship, w.player);
  const int32_t money = Player().GetMoney();
  ClickOn(*page.ActionButton());
  EXPECT_TRUE(Town().IsForSale(ship));
  EXPECT_EQ(Player().GetMoney(), money + value);
  ClickOn(*Tabs().GetTabButton(0x5350));
  Type(u"Gull");
  ClickOn(*page.ActionButton());
  EXPECT_EQ(ConvoyName(convoy.GetHandle()), u"Gull");
  // Repairing in his own town costs nothing.
  Town().SetStateBits(NTownState::kFounded);
  ClickOn(*Tabs().GetTabButton(0x5450));
  const int32_t before = Player().GetMoney();
  ClickOn(*page.ActionButton());
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_TOWNREP);
  EXPECT_EQ(Player().GetMoney(), before);
  EXPECT_TRUE(page.IsTextInfoShown());
  EXPECT_TRUE(gamemenu::Events().empty());
}

TEST_F(ShipyardTest, TheYardPaysFourTenthsForAShipOfItsOwnTypeWhenItHasNoneIntactToOffer) {
  // Brigs (a type of every nation's yard) and a carrack (of none) of the player lying in the
  // town, each a third damaged. The first town, standing level 2: a brig (hull figure 40) is worth
  // 27,000 × (53 of its 80 hull points / (6 × 40) + 2 / 5) = 16,762 (the 0.6 point beyond 53
  // counts for nothing), a carrack 140,000 × (134 / (6 × 100) + 2 / 5) = 87,267.
  struct SCase {
    const char* what;
    uint8_t type;
    bool damagedOnSale, intactOnSale;  // brigs the yard offers besides those it bought
    int32_t paid;
  };
  const SCase cases[] = {
      {"nothing of its type on sale", TYP_BRIGG, false, false, 6704},              // four tenths
      {"only damaged ones of its type on sale", TYP_BRIGG, true, false, 6704},
      {"an intact one of its type on sale", TYP_BRIGG, false, true, 4190},         // a quarter
      {"a type the yard does not build", TYP_KARACKE, false, false, 21816},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.damagedOnSale) ForSale(TYP_BRIGG, true);
    if (c.intactOnSale) ForSale(TYP_BRIGG);
    const CSchiffHandle ship = Lying(c.type, 33);
    const int32_t money = Player().GetMoney();
    CWerft& page = Open(0x5250);
    ASSERT_EQ(page.Ships(), std::vector<CSchiffHandle>{ship});
    ClickOn(*page.ActionButton());
    EXPECT_TRUE(Town().IsForSale(ship));
    EXPECT_EQ(Player().GetMoney() - money, c.paid);
    w.menu->CloseShipyard();
  }
}

TEST_F(ShipyardTest, AConvoyThatLeftItsBerthBeforeTheClickIsNeitherRepairedNorCharged) {
  CKonvoi& convoy = Docked(2, 30);
  CWerft& page = Open(0x5450);
  ASSERT_EQ(page.Convoys(), (std::vector<CConvoyHandle>{convoy.GetHandle()}));
  ASSERT_TRUE(ActionEnabled());
  convoy.SetState(SHIPSTATE_LANDUNG);
  const int32_t money = Player().GetMoney();
  page.OnAction();
  EXPECT_EQ(Player().GetMoney(), money);
  EXPECT_FALSE(page.IsTextInfoShown());
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_LANDUNG);
}

TEST_F(ShipyardTest, AShipBoughtByAnotherBeforeTheClickIsNeitherAcknowledgedNorReported) {
  const CSchiffHandle ship = ForSale(5);
  SetMoney(Town().GetShipPrice(ship, w.player) + 1000);
  CWerft& page = Open(0x5150);
  ASSERT_EQ(page.Ships(), (std::vector<CSchiffHandle>{ship}));
  CHaendler& rival = w.world->AddTrader();
  rival.BuyShipFromTown(town, ship, 0);
  ASSERT_EQ(ship.Get()->GetOwner(), rival.GetHandle());
  gamemenu::Events().clear();
  const int32_t money = Player().GetMoney();
  ClickOn(*page.ActionButton());
  EXPECT_EQ(Player().GetMoney(), money);
  EXPECT_FALSE(page.IsTextInfoShown());
  EXPECT_TRUE(gamemenu::Events().empty());
}

TEST_F(ShipyardTest, ATypedNameIsTrimmedCleanedAndCheckedAgainstTheOtherConvoys) {
  CKonvoi& first = Docked(2);
  CKonvoi& second = Docked(3);
  first.SetNameIndex(int16_t(GetNames().AddCustomName(CNames::kCustomName, u"Albatross")));
  second.SetNameIndex(int16_t(GetNames().AddCustomName(CNames::kCustomName, u"Petrel")));
  CWerft& page = Open(0x5350);
  page.SelectConvoyByHandle(second.GetHandle());
  ASSERT_EQ(page.Convoys()[size_t(page.GetSelected())], second.GetHandle());
  // Another convoy's name in other letters disables the action; the convoy's own does not.
  struct SDuplicate {
    std::u16string typed;
    bool enabled;
  };
  for (const SDuplicate& d : {SDuplicate{u"ALBATROSS", false}, SDuplicate{u" albaTross ", false},
                              SDuplicate{u"PETREL", true}, SDuplicate{u"Tern", true}}) {
    page.RenameBox()->SetText(u"");
    Type(d.typed);
    EXPECT_EQ(ActionEnabled(), d.enabled) << NPlexa::Utf16ToUtf8(d.typed);
  }
  // What is stored: blanks at the ends go, inner ones stay, markup characters are dropped,
  // blanks alone rename nothing.
  struct SRename {
    std::u16string typed, stored;
  };
  for (const SRename& r : {SRename{u"  Sea  Hawk ", u"Sea  Hawk"}, SRename{u"<b>Gull</b>", u"bGull/b"},
                           SRename{u"    ", u"bGull/b"}}) {
    page.RenameBox()->SetText(u"");
    Type(r.typed);
    client->MsgChar(u'\r');
    EXPECT_EQ(ConvoyName(second.GetHandle()), r.stored) << NPlexa::Utf16ToUtf8(r.typed);
  }
}

TEST_F(ShipyardTest, TheRenameBoxHoldsTheGamesKeysWhileItHasTheFocus) {
  Docked(2);
  CWerft& page = Open(0x5350);
  ClickOn(*page.RenameBox());
  EXPECT_TRUE(w.screen->IsInputLocked());
  EXPECT_FALSE(GetHotkeyTable()->IsEnabled());
  // Escape gives the focus back.
  client->MsgKeyDown(win::VK_ESCAPE, false);
  EXPECT_FALSE(w.screen->IsInputLocked());
  EXPECT_TRUE(GetHotkeyTable()->IsEnabled());
  // Closed while typing: the lock goes with the page.
  ClickOn(*page.RenameBox());
  EXPECT_TRUE(w.screen->IsInputLocked());
  w.menu->CloseShipyard();
  EXPECT_FALSE(w.screen->IsInputLocked());
  EXPECT_TRUE(GetHotkeyTable()->IsEnabled());
}
