#include <gtest/gtest.h>

#include <vector>

#include "support/GameDataFiles.h"
#include "support/TraderWorld.h"

namespace {
using namespace NGoods;

// A year of 60 towns with their offices, the player and 60 computer traders, driven by the
// world's tick as in the game: the traders' days from the world's daily step, the offices'
// days from the towns' day events.
class TraderYear : public ::testing::Test {
 protected:
  void CheckBounds(int day) {
    SCOPED_TRACE(day);
    GetWelt().Traders().WalkTakingNextAfter([](CHaendlerHandle h) {
      const CHaendler& trader = *h.Get();
      ASSERT_LE(trader.GetMoney(), CAccount::kMoneyLimit);
      ASSERT_GE(trader.GetMoney(), -CAccount::kMoneyLimit);
      for (uint8_t n = 0; n < 4; ++n) {
        ASSERT_GE(trader.GetReputationFixed(n), CFixed16());
        ASSERT_LE(trader.GetReputationFixed(n), CFixed16::FromInt(100));
      }
    });
    GetWelt().Kontors().WalkTakingNextFirst([](CKontorHandle h) {
      const CKontor& office = *h.Get();
      for (const CEnterprise* e = office.GetFirstEnterprise(); e; e = e->GetNext())
        ASSERT_LE(e->GetWorkers(), e->GetCapacity());
      for (uint8_t g = 0; g < CARDWAREN; ++g) ASSERT_GE(office.GetStore().GetAmount(g), 0);
    });
    GetWelt().Towns().WalkTakingNextAfter([](CStadtHandle h) {
      for (uint8_t g = 0; g < CARDWAREN; ++g) ASSERT_GE(h.Get()->GetGoods().GetAmount(g), 0);
    });
  }

  SGameDataFiles data;
  CTraderWorld world;
};
}  // namespace

TEST_F(TraderYear, MoneyReputationWorkersAndStockStayWithinTheirBounds) {
  const CTraderWorld::SEconomy economy = world.AddEconomy();
  const std::vector<CStadtHandle>& towns = economy.towns;
  CHaendler& player = *economy.player.Get();
  // The player's fleet, a convoy of a merchant of nation 2 that the player will sink, and a
  // loan.
  for (int c = 0; c < 2; ++c) {
    CTestConvoy& convoy = world.AddConvoy(player.GetHandle(), {TYP_FLEUTE, TYP_BRIGG});
    convoy.AddSailors(40);
    convoy.AddGoodsAtPrice(NGoods::RUM, 50, 5000);
  }
  CTestConvoy& victim = world.AddConvoy(economy.traders[2], {TYP_BRIGG});
  victim.nation = 2;
  world.loans.push_back({CEventHandle(), player.GetHandle(), economy.traders[5], towns[5], 20000});

  const int32_t startMoney = player.GetMoney();
  const CFixed16 startReputation = player.GetReputationFixed(0);
  CWelt& welt = GetWelt();
  for (int day = 1; day <= 365; ++day) {
    for (uint32_t tick = 0; tick < CWelt::kTicksPerDay; ++tick) welt.Tick();
    switch (day) {
      case 40: player.OnShipSunk(victim.GetConvoyHandle()); break;
      case 90: player.SpendInTown(towns[3], 20000, CHaendler::kDonation); break;
      case 150: player.SetLoM(1, 2, 1000); break;
      case 200:
        if (CKontor* largest = CKontor::FindLargestOffice(player.GetFirstKontor(), 255)) largest->Expropriate();
        break;
      default: break;
    }
    CheckBounds(day);
    if (HasFatalFailure()) return;
  }
  EXPECT_NE(player.GetMoney(), startMoney);
  EXPECT_NE(player.GetReputationFixed(0), startReputation);
  EXPECT_EQ(player.GetPlayerData()->GetStatistics().offices, 20);
  // The enterprises kept their workers and paid them.
  EXPECT_LT(player.GetAccount().GetLastDays(CAccount::kWages), 0);
  // The fleet's running costs and sailors were paid.
  EXPECT_LT(player.GetAccount().GetLastDays(CAccount::kShipUpkeep), 0);
  EXPECT_LT(player.GetAccount().GetLastDays(CAccount::kSailors), 0);
}
