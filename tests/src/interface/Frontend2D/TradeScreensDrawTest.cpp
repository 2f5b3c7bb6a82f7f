// The trade screens drawn under the offscreen driver over the chart, in the interface bar's tab
// window as the game menu hosts them: the goods transfer's cargo page with the captains' panel
// and the ship transfer's cards as two tabs of one window, a mission's goods popup over them,
// and the trade window's cargo page with its slider open. With CORVALA_SCREENSHOT_DIR set the
// pictures are written there as transfers.png and trade-cargo.png (docs/screens/ keeps them).

#include <gtest/gtest.h>

#include <cstdlib>

#include "Base/TextCache.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Drawables/TransferSlider.h"
#include "Frontend2D/Questions/GameMenuQuestions.h"
#include "Frontend2D/Questions/QuestionCatalogue.h"
#include "Frontend2D/Questions/QuestionStore.h"
#include "Frontend2D/Screens/Shipyard/SchiffsTransfer.h"
#include "Frontend2D/Screens/Trade/HandelsFenster.h"
#include "Frontend2D/Screens/Trade/TransferUnits.h"
#include "Frontend2D/Screens/Trade/WarenMengen.h"
#include "Frontend2D/Screens/Trade/WarenTransfer.h"
#include "InterfaceFixture.h"
#include "plexa/Button.h"
#include "support/TradeWorld.h"

using namespace NGoods;

namespace {
// The caption plates and cards: dark brown.
bool Dark(uint32_t c) { return ((c >> 16) & 0xFF) < 120 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 70; }
// Parchment: light and warm.
bool Parchment(uint32_t c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return r > 150 && r >= g && g >= b;
}
int Count(const NYor::CImage& shot, const NPlexa::CRect& r, bool (*test)(uint32_t)) {
  int n = 0;
  for (int y = r.top; y < r.bottom; y += 2)
    for (int x = r.left; x < r.right; x += 2) n += test(shot.At(x, y)) ? 1 : 0;
  return n;
}
std::string ShotPath(const char* name) {
  const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
  return dir && *dir ? std::string(dir) + "/" + name : "";
}

class TradeScreensDrawTest : public InterfaceDrawTest {
 protected:
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    NPlexa::g_pStringMgr->LoadArchiveTables();
    InitTextFormats();
    w.BuildOnChart();
    w.screen->SetCurrentTown(w.town);
    trade.BuildOn(*w.world, w.town, w.player);
    TransferUnits() = 10;
  }
  void TearDown() override {
    if (CInterfaceBar* bar = w.menu->GetInterfaceBar()) bar->CloseTabWindow();
    for (auto& page : pages) page->Close();
    pages.clear();
    TransferUnits() = 1;
    trade.Tear();
    w.Tear();
    InterfaceDrawTest::TearDown();
  }
  std::unique_ptr<NYor::CImage> Shot(const std::string& save = "") {
    return DrawFrames(
        [this] {
          w.screen->Update();
          w.menu->Update();
          w.menu->UpdateFrame();
        },
        3, save);
  }
  CTabScreen* Window() {
    CInterfaceBar* bar = w.menu->GetInterfaceBar();
    CTabScreen* tabs = bar->OpenTabWindow({});
    bar->ShowTabWindow(true);
    return tabs;
  }
  template <class TPage>
  TPage* Keep(std::unique_ptr<TPage> page) {
    TPage* kept = page.get();
    pages.push_back(std::move(page));
    return kept;
  }

  gamemenu::SGameMenuWorld w;
  tradeworld::STradeWorld trade;
  std::vector<std::unique_ptr<CBaseControl>> pages;
};
}  // namespace

TEST_F(TradeScreensDrawTest, BothTransferPagesStandInOneTabWindowAndAGoodsPopupShowsItsGoods) {
  CKonvoi& other = trade.world->AddTraderConvoy(trade.player, trade.town, {TYP_FLEUTE, TYP_PINASSE, TYP_BRIGG});
  other.AddGoods(ZUCKER, 30);
  other.AddArms(MASSIVKUGELN, 120);
  // Crews and cannons, so the cards' bars show them.
  for (CKonvoi* convoy : {&other, &trade.Convoy()}) {
    convoy->HireSailors(120);
    convoy->AddArms(KANONEN, 30);
    convoy->RedistributeArms();
  }
  CWarenTransfer* goods = Keep(std::make_unique<CWarenTransfer>());
  goods->SetMode(CWarenTransfer::kTogetherMode);
  goods->SetConvoys(other.GetHandle(), trade.convoy);
  CSchiffsTransfer* ships = Keep(std::make_unique<CSchiffsTransfer>());
  ships->SetGameMenu(w.menu.get());
  ships->SetMode(CSchiffsTransfer::kConvoysMode);
  ships->SetConvoys(other.GetHandle(), trade.convoy);
  CTabScreen* tabs = Window();
  tabs->AddTab(0xBBCC, goods, NPlexa::CPoint{0, 0}, u"", 4, nullptr, true, false);
  tabs->AddTab(0xEE00, ships, NPlexa::CPoint{0, 0}, u"", 1, nullptr, true, false);

  // The goods page's cargo view: the lines on their panel, the captains' plate beside them.
  tabs->SelectTab(0xBBCC);
  goods->SetPage(CWarenTransfer::kCargoPage);
  auto cargo = Shot();
  ASSERT_TRUE(cargo);
  ASSERT_NE(goods->CaptainPanel(), nullptr);
  EXPECT_GT(Count(*cargo, goods->CaptainPanel()->AbsRect(), Dark), 1000);
  const NPlexa::CRect list = FindControl("WTF_ScrollDrawable", "CScrollObject")->AbsRect();
  EXPECT_GT(Count(*cargo, list, Parchment), 1000);
  EXPECT_GT(Count(*cargo, list, Dark), 200) << "the lines' numbers, buttons and symbols";

  // The ship page: three cards on the left, two on the right.
  tabs->SelectTab(0xEE00);
  ASSERT_EQ(ships->Cards(0).size(), 3u);
  ASSERT_EQ(ships->Cards(1).size(), 2u);
  auto cards = Shot();
  ASSERT_TRUE(cards);
  for (const auto& card : ships->Cards(0)) EXPECT_GT(Count(*cards, card->drawable->AbsRect(), Dark), 300);
  EXPECT_FALSE(goods->GetScreen()->IsVisible());

  // A mission's goods popup over it: one goods of three asked, in the store's own box.
  CQuestionStore store;
  ConnectQuestionStore(w.menu.get(), &store);
  const CMissionHandle mission(NHandle::Make(CMissionHandle::kType, 3, 1));
  store.Hooks().missionLive = [mission](CMissionHandle asked) { return asked == mission; };
  store.Hooks().popupText = [](CMissionHandle, int32_t, SPopupText& out) {
    out.header = u"Cargo for Havana";
    out.body = u"Bring these goods.";
  };
  CWarenMengen* panel = nullptr;
  store.Hooks().makeGoodsPanel = [&panel] {
    auto made = std::make_unique<CWarenMengen>();
    panel = made.get();
    return made;
  };
  const int32_t kinds[3] = {3, 25, 7}, amounts[3] = {10, 5, 0};
  const auto [p1, p2] = EncodePopupGoods(kinds, amounts);
  store.Add(23, mission.GetValue(), p1, p2);
  store.Open();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->Goods().size(), 1u);
  auto popup = Shot(ShotPath("transfers.png"));
  ASSERT_TRUE(popup);
  const NPlexa::CRect symbol = panel->Goods().front().symbol->AbsRect();
  EXPECT_GT(Count(*popup, symbol, [](uint32_t c) { return !Parchment(c); }), 40) << "the goods' picture";
  ConnectQuestionStore(nullptr, &store);
}

TEST_F(TradeScreensDrawTest, TheCargoPageShowsTheSliderOverTheSymbolWithPricesAndTheCursorHidden) {
  CHandelsFenster* page = Keep(std::make_unique<CHandelsFenster>());
  CTabScreen* tabs = Window();
  tabs->AddTab(51, page, NPlexa::CPoint{0, 0}, u"", 1, nullptr, true, false);
  tabs->SelectTab(51);
  page->SetCargoPage(true);
  page->SetSide(0, ITradeMenuPage::kTown, trade.town.GetValue());
  page->SetSide(1, ITradeMenuPage::kConvoy, trade.convoy.GetValue());
  trade.Convoy().AddArms(MASSIVKUGELN, 300);
  page->Update();
  const NPlexa::CRect symbol = page->CargoRow(CHandelsFenster::kRoundShot).symbol->AbsRect();
  client->MsgMouseMove(symbol.left + 6, symbol.top + 6, 0);
  client->MsgLButtonDown(symbol.left + 6, symbol.top + 6, win::MK_LBUTTON);
  ASSERT_EQ(page->SelectedRow(), CHandelsFenster::kRoundShot);
  EXPECT_FALSE(client->IsCursorShown());
  CTransferSlider* slider = page->ActiveSlider();
  ASSERT_NE(slider, nullptr);
  page->OnSliderValue(-12);
  auto shot = Shot(ShotPath("trade-cargo.png"));
  ASSERT_TRUE(shot);
  // The plate with the prices above the track, the track above the symbol.
  EXPECT_GT(Count(*shot, slider->Icon()->AbsRect(), Dark), 500);
  EXPECT_LT(slider->AbsRect().bottom, symbol.top + 1);
  EXPECT_FALSE(slider->RightText()->Text().empty());
  client->MsgLButtonUp(symbol.left + 6, symbol.top + 6, 0);
  EXPECT_EQ(page->SelectedRow(), -1);
  EXPECT_TRUE(client->IsCursorShown());
}
