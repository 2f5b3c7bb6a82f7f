// The daily world check on a new game: a quiet day and trades pass; money that moves outside
// the accounts' bookings, and a convoy at sea on land, are named with the day and the values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/NavData.h"
#include "support/ProgramWorld.h"
#include "support/CheckFailures.h"
#include "support/WorldCheck.h"

namespace {

TEST(WorldCheck, PassesAQuietDayAndTradesAndNamesMoneyMovedOutsideTheAccountsAndAConvoyOnLand) {
  CProgramWorld program;
  CProgramWorld::RunStages(99);
  CProgramWorld::PreRunAndStart();
  CWorldCheck check;
  for (uint32_t tick = 0; tick < 2 * CWelt::kTicksPerDay; ++tick) GetSynchronisation().DoTick(tick % 8 == 7);
  // The player's convoy sells all it may and buys a little in its town.
  CKonvoi& convoy = *(*GetPlayerHandle()->GetConvoys().begin()).Get();
  ASSERT_TRUE(convoy.GetTown());
  convoy.SellAll();
  int32_t bought = 0;
  for (uint8_t g = 0; g < NGoods::kMarketGoods && !bought; ++g) bought = convoy.BuyGoods(g, 3);
  EXPECT_GT(bought, 0);
  const std::vector<std::string> quiet = check.CheckDay(2);
  for (const std::string& f : quiet) ADD_FAILURE() << f;
  EXPECT_GT(check.Seen().trades, 0);

  CHaendler* computer = nullptr;
  GetWelt().Traders().WalkTakingNextAfter([&](CHaendlerHandle h) {
    if (!computer && !h.Get()->GetAccount().IsActive()) computer = h.Get();
  });
  ASSERT_TRUE(computer);
  computer->GetAccount().Init(computer->GetMoney() + 1, false);
  CHaendler& player = *GetPlayerHandle().Get();
  player.GetAccount().Init(player.GetMoney() + 5, true);
  // A convoy at sea put on a land cell.
  CKonvoi* atSea = nullptr;
  GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle h) {
    if (!atSea && h.Get()->GetState() == SHIPSTATE_ONSEA && h.Get()->IsOnChart()) atSea = h.Get();
  });
  ASSERT_TRUE(atSea);
  // A cell inside the grid with land all round it.
  const CNavData& nav = *GetNavData();
  CMapPos inland(-1, -1);
  for (int16_t y = 2; y + 2 < nav.GetHeight() && inland.x < 0; y += 3)
    for (int16_t x = 2; x + 2 < nav.GetWidth() && inland.x < 0; x += 3) {
      bool land = true;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) land = land && nav.IsBlockedXY(x + dx, y + dy);
      if (land) inland = CMapPos(x, y).FromNavGrid();
    }
  ASSERT_GE(inland.x, 0);
  atSea->SetPositionPos(inland);

  const std::vector<std::string> failures = check.CheckDay(3);
  EXPECT_TRUE(NamesFailure(failures, "day 3: computer trader " + std::to_string(computer->GetHandle().GetValue())));
  EXPECT_TRUE(NamesFailure(failures, "day 3: trader " + std::to_string(player.GetHandle().GetValue()) + " money"));
  EXPECT_TRUE(NamesFailure(failures, "convoy " + std::to_string(atSea->GetHandle().GetValue()))) << failures.size();
}

}  // namespace
