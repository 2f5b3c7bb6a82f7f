// The tavern's gambling tab in the game menu's tavern window, with the game's own page and card
// table over a world of real buildings: the stake chooser and the stake check, the booking of
// the stake and the house balance, the outbid panel, a refused card, the tavern's other tabs
// locked while a game runs, a close that loses or refunds the stake, the house that stops
// playing, the rules window, and the card table's own answers.

#include <memory>

#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/ScrollListControl.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Screens/Tavern/KartenTisch.h"
#include "Frontend2D/Screens/Tavern/KneipeGluecksspiel.h"
#include "Frontend2D/Screens/TownPageParts.h"
#include "Simulation/Account.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Welt.h"
#include "TownPagesFixture.h"
#include "plexa/EditBox.h"
#include "plexa/TextBoxEx.h"
#include "support/GameMenuWorld.h"
#include "support/TestNpc.h"

namespace {
constexpr int32_t kTab = CKneipeGluecksspiel::kGamblingTab;
using P = CKneipeGluecksspiel;

class GamblingPageTest : public TownPagesTest {
 protected:
  void SetUp() override {
    TownPagesTest::SetUp();
    CGluecksspiel::SetCalendarClock([] { return 20260101u; });
    w.Prepare();
    RegisterTownPages(GetGameMenuParts());
    w.BindMenu();
    menu = w.menu.get();
    w.screen->SetCurrentTown(town);
    menu->ShowInterfaceBar(true);
    npcs = std::make_unique<CTestNpcs>();
    CHouseList& list = Town().GetHouseList();
    list.Get(list.Add(CKontorHandle(), 27, 10, 10, 1, town))->Complete();
    Player().SetRank(4);  // a stake unit of 2,000
  }
  void TearDown() override {
    w.Tear();
    npcs.reset();
    CGluecksspiel::SetCalendarClock({});
    GetGameInfo().m_uGameKind = 0;
    TownPagesTest::TearDown();
  }
  static CHaendler& Player() { return *GetPlayerHandle().Get(); }
  CTabScreen* Tabs() const { return menu->GetInterfaceBar()->GetTabWindow(); }
  CKneipeGluecksspiel* Open() {
    menu->OpenPub();
    return Tabs() ? dynamic_cast<CKneipeGluecksspiel*>(Tabs()->GetTabPage(kTab)) : nullptr;
  }
  void ClickOn(const NPlexa::CDrawable& d) {
    const NPlexa::CRect r = d.AbsRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The stake box emptied and the text typed into it.
  void Type(CKneipeGluecksspiel& page, const std::u16string& text) {
    ClickOn(*page.StakeBox());
    for (size_t i = page.StakeBox()->Text().size(); i > 0; --i) client->MsgChar(u'\b');
    for (char16_t c : text) client->MsgChar(c);
  }
  // The stake typed and played.
  void Stake(CKneipeGluecksspiel& page, const std::u16string& text) {
    Type(page, text);
    ClickOn(*page.ContinueButton());
  }
  // The hand slot holding a card of the suit (or not of it), -1 for none.
  static int32_t HandSlot(CKneipeGluecksspiel& page, int32_t suit, bool of) {
    for (int32_t slot = 0; slot < kHandSize; ++slot)
      if (const SKarte* c = page.Table()->GetCard(slot); c && (c->suit == suit) == of) return slot;
    return -1;
  }

  gamemenu::SGameMenuWorld w;
  std::unique_ptr<CTestNpcs> npcs;
  CGameMenu* menu = nullptr;
};
}  // namespace

TEST_F(GamblingPageTest, TheStakeIsChosenOrTypedAndOnlyAWholeNumberWithinFiveUnitsPlays) {
  CKneipeGluecksspiel* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Tabs()->GetActiveTab(), kTab);
  ASSERT_EQ(page->Phase(), P::kStaking);
  EXPECT_TRUE(page->StakePanel()->IsVisible());
  EXPECT_EQ(page->ContinueButton()->Caption(), Keyed("IDCV_GS_SPIELEN"));
  // Rank 4 steps by 2,000 up to 10,000; the last step disables the raise.
  EXPECT_EQ(page->StakeBox()->Text(), u"2000");
  auto* raise = Control<CIconButton>("NGE_SpinInc");
  for (const char16_t* shown : {u"4000", u"6000", u"8000", u"10000"}) {
    ClickOn(*raise);
    EXPECT_EQ(page->StakeBox()->Text(), shown);
  }
  EXPECT_FALSE(raise->IsEnabled());
  struct SCase {
    std::u16string typed;
    int32_t stake;
  };
  const SCase cases[] = {{u"10000", 10000}, {u"1", 1},     {u"0000002000", 2000}, {u"10001", 0}, {u"0", 0},
                         {u"", 0},          {u"2,000", 0}, {u"-5", 0},            {u" 500", 0},  {u"5x", 0},
                         {u"4294969296", 0}};
  for (const SCase& c : cases) {
    Type(*page, c.typed);
    EXPECT_EQ(page->Stake(), c.stake) << std::string(c.typed.begin(), c.typed.end());
    EXPECT_EQ(page->ContinueButton()->IsEnabled(), c.stake > 0);
  }
  // A refused text plays nothing.
  ClickOn(*page->ContinueButton());
  EXPECT_EQ(page->Phase(), P::kStaking);

  // A stake above the money is taken while there is money; the account goes below zero.
  Player().GetAccount().Init(1000, true);
  const int32_t booked = Player().GetAccount().GetLastDays(CAccount::kCardGame);
  Stake(*page, u"6000");
  ASSERT_EQ(page->Phase(), P::kBidding);
  EXPECT_EQ(Player().GetMoney(), -5000);
  EXPECT_EQ(Player().GetAccount().GetLastDays(CAccount::kCardGame) - booked, -6000);
  EXPECT_EQ(page->Game().pot, 12000);
  EXPECT_EQ(GetTownGamblingBalance(town), 6000);
  EXPECT_TRUE(page->IsRunning());
  EXPECT_GE(page->Game().Opponent()->bid, 2);
}

TEST_F(GamblingPageTest, ThePiratesBidOfFiveHidesTheOutbidPanelAndACardOffSuitIsRefused) {
  CKneipeGluecksspiel* page = Open();
  ASSERT_NE(page, nullptr);
  Stake(*page, u"2000");
  ASSERT_EQ(page->Phase(), P::kBidding);
  CGluecksspielSpieler& pirate = *page->Game().Opponent();
  // Whatever was dealt: a bid of 5 leaves nothing to outbid, and the player passes even with
  // the box ticked.
  pirate.bid = 5;
  page->Refresh();
  EXPECT_FALSE(page->OutbidPanel()->IsVisible());
  EXPECT_EQ(page->SituationText()->Text(), Keyed("IDCV_GS_SITUATION_04_2"));
  page->OutbidButton()->SetChecked(true);
  ClickOn(*page->ContinueButton());
  ASSERT_EQ(page->Phase(), P::kPirateLed);
  EXPECT_EQ(page->Game().Player()->bid, 4);
  const SKarte* led = page->Table()->GetCard(CKartenTisch::kLeft);
  ASSERT_NE(led, nullptr);
  EXPECT_EQ(led, pirate.played);
  EXPECT_FALSE(page->ContinueButton()->IsEnabled());

  // Make sure the hand holds the led suit and another: the off-suit card is refused.
  CGluecksspielSpieler& player = *page->Game().Player();
  const int32_t other = (led->suit + 1) % 4;
  const SKarte* follow = nullptr;
  const SKarte* off = nullptr;
  for (const SKarte& card : kDeck)
    if (!(page->Game().dealt >> CardNumber(card) & 1u)) {
      if (!follow && card.suit == led->suit) follow = &card;
      if (!off && card.suit == other) off = &card;
    }
  ASSERT_TRUE(follow && off);
  player.hand[0] = follow;
  player.hand[1] = off;
  page->Table()->SetCard(follow, 0);
  page->Table()->SetCard(off, 1);
  ClickOn(*page->Table()->Image(1));
  EXPECT_EQ(page->Table()->GetCard(CKartenTisch::kRight), nullptr);
  EXPECT_EQ(page->Table()->GetCard(1), off) << "refused, it stays in the hand";
  EXPECT_FALSE(page->ContinueButton()->IsEnabled());
  // The following card goes onto the right pile; a second choice puts it back in its slot.
  ClickOn(*page->Table()->Image(0));
  EXPECT_EQ(page->Table()->GetCard(CKartenTisch::kRight), follow);
  EXPECT_EQ(page->Table()->GetCard(0), nullptr);
  EXPECT_TRUE(page->ContinueButton()->IsEnabled());
  const int32_t again = HandSlot(*page, led->suit, true);
  if (again >= 0) {
    const SKarte* second = page->Table()->GetCard(again);
    ClickOn(*page->Table()->Image(again));
    EXPECT_EQ(page->Table()->GetCard(CKartenTisch::kRight), second);
    EXPECT_EQ(page->Table()->GetCard(0), follow);
  }
}

TEST_F(GamblingPageTest, WhileAGameRunsTheOtherTabsAreLockedAndACloseLosesOrRefundsTheStake) {
  const CNPCHandle pirate = CTestNpcs::Make(12, town)->GetHandle();
  const int32_t npcTab = int32_t(pirate.GetValue());
  CKneipeGluecksspiel* page = Open();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(Tabs()->FindTab(npcTab), nullptr);
  Player().GetAccount().Init(50000, true);
  Stake(*page, u"4000");
  ASSERT_TRUE(page->IsRunning());
  EXPECT_FALSE(Tabs()->FindTab(npcTab)->enabled);
  EXPECT_FALSE(Tabs()->GetTabButton(npcTab)->IsEnabled());
  EXPECT_TRUE(Tabs()->FindTab(kTab)->enabled);
  // A right click's close leaves the tavern open while the game runs.
  menu->CloseTopmost();
  ASSERT_TRUE(menu->IsOpen(MENU_WND_TAVERN));
  // Closed nonetheless (a new window): the stake is lost.
  menu->CloseAll(false);
  EXPECT_FALSE(menu->IsOpen(MENU_WND_TAVERN));
  EXPECT_EQ(Player().GetMoney(), 46000);

  // Closed by a battle question: the stake comes back; the question flag goes with the close.
  page = Open();
  ASSERT_NE(page, nullptr);
  Stake(*page, u"4000");
  ASSERT_EQ(Player().GetMoney(), 42000);
  menu->SetQuestionOpen(true);
  menu->CloseAll(false);
  EXPECT_EQ(Player().GetMoney(), 46000);
  EXPECT_FALSE(menu->IsQuestionOpen());

  // A game played to its end gives the tabs back.
  page = Open();
  ASSERT_NE(page, nullptr);
  Stake(*page, u"2000");
  CGluecksspielSpieler& player = *page->Game().Player();
  for (int guard = 0; guard < 40 && page->IsRunning(); ++guard) {
    if (page->Phase() == P::kChoosingTrump || page->Phase() == P::kPirateLed || page->Phase() == P::kPlayerTurn) {
      const SKarte* led = page->Game().Opponent()->played;
      for (int32_t slot = 0; slot < kHandSize; ++slot)
        if (const SKarte* c = page->Table()->GetCard(slot);
            c && (page->Phase() == P::kChoosingTrump || CGluecksspiel::MayPlay(c, player.hand, led))) {
          ClickOn(*page->Table()->Image(slot));
          break;
        }
    }
    ClickOn(*page->ContinueButton());
  }
  ASSERT_FALSE(page->IsRunning());
  EXPECT_TRUE(page->Phase() == P::kPlayerWon || page->Phase() == P::kPirateWon);
  EXPECT_TRUE(Tabs()->FindTab(npcTab)->enabled);
  EXPECT_TRUE(Tabs()->GetTabButton(npcTab)->IsEnabled());
  EXPECT_EQ(Player().GetMoney(), page->Phase() == P::kPlayerWon ? 48000 : 44000);
  // The stakes of the three games (a refund leaves the house its stake), less the pot when won.
  EXPECT_EQ(GetTownGamblingBalance(town), page->Phase() == P::kPlayerWon ? 6000 : 10000);
  menu->CloseTopmost();
  EXPECT_FALSE(menu->IsOpen(MENU_WND_TAVERN));
}

TEST_F(GamblingPageTest, AHouseThatLostFiveUnitsStopsPlayingUntilThreeQuietDays) {
  GetWelt().SetTime(1000);
  AddTownGamblingBalance(town, -9999);
  EXPECT_EQ(GetTownGamblingBalance(town), -9999);
  CKneipeGluecksspiel* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Phase(), P::kStaking) << "above -5 units";
  menu->CloseAll(false);
  AddTownGamblingBalance(town, -1);
  page = Open();
  EXPECT_EQ(page->Phase(), P::kTavernClosed);
  EXPECT_EQ(page->SituationText()->Text(), Keyed("IDCV_GS_SITUATION_03"));
  EXPECT_FALSE(page->ContinueButton()->IsVisible());
  menu->CloseAll(false);
  GetWelt().SetTime(1000 + 767);
  EXPECT_EQ(GetTownGamblingBalance(town), -10000);
  GetWelt().SetTime(1000 + 768);
  EXPECT_EQ(GetTownGamblingBalance(town), 0);
  page = Open();
  EXPECT_EQ(page->Phase(), P::kStaking);
  menu->CloseAll(false);
  // The scenario that forbids the game, and a player without money.
  GetGameInfo().m_uGameKind = 9;
  EXPECT_EQ(Open()->Phase(), P::kTavernClosed);
  menu->CloseAll(false);
  GetGameInfo().m_uGameKind = 0;
  Player().GetAccount().Init(0, true);
  EXPECT_EQ(Open()->Phase(), P::kNoMoney);
}

TEST_F(GamblingPageTest, TheRulesWindowBlocksTheKeysAndLeadsBackToTheGame) {
  CKneipeGluecksspiel* page = Open();
  ASSERT_NE(page, nullptr);
  ClickOn(*page->RulesButton());
  ASSERT_NE(page->RulesWindow(), nullptr);
  EXPECT_TRUE(w.screen->IsKeyBlocked());
  EXPECT_FALSE(page->StakePanel()->IsVisible());
  EXPECT_FALSE(page->ContinueButton()->IsVisible());
  ASSERT_EQ(page->RulesWindow()->Entries().size(), 1u);
  auto* text = static_cast<NPlexa::CTextBoxEx*>(page->RulesWindow()->Entries()[0]->drawable);
  EXPECT_EQ(text->Text(), Keyed("IDCV_GS_SPIELREGELN"));
  EXPECT_EQ(text->Height(), text->GetTextHeight() + 10);
  ClickOn(*Control("GSR_Btn_BackToGame"));
  EXPECT_EQ(page->RulesWindow(), nullptr);
  EXPECT_FALSE(w.screen->IsKeyBlocked());
  EXPECT_TRUE(page->StakePanel()->IsVisible());
  // Closing the tavern with the rules open gives the keys back too.
  ClickOn(*page->RulesButton());
  menu->CloseAll(false);
  EXPECT_FALSE(w.screen->IsKeyBlocked());
}

TEST_F(GamblingPageTest, TheCardTableShowsItsArrangementsAndReportsTheCardsClicked) {
  CKneipeGluecksspiel* page = Open();
  ASSERT_NE(page, nullptr);
  CKartenTisch& table = *page->Table();
  page->Table()->GetScreen()->Show(true);
  page->Table()->GetScreen()->ToFront();
  std::vector<const SKarte*> chosen;
  table.SignalCardChosen.connect([&](const SKarte* card) { chosen.push_back(card); });
  table.SetArrangement(CKartenTisch::kHandOnly);
  table.SetCard(&kDeck[3], 0);
  table.SetCard(nullptr, 1);
  // A shown slot without a card reports none; a slot with one reports it.
  table.Image(1)->Show(true);
  ClickOn(*table.Image(1));
  ClickOn(*table.Image(0));
  EXPECT_EQ(chosen, (std::vector<const SKarte*>{nullptr, &kDeck[3]}));
  // The current arrangement again changes nothing, even after pictures were hidden.
  table.Image(2)->Show(false);
  table.SetArrangement(CKartenTisch::kHandOnly);
  EXPECT_FALSE(table.Image(2)->IsVisible());
  table.SetArrangement(CKartenTisch::kPilesOnly);
  EXPECT_FALSE(table.Image(0)->IsVisible());
  EXPECT_TRUE(table.Image(CKartenTisch::kLeft)->IsVisible());
  EXPECT_FALSE(table.Background(CKartenTisch::kSingle)->IsVisible());
  // A hidden slot gives no card, though it remembers one.
  EXPECT_EQ(table.GetCard(0), nullptr);
  table.SetArrangement(CKartenTisch::kHandAndPiles);
  EXPECT_EQ(table.GetCard(0), &kDeck[3]);
  EXPECT_EQ(table.GetCard(CKartenTisch::kLeft), nullptr);
  EXPECT_TRUE(table.Background(CKartenTisch::kLeft)->IsVisible());
  table.SetCard(&kDeck[9], 9);  // no such slot
  EXPECT_EQ(table.GetCard(9), nullptr);
  table.SetAlpha(40);
  EXPECT_EQ(table.Image(0)->DrawColor(), 0x28FFFFFFu);
}
