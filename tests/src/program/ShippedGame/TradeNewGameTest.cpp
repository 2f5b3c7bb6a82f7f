// Trade on a new game of the program's own world, without a screen to show it: the trade window
// made on a window of the test's own buys goods for the start convoy in the player's home town,
// stores them in his warehouse and takes them aboard again; the purchase costs the market's
// price, the store and the take nothing, the stocks move by what was moved and the missions hear
// of exactly that.

#include <gtest/gtest.h>

#include <memory>

#include "Base/TextCache.h"
#include "Frontend2D/Drawables/DrawableTypes.h"
#include "Frontend2D/Screens/Trade/HandelsFenster.h"
#include "Frontend2D/Screens/Trade/TransferUnits.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/Stadt.h"
#include "plexa/Button.h"
#include "plexa/ContextObject.h"
#include "plexa/StringManager.h"
#include "support/GameMenuWorld.h"
#include "support/OffscreenEngine.h"
#include "support/ProgramWorld.h"

TEST(TradeOnANewGame, TheWarehouseAndTheStartConvoyStoreAndTakeFreeAndTheMissionsHearWhatMoved) {
  CProgramWorld program;
  CGameInfo& info = GetGameInfo();
  info.Reset();
  info.m_sFirstName = u"Mary";
  info.m_sSurname = u"Reade";
  CProgramWorld::RunStages(4711);
  CProgramWorld::PreRunAndStart();
  NPlexa::g_pStringMgr->LoadArchiveTables();
  InitTextFormats();
  RegisterStartMenuDrawables();
  RegisterMainGameDrawables();
  auto client = std::make_unique<TestClient>(1024, 768);
  gamemenu::RecordEvents();

  const CHaendler* player = GetPlayerHandle().Get();
  ASSERT_NE(player, nullptr);
  const CStadtHandle home = player->GetHomeTown();
  CKontor* office = FindKontor(GetPlayerHandle(), home);
  ASSERT_NE(office, nullptr);
  ASSERT_NE(player->GetConvoys().begin(), player->GetConvoys().end());
  CKonvoi* convoy = player->GetConvoys().begin()->Get();
  ASSERT_NE(convoy, nullptr);
  ASSERT_EQ(convoy->GetTownHandle(), home);

  NPlexa::CDrawable* host = gamemenu::LoadScreenText("CScreen NEW_GAME_TRADE 0 0 560 400\n", nullptr);
  ASSERT_NE(host, nullptr);
  auto page = std::make_unique<CHandelsFenster>();
  page->Setup(host);
  page->SetCargoPage(false);
  TransferUnits() = 10;
  // Ten barrels of a goods the market holds bought at its price for ten (the warehouse starts
  // empty)...
  const CStadt* market = home.Get();
  int goods = -1;
  for (int g = 0; g < CHandelsFenster::kGoodsRows && goods < 0; ++g)
    if (market->GetGoods().GetUnits(uint8_t(g)) >= 20) goods = g;
  ASSERT_GE(goods, 0);
  const uint8_t kind = uint8_t(goods);
  page->SetSide(0, ITradeMenuPage::kTown, home.GetValue());
  page->SetSide(1, ITradeMenuPage::kConvoy, convoy->GetHandle().GetValue());
  const int32_t price = GetBuyPrice(kind, home, 10, GetPlayerHandle(), convoy->GetHandle());
  const int32_t before = player->GetMoney();
  const int16_t stock = market->GetGoods().GetUnits(kind);
  page->GoodsRow(goods).button[1]->Click();
  EXPECT_EQ(player->GetMoney(), before - price);
  EXPECT_EQ(market->GetGoods().GetUnits(kind), stock - 10);
  const int32_t aboard = convoy->GetGoods(kind);
  ASSERT_GE(aboard, 10);

  // ... stored in the warehouse and taken aboard again, free, by its buttons as a press clicks them.
  page->ClearPartners();
  page->SetSide(0, ITradeMenuPage::kOffice, office->GetHandle().GetValue());
  page->SetSide(1, ITradeMenuPage::kConvoy, convoy->GetHandle().GetValue());
  const int32_t money = player->GetMoney();
  const int32_t stored = office->GetStore().GetUnits(kind);
  page->GoodsRow(goods).button[0]->Click();
  EXPECT_EQ(convoy->GetGoods(kind), aboard - 10);
  EXPECT_EQ(office->GetStore().GetUnits(kind), stored + 10);
  page->GoodsRow(goods).button[1]->Click();
  EXPECT_EQ(convoy->GetGoods(kind), aboard);
  EXPECT_EQ(office->GetStore().GetUnits(kind), stored);
  EXPECT_EQ(player->GetMoney(), money);
  EXPECT_EQ(gamemenu::Events(), (std::vector<gamemenu::Event>{{CHandelsFenster::kMenuBuy, 0, true, goods, 10},
                                                                 {CHandelsFenster::kMenuStore, 0, true, goods, 10},
                                                                 {CHandelsFenster::kMenuLoad, 0, true, goods, 10}}));

  page->Close();
  host->Destroy();
  client.reset();
  NPlexa::CContextObject::SetContext(nullptr);
  SetGameMenuEventHook(nullptr);
  TransferUnits() = 1;
}
