// The goods and ship transfer pages on the game's own screen files, hosted in a tab window as
// the game menu hosts them: the amount a click moves after a boarding, a town's store on the
// left, two convoys parting, take-all, the captains' exchange; ships refused by a full convoy,
// the question before a convoy's last ship goes, the harbour's stacked cards, take-all and drops
// beside the panels; the game menu's frame step on a page in its transfer slot.

#include <gtest/gtest.h>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/RadioButtonGroup.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Screens/Shipyard/SchiffsTransfer.h"
#include "Frontend2D/Screens/Trade/TransferUnits.h"
#include "Frontend2D/Screens/Trade/WarenTransfer.h"
#include "InterfaceFixture.h"
#include "Simulation/Haendler.h"
#include "plexa/Button.h"
#include "plexa/Event.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"
#include "support/TradeWorld.h"

using namespace NGoods;

namespace {
class TransferPagesTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    NPlexa::g_pStringMgr->LoadArchiveTables();
    InitTextFormats();
    menu.Build();
    trade.BuildOn(*menu.world, menu.town, menu.player);
    TransferUnits() = 1;
  }
  void TearDown() override {
    CloseTabs();
    TransferUnits() = 1;
    trade.Tear();
    menu.Tear();
    InterfaceTest::TearDown();
  }
  // The interface bar's tab window, as the game menu hosts its pages, with the page as its one
  // tab, chosen.
  template <class TPage>
  TPage& Host(std::unique_ptr<TPage> made) {
    CloseTabs();
    TPage& page = *made;
    owned = std::move(made);
    OpenTabs(page);
    return page;
  }
  void OpenTabs(CBaseControl& page) {
    CInterfaceBar* bar = menu.menu->GetInterfaceBar();
    if (!bar) {
      menu.menu->CreateInterfaceBar();
      bar = menu.menu->GetInterfaceBar();
    }
    tabs = bar->OpenTabWindow({});
    bar->ShowTabWindow(true);
    tabs->AddTab(1, &page, NPlexa::CPoint{0, 0}, u"", 0, nullptr, true, false);
    tabs->SelectTab(1);
  }
  void CloseTabs() {
    if (CInterfaceBar* bar = menu.menu ? menu.menu->GetInterfaceBar() : nullptr; bar && tabs) bar->CloseTabWindow();
    tabs = nullptr;
    if (owned) owned->Close();
    owned.reset();
  }
  CWarenTransfer& Goods(int32_t mode) {
    auto page = std::make_unique<CWarenTransfer>();
    page->SetMode(mode);
    return Host(std::move(page));
  }
  CSchiffsTransfer& Ships(int32_t mode) {
    auto page = std::make_unique<CSchiffsTransfer>();
    page->SetGameMenu(menu.menu.get());
    page->SetMode(mode);
    return Host(std::move(page));
  }
  // A player's convoy in the town with ships of the types.
  CKonvoi& Convoy(std::initializer_list<uint8_t> types) { return trade.world->AddTraderConvoy(trade.player, trade.town, types); }
  std::u16string BoxText() const {
    const auto& boxes = menu.menu->MessageBoxes();
    return boxes.empty() || !boxes.back().box->TextBox() ? u"" : boxes.back().box->TextBox()->Text();
  }
  // The last box's button as a click answers it, and the frame that closes it.
  void Answer(int button) {
    CGenericDialog* box = menu.menu->MessageBoxes().back().box;
    box->GetButton(button)->Click();
    menu.menu->UpdateFrame();
  }
  // A card dragged with the left button to a point and let go there.
  void DragCard(const CSchiffsTransfer::SCard& card, NPlexa::CPoint to) {
    const NPlexa::CRect r = card.drawable->AbsRect();
    const NPlexa::CPoint from{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    client->MsgMouseMove(from.x, from.y, 0);
    client->MsgLButtonDown(from.x, from.y, win::MK_LBUTTON);
    client->MsgMouseMove((from.x + to.x) / 2, (from.y + to.y) / 2, win::MK_LBUTTON);
    client->MsgMouseMove(to.x, to.y, win::MK_LBUTTON);
    client->MsgLButtonUp(to.x, to.y, 0);
  }
  static NPlexa::CPoint Middle(const NPlexa::CDrawable& d) {
    const NPlexa::CRect r = d.AbsRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  static bool OnPanel(const CSchiffsTransfer& page, int panel, CSchiffHandle ship) {
    for (const auto& card : page.Cards(panel))
      if (card->ship == ship) return true;
    return false;
  }

  gamemenu::SGameMenuWorld menu;
  tradeworld::STradeWorld trade;
  std::unique_ptr<CBaseControl> owned;
  CTabScreen* tabs = nullptr;
};
}  // namespace

TEST_F(TransferPagesTest, AfterABoardingTheHundredIsTenAndComesBackUnlessTheUnitsWereChosen) {
  CKonvoi& beaten = Convoy({TYP_BRIGG});
  for (bool pick : {false, true}) {
    TransferUnits() = 100;
    CWarenTransfer& page = Goods(CWarenTransfer::kBoardedMode);
    page.SetConvoys(beaten.GetHandle(), trade.convoy);
    page.SetPage(CWarenTransfer::kGoodsPage);
    EXPECT_EQ(TransferUnits(), 10);
    EXPECT_TRUE(page.RemembersHundred());
    EXPECT_EQ(page.UnitGroup()->GetCount(), 2);
    // The unit key: 1, then 10, and 10 again where the hundred is missing.
    page.SetUnits(1);
    page.SetUnits(10);
    EXPECT_EQ(TransferUnits(), 10);
    page.SetUnits(100);
    EXPECT_EQ(TransferUnits(), 10);
    if (pick) {
      const NPlexa::CPoint one = Middle(*page.UnitGroup()->GetButton(0));
      Click(one.x, one.y);
      EXPECT_EQ(TransferUnits(), 1);
    }
    CloseTabs();
    EXPECT_EQ(TransferUnits(), pick ? 1 : 100) << pick;
  }
}

TEST_F(TransferPagesTest, ATownsStoreOnTheLeftGivesAndTakesFreeWithoutCrewOrSettlers) {
  CWarenTransfer& page = Goods(CWarenTransfer::kTogetherMode);
  page.SetTownAndConvoy(trade.town, trade.convoy);
  page.SetPage(CWarenTransfer::kCargoPage);
  for (int32_t kind : {CWarenTransfer::kSailors, CWarenTransfer::kSettlers}) EXPECT_EQ(page.FindLine(kind), nullptr);
  for (int32_t kind : {0, 1, 2, 3, 4, 5}) EXPECT_NE(page.FindLine(kind), nullptr) << kind;
  for (int i : {1, 2, 3})
    EXPECT_FALSE(FindControl(FormatText("WTF_mc_txt_%i", i), "CTextBox")->IsVisible()) << i;
  EXPECT_TRUE(FindControl("WTF_mc_txt_0", "CTextBox")->IsVisible());
  EXPECT_EQ(page.GetPartnerHandle(0), trade.town.GetValue());

  page.SetPage(CWarenTransfer::kGoodsPage);
  const int32_t money = trade.player.Get()->GetMoney();
  const int16_t stock = trade.Town().GetGoods().GetUnits(RUM);
  page.MoveLeftToRight(RUM, 30);
  page.MoveRightToLeft(RUM, 10);
  EXPECT_EQ(trade.Convoy().GetGoods(RUM), 20);
  EXPECT_EQ(trade.Town().GetGoods().GetUnits(RUM), stock - 20);
  EXPECT_EQ(trade.player.Get()->GetMoney(), money);
  EXPECT_TRUE(page.HasGoods(1));
  // The line shows both sides.
  auto* right = dynamic_cast<NPlexa::CTextBox*>(page.FindLine(RUM)->drawable->FindChild(
      FormatText("Entry_%i_WTL_MengenFeld_Rechts_Tmpl", int32_t{RUM})));
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->Text(), u"20");
}

TEST_F(TransferPagesTest, TwoConvoysThatPartCloseThePageAndTakeAllTakesEverything) {
  CKonvoi& left = Convoy({TYP_BRIGG});
  left.AddGoods(ZUCKER, 40);
  left.AddArms(MASSIVKUGELN, 250);
  CWarenTransfer& page = Goods(CWarenTransfer::kBoardedMode);
  page.SetConvoys(left.GetHandle(), trade.convoy);
  page.SetPage(CWarenTransfer::kGoodsPage);
  ASSERT_NE(page.FindLine(ZUCKER), nullptr);
  EXPECT_EQ(page.FindLine(RUM), nullptr) << "no one holds rum";
  page.TakeAll();
  EXPECT_EQ(left.GetGoods(ZUCKER), 0);
  EXPECT_EQ(trade.Convoy().GetGoods(ZUCKER), 40);
  EXPECT_FALSE(page.HasGoods(1));
  page.SetPage(CWarenTransfer::kCargoPage);
  page.TakeAll();
  EXPECT_EQ(left.GetArmsAmount(MASSIVKUGELN), 0);

  // Two of the player's convoys: the page stays while they lie together.
  int requests = 0;
  page.ConnectCloseRequest([&requests] { ++requests; });
  page.SetMode(CWarenTransfer::kTogetherMode);
  page.CheckTogether();
  EXPECT_EQ(requests, 0);
  left.LeaveTown();  // sailed out
  left.SetAtSea();
  page.CheckTogether();
  EXPECT_EQ(requests, 1);
}

TEST_F(TransferPagesTest, TheCaptainsOfTwoOwnConvoysAreExchangedOnTheCargoPage) {
  CKonvoi& left = Convoy({TYP_BRIGG});
  const CCaptainHandle leftCaptain = left.GetCaptainHandle();
  ASSERT_TRUE(trade.world->captains.Exists(leftCaptain));
  CWarenTransfer& page = Goods(CWarenTransfer::kTogetherMode);
  page.SetConvoys(left.GetHandle(), trade.convoy);
  page.SetPage(CWarenTransfer::kCargoPage);
  ASSERT_NE(page.CaptainPanel(), nullptr);
  EXPECT_TRUE(page.CaptainPanel()->IsVisible());
  const NPlexa::CPoint exchange = Middle(*FindControl("WTL_Kapi_Tausch", "CIconButton"));
  Click(exchange.x, exchange.y);
  EXPECT_EQ(trade.Convoy().GetCaptainHandle(), leftCaptain);
  page.SetPage(CWarenTransfer::kGoodsPage);
  EXPECT_FALSE(page.CaptainPanel()->IsVisible());
}

TEST_F(TransferPagesTest, AFullConvoyRefusesAnEleventhShipAndItsCardComesBack) {
  CKonvoi& left = Convoy({TYP_BRIGG, TYP_PINASSE});
  CKonvoi& full = Convoy({TYP_FLEUTE, TYP_FLEUTE, TYP_FLEUTE, TYP_FLEUTE, TYP_FLEUTE, TYP_FLEUTE, TYP_FLEUTE,
                          TYP_FLEUTE, TYP_FLEUTE, TYP_FLEUTE});
  CSchiffsTransfer& page = Ships(CSchiffsTransfer::kConvoysMode);
  page.SetConvoys(left.GetHandle(), full.GetHandle());
  ASSERT_EQ(page.Cards(0).size(), 2u);
  ASSERT_EQ(page.Cards(1).size(), 10u);
  const CSchiffHandle ship = page.Cards(0).front()->ship;
  DragCard(*page.Cards(0).front(), Middle(*page.DropArea(1)));
  EXPECT_EQ(BoxText(), NPlexa::g_pStringMgr->GetText("IDCV_MSG_KONVOI_FULL"));
  EXPECT_TRUE(OnPanel(page, 0, ship));
  EXPECT_EQ(left.GetShipCount(), 2);
  EXPECT_EQ(page.Dragged(), nullptr);
  Answer(0);
  EXPECT_TRUE(menu.menu->MessageBoxes().empty());

  // Dropped beside both panels, or on its own: nothing happens.
  const NPlexa::CPoint ownPanel = Middle(*page.DropArea(0));
  for (NPlexa::CPoint to : {NPlexa::CPoint{2, 2}, ownPanel}) {
    DragCard(*page.Cards(0).front(), to);
    EXPECT_EQ(left.GetShipCount(), 2);
    EXPECT_EQ(page.Cards(0).size(), 2u);
    EXPECT_TRUE(menu.menu->MessageBoxes().empty());
  }
}

TEST_F(TransferPagesTest, TheLastShipOfAConvoyAsksFirstAndNoLeavesEverything) {
  const struct {
    int32_t mode;
    int destination;
    bool cargo;
    const char* text;
  } cases[] = {
      {CSchiffsTransfer::kConvoysMode, 1, false, "IDCV_MSG_DISPAND_KONVOI"},
      {CSchiffsTransfer::kHarbourMode, 0, false, "IDCV_MSG_DISPAND_KONVOI_HARBOUR"},
      {CSchiffsTransfer::kHarbourMode, 0, true, "IDCV_MSG_NO_DISPAND_KONVOI_HARBOUR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CKonvoi& lone = Convoy({TYP_BRIGG});
    if (c.cargo) lone.AddGoods(RUM, 3);
    CSchiffsTransfer& page = Ships(c.mode);
    if (c.mode == CSchiffsTransfer::kHarbourMode)
      page.SetHarbourShips(trade.town, lone.GetHandle());
    else
      page.SetConvoys(lone.GetHandle(), trade.convoy);
    const int source = 1 - c.destination;
    ASSERT_EQ(page.Cards(source).size(), 1u);
    DragCard(*page.Cards(source).front(), Middle(*page.DropArea(c.destination)));
    EXPECT_EQ(BoxText(), NPlexa::g_pStringMgr->GetText(c.text));
    Answer(c.cargo ? 0 : 1);  // OK, or "IDCV_NEIN"
    EXPECT_EQ(lone.GetShipCount(), 1);
    EXPECT_EQ(page.Cards(source).size(), 1u);
    EXPECT_TRUE(menu.menu->MessageBoxes().empty());
    CloseTabs();
  }
}

TEST_F(TransferPagesTest, ManyHarbourShipsStackByTypeAndTakeAllFillsTheConvoyToTen) {
  for (int i = 0; i < 12; ++i) CreateSchiff(trade.town, trade.player, i % 3 == 0 ? TYP_FLEUTE : TYP_PINASSE);
  const CSchiffHandle repairing = CreateSchiff(trade.town, trade.player, TYP_GALEONE);
  repairing.Get()->SetState(SHIPSTATE_TOWNREP);
  CSchiffsTransfer& page = Ships(CSchiffsTransfer::kHarbourMode);
  page.SetHarbourShips(trade.town, trade.convoy);
  ASSERT_EQ(page.Cards(0).size(), 12u) << "the one under repair stays out";
  EXPECT_FALSE(OnPanel(page, 0, repairing));
  // Two stacks, larger types first: the four flutes under the first flute's card, which counts
  // them, the eight pinnaces under the first pinnace's.
  const auto& cards = page.Cards(0);
  EXPECT_EQ(cards.front()->ship.Get()->GetType(), TYP_FLEUTE);
  for (const size_t front : {size_t{0}, size_t{4}}) {
    const CSchiffsTransfer::SCard& top = *cards[front];
    EXPECT_EQ(top.countText->Text(), front == 0 ? u"4" : u"8");
    for (const auto& card : cards) {
      if (card->ship.Get()->GetType() != top.ship.Get()->GetType()) continue;
      EXPECT_EQ(card->drawable->Pos(), top.drawable->Pos());
    }
  }
  EXPECT_NE(cards[0]->drawable->Pos(), cards[4]->drawable->Pos());

  // Take-all: the convoy of two takes eight; four stay, and the button stays.
  ASSERT_TRUE(page.AllButton()->IsEnabled());
  const NPlexa::CPoint all = Middle(*page.AllButton());
  Click(all.x, all.y);
  EXPECT_EQ(trade.Convoy().GetShipCount(), 10);
  EXPECT_EQ(page.Cards(1).size(), 10u);
  EXPECT_EQ(page.Cards(0).size(), 4u);
  EXPECT_TRUE(page.AllButton()->IsEnabled());

  // A convoy of one takes the four left: the panel is empty and the button disabled.
  CKonvoi& small = Convoy({TYP_BRIGG});
  CSchiffsTransfer& next = Ships(CSchiffsTransfer::kHarbourMode);
  next.SetHarbourShips(trade.town, small.GetHandle());
  ASSERT_EQ(next.Cards(0).size(), 4u);
  next.MoveAll();
  EXPECT_EQ(small.GetShipCount(), 5);
  EXPECT_TRUE(next.Cards(0).empty());
  EXPECT_FALSE(next.AllButton()->IsEnabled());
}

TEST_F(TransferPagesTest, TheGameMenusFrameChecksThatTheConvoysLieTogetherAndLeavesAHeldCardAlone) {
  // The ship page in the game menu's transfer slot, as its opener puts it there; the frame's
  // step must keep a card held by the mouse and close the window once the convoys part.
  CKonvoi& left = Convoy({TYP_BRIGG, TYP_PINASSE});
  auto made = std::make_unique<CSchiffsTransfer>();
  made->SetGameMenu(menu.menu.get());
  made->SetMode(CSchiffsTransfer::kConvoysMode);
  CSchiffsTransfer& page = *made;
  OpenTabs(page);
  page.SetConvoys(left.GetHandle(), trade.convoy);
  page.ConnectCloseRequest([this] { menu.menu->RequestWindowClose(MENU_WND_TRANSFER); });
  std::vector<std::unique_ptr<CBaseControl>> pages;
  pages.push_back(std::move(made));
  menu.menu->AttachWindow(MENU_WND_TRANSFER, tabs, std::move(pages), -1, -1, false, false);
  ASSERT_TRUE(menu.menu->IsOpen(MENU_WND_TRANSFER));

  const CSchiffsTransfer::SCard* held = page.Cards(0).front().get();
  const NPlexa::CPoint from = Middle(*held->drawable);
  client->MsgMouseMove(from.x, from.y, 0);
  client->MsgLButtonDown(from.x, from.y, win::MK_LBUTTON);
  client->MsgMouseMove(from.x + 6, from.y + 6, win::MK_LBUTTON);
  ASSERT_EQ(page.Dragged(), held);
  for (int frame = 0; frame < 3; ++frame) {
    menu.menu->Update();
    menu.menu->UpdateFrame();
  }
  EXPECT_TRUE(menu.menu->IsOpen(MENU_WND_TRANSFER)) << "the convoys lie together";
  EXPECT_EQ(page.Dragged(), held);
  EXPECT_EQ(page.Cards(0).front().get(), held);
  client->MsgLButtonUp(from.x + 6, from.y + 6, 0);
  EXPECT_EQ(page.Dragged(), nullptr);

  left.LeaveTown();  // sailed out
  left.SetAtSea();
  menu.menu->Update();
  menu.menu->UpdateFrame();
  EXPECT_FALSE(menu.menu->IsOpen(MENU_WND_TRANSFER));
  tabs = nullptr;
}
