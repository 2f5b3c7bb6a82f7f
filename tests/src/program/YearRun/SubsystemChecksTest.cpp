// The later subsystems' daily checks on a new game with the islands of the highest rank and a
// routed convoy: a day of play passes; then each planted fault is named with the day, the
// object and the values, and nothing else is.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Simulation/Events/EventTownDay.h"
#include "Simulation/Events/EventTownCalamities.h"
#include "Simulation/Nation.h"
#include "Simulation/Towns/PiratesIslands.h"
#include "Simulation/Towns/TownFlags.h"
#include "missions/npc/NPCHandler.h"
#include "support/RoutedConvoy.h"
#include "support/SubsystemChecks.h"
#include "support/YearRun.h"

namespace {

class SubsystemChecksTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { CYearRun::ReleaseProgram(); }
};

TEST_F(SubsystemChecksTest, PassADayOfPlayAndNameEachPlantedFault) {
  CYearRun run;
  run.StartNewGame();
  EnsurePiratesIslandCount(7);
  const CConvoyHandle routed = MakeRoutedConvoy();
  CSubsystemChecks checks;
  checks.WatchRoute(routed);
  run.RunDay();
  for (const std::string& f : checks.Check(1)) ADD_FAILURE() << f;

  // Events: a second day of one town, a second calamities instance.
  const CStadtHandle town = routed.Get()->FindAutoTradeRoute()->GetStation(0)->GetTown();
  std::vector<uint8_t> record(13);
  MemStream out(record.data(), record.size());
  town.MemoryWrite(out);
  MemStream in(record.data(), record.size());
  auto day = std::make_unique<CEventTownDay>();
  day->Load(in, 2000);
  day.release()->Schedule(GetWelt().GetGameTime() + 1);
  (new CEventTownCalamities)->Schedule(GetWelt().GetGameTime() + 1);
  // Letters: a chronicle entry in a mailbox too.
  LetterHandler& letters = GetLetterHandler();
  ASSERT_GT(letters.GetChronicle().GetCount(), 0u);
  const CLetterHandle entry = *letters.GetChronicle().begin();
  GetPlayerHandle().Get()->GetLetters().Append(entry);
  // Islands: a nest used twice, a convoy its island does not list.
  CPiratesIsland& island = *CIslandHandle::GetTable()->First();
  NestTableB().IncUse(island.GetNestIndex());
  const CSchiffHandle ship = CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_PIRATENBARKE);
  ship.Get()->LieAtIsland(island.GetHandle());
  CKonvoi& pirates = *CConvoyCreate::NewKonvoiAtIsland(island.GetHandle(), ship).Get();
  island.GetIslandConvoys().Remove(pirates.GetHandle());
  // The route: a trade of its convoy that the route's figures miss, and a station trading
  // settlers, which the route has switched off.
  CAutoTradeLogic& route = *routed.Get()->GetAutoTradeRoute();
  SMarketTrade trade;
  trade.convoy = routed;
  trade.town = route.GetStation(route.GetCurrentStation())->GetTown();
  trade.units = 2;
  GetWorldObservers().trade(trade, false);
  GetWorldObservers().trade(trade, true);
  route.GetStation(1)->SetGoodState(NGoods::SIEDLER, AUTOTRADE_GOOD_AUTOMATIC, CAutoTradeLogic::kAllGoods);

  // Characters: a viceroy gone from his seat into a plain town of his nation.
  CNPC* viceroy = nullptr;
  for (CNPC* npc = GetNPCHandler()->GetFirst(); npc && !viceroy; npc = GetNPCHandler()->GetNext(npc->GetHandle()))
    if (npc->GetType() == CNPC::TYPE_VICEROY) viceroy = npc;
  ASSERT_NE(viceroy, nullptr);
  CStadtHandle plain;
  for (CStadtHandle t : GetWelt().GetNation(viceroy->GetNation())->GetTowns())
    if (!t->HasFlags(NTownFlags::kGovernorSeat) && !t->HasFlags(NTownFlags::kViceroySeat) && !plain.Get()) plain = t;
  ASSERT_TRUE(viceroy->SetTown(plain));

  const std::vector<std::string> failures = checks.Check(2);
  const std::string r = std::to_string(routed.GetValue());
  EXPECT_TRUE(NamesFailure(failures, "day 2: event class 7 exists 2 times for " + std::to_string(town.GetValue())));
  EXPECT_TRUE(NamesFailure(failures, "day 2: event class 9 exists 2 times"));
  EXPECT_TRUE(NamesFailure(failures, "entry " + std::to_string(entry.GetValue())));
  EXPECT_TRUE(NamesFailure(failures, "lies in 2 lists (chronicle) (mailbox " + std::to_string(GetPlayerHandle().GetValue()) + ")"));
  EXPECT_TRUE(NamesFailure(failures, "nest " + std::to_string(island.GetNestIndex()) + " is used 1 and 2 times"));
  EXPECT_TRUE(NamesFailure(failures, "convoy " + std::to_string(pirates.GetHandle().GetValue()) + " of type 3 is not in the list"));
  EXPECT_TRUE(NamesFailure(failures, "the route of convoy " + r + " counted 0 barrels, its trades 2"));
  EXPECT_TRUE(NamesFailure(failures, "the route of convoy " + r + ": station 1 goods 19 at position"));
  EXPECT_TRUE(NamesFailure(failures, "viceroy " + std::to_string(viceroy->GetHandle().GetValue()) + " stands in no seat"));
  EXPECT_TRUE(NamesFailure(failures, "nation " + std::to_string(viceroy->GetNation()) + " has 0 viceroys in 1 seats"));
  EXPECT_EQ(failures.size(), 9u);
}

}  // namespace
