// A new game of the shipped data, with pirate crews lying in wait off some towns and a second
// player convoy on an automatic route through three towns, runs sixty days with the computer
// traders trading and convoys fighting: every sale and purchase moves the same goods between
// the convoy and the town, the owner paying for what it buys and paid for what it sells (the
// route's trades are watched the same way, day by day); convoys at sea lie on water and carry
// what fits; the route keeps its rules; every battle ends; a save loads back to the same
// image; and two runs of the same seed are the same game.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "Simulation/Battles/BaseElement.h"
#include "Simulation/ComputerTrading.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/ConvoyHooks.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/KonvoiMapBase.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Captain.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "support/ProgramWorld.h"

namespace {

constexpr int kDays = 60;
// Longest life of an automatic battle: the wait before its outcome and a long fight.
constexpr uint32_t kLongestBattle = 4 * CWelt::kTicksPerDay;

struct SRunFigures {
  int trades = 0, goodsMoved = 0, battles = 0, battlesEnded = 0, routeArrivals = 0, routeTrades = 0;
  std::vector<uint8_t> image;
};

// What a convoy and its town hold before a trading decision.
struct SHoldings {
  CStadtHandle town;
  std::array<int32_t, NGoods::CARDWAREN> convoy{}, market{};
  int32_t money = 0;
};

SHoldings Take(const CKonvoi& c) {
  SHoldings h;
  h.town = c.GetTownHandle();
  const CStadt* town = h.town.Get();
  for (uint8_t g = 0; g < NGoods::CARDWAREN; ++g) {
    h.convoy[g] = c.GetGoods(g);
    h.market[g] = town ? town->GetGoods().GetUnits(g) : 0;
  }
  const CHaendler* owner = c.GetPresentOwner().Get();
  h.money = owner ? owner->GetMoney() : 0;
  return h;
}

// The goods that moved, checked to have moved between the two stores; the sign of the money
// change agrees with the direction of the trade.
int Compare(const SHoldings& before, const CKonvoi& c, int direction) {
  const CStadt* town = before.town.Get();
  const CHaendler* owner = c.GetPresentOwner().Get();
  if (!town || !owner) return 0;
  int moved = 0;
  for (uint8_t g = 0; g < NGoods::CARDWAREN; ++g) {
    const int32_t bought = c.GetGoods(g) - before.convoy[g];
    EXPECT_EQ(bought, before.market[g] - town->GetGoods().GetUnits(g)) << "goods " << int(g);
    moved += bought * direction;
    EXPECT_GE(bought * direction, 0) << "goods " << int(g);
  }
  if (moved > 0 && direction > 0) {
    EXPECT_LE(owner->GetMoney(), before.money);
  }
  if (moved > 0 && direction < 0) {
    EXPECT_GE(owner->GetMoney(), before.money);
  }
  return moved;
}

SRunFigures RunSixtyDays() {
  CGameInfo& info = GetGameInfo();
  info.Reset();
  info.m_sFirstName = u"Anne";
  info.m_sSurname = u"Bonny";
  info.m_iStartTown = -1;
  info.m_uLevel = 2;
  CProgramWorld::RunStages(4242);
  CProgramWorld::PreRunAndStart();
  CSynchronisation& sync = GetSynchronisation();
  sync.Resume();
  // No pirates' island sends its crews out yet: armed pirates lie in wait off every fifth town.
  std::vector<CConvoyHandle> crews;
  int town = 0;
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle h) {
    if (town++ % 5 != 0) return;
    const CSchiffHandle first = CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_KORVETTE);
    CKonvoi& pirates = *CConvoyCreate::NewKonvoiAtSea(RandomFreeSeaPosNear(h.Get()->GetPos()), first, CONVOY_PIRATE, 4).Get();
    pirates.AddShip(CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_PIRATENBARKE));
    pirates.UpdateComposition();
    pirates.FullyEquip();
    pirates.ChooseEscortShips();
    crews.push_back(pirates.GetHandle());
  });
  // Each day a crew without prey goes for the nearest computer trader at sea within its reach.
  const auto hunt = [&] {
    for (CConvoyHandle crew : crews) {
      CKonvoi* pirates = crew.Get();
      if (!pirates || pirates->GetState() != SHIPSTATE_ONSEA || pirates->GetAttackTarget().Get()) continue;
      CConvoyHandle prey;
      int32_t nearest = CKonvoi::kScanRangeSq;
      GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle h) {
        const CKonvoi& c = *h.Get();
        if (c.GetType() != CONVOY_AI_TRADER || !c.IsOnChart()) return;
        if (const int32_t d = pirates->DistanceSqTo(h); d < nearest) {
          nearest = d;
          prey = h;
        }
      });
      if (prey.Get()) pirates->AI_SetAttackTarget(prey);
    }
  };

  // The player's second convoy, in the town of his first, on a route through it and the two
  // towns nearest to it.
  CHaendler& player = *GetPlayerHandle().Get();
  const CStadtHandle home = (*player.GetConvoys().begin()).Get()->GetTownHandle();
  std::vector<std::pair<int32_t, CStadtHandle>> near;
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle h) {
    if (!(h == home) && h.Get()->GetNation() < 4)
      near.push_back({h.Get()->GetPos().DistanceSq(home.Get()->GetPos()), h});
  });
  std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const CConvoyHandle routed = CConvoyCreate::NewKonvoiFromShip(CreateSchiff(home, player.GetHandle(), TYP_FLEUTE), CCaptainHandle());
  CKonvoi& trader = *routed.Get();
  trader.HireSailors(20);
  trader.GetCaptainHandle().Get()->SetLevels(2, 2, 1);
  CAutoTradeLogic& route = *trader.GetAutoTradeRoute();
  for (CStadtHandle town : {home, near[0].second, near[1].second}) route.AddStation(town);
  // Settlers sold to a town that needs them go uncounted; this route carries none.
  route.SetGoodEnabled(NGoods::SIEDLER, false);
  route.SetActive(true, 0);
  EXPECT_TRUE(route.IsActive());

  SRunFigures figures;
  SConvoyHooks& hooks = GetConvoyHooks();
  hooks.sellAll = [&](CKonvoi& c) {
    const SHoldings before = Take(c);
    CComputerTrading::AI_SellAll(c);
    const int moved = Compare(before, c, -1);
    figures.trades += moved > 0;
    figures.goodsMoved += moved;
  };
  hooks.planTrade = [&](CKonvoi& c) {
    const SHoldings before = Take(c);
    const bool planned = CComputerTrading::AI_PlanTrade(c);
    const int moved = Compare(before, c, 1);
    figures.trades += moved > 0;
    figures.goodsMoved += moved;
    // A town that wants nobody is never the destination chosen.
    if (const CStadt* to = c.GetTradeDestTown().Get(); planned && to && !(to->GetHandle() == before.town)) {
      EXPECT_FALSE(to->HasState(NTownState::kStayAway));
    }
    return planned;
  };

  std::map<uint32_t, uint32_t> born;  // battle → the tick it was first seen
  const CNavData* nav = GetNavData();
  for (int day = 0; day < kDays; ++day) {
    hunt();
    for (uint32_t t = 0; t < CWelt::kTicksPerDay; ++t) {
      const uint32_t was = GetWelt().GetGameTime();
      // The route's own figures account for every barrel its convoy takes on or gives off.
      const SHoldings before = Take(trader);
      const int32_t loaded = route.GetFigure(CAutoTradeLogic::kLoaded, CAutoTradeLogic::kCurrent);
      const int32_t unloaded = route.GetFigure(CAutoTradeLogic::kUnloaded, CAutoTradeLogic::kCurrent);
      const uint8_t visits = route.GetVisits(CAutoTradeLogic::kCurrent);
      sync.DoTick(t % 8 == 7);
      if (route.GetVisits(CAutoTradeLogic::kCurrent) == visits && trader.GetState() == SHIPSTATE_TOWN) {
        int32_t gained = 0;
        for (uint8_t g = 0; g < NGoods::CARDWAREN; ++g) gained += trader.GetGoods(g) - before.convoy[g];
        EXPECT_EQ(gained, route.GetFigure(CAutoTradeLogic::kLoaded, CAutoTradeLogic::kCurrent) - loaded -
                              (route.GetFigure(CAutoTradeLogic::kUnloaded, CAutoTradeLogic::kCurrent) - unloaded));
        figures.routeTrades += gained != 0;
      }
      figures.routeArrivals += route.GetVisits(CAutoTradeLogic::kCurrent) != visits;
      const uint32_t now = GetWelt().GetGameTime();
      EXPECT_EQ(now, was + 1) << "a battle holds the world";
      std::map<uint32_t, uint32_t> alive;
      for (CBaseElement* e = GetBattleArray()->First(); e; e = GetBattleArray()->Next(e->GetHandle())) {
        const uint32_t h = e->GetHandle().GetValue();
        alive[h] = born.count(h) ? born[h] : now;
        if (!born.count(h)) figures.battles += e->GetType() == BATTLE_AUTO;
        EXPECT_LT(now - alive[h], kLongestBattle) << "a battle that does not end, type " << int(e->GetType());
      }
      for (const auto& [h, since] : born) figures.battlesEnded += alive.count(h) == 0;
      born = alive;
    }
    SCOPED_TRACE("day " + std::to_string(day));
    EXPECT_TRUE(route.IsActive());
    EXPECT_LE(route.GetStationCount(), route.GetCapacity());
    EXPECT_TRUE(route.GetCurrentStation() < route.GetStationCount() || route.GetCurrentStation() == CAutoTradeLogic::kNone);
    GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle h) {
      const CKonvoi& c = *h.Get();
      EXPECT_LE(c.GetLoad(), c.GetCargoCapacity());
      for (uint8_t g = 0; g < NGoods::CARDWAREN; ++g) EXPECT_GE(c.GetGoods(g), 0);
      if (c.GetState() != SHIPSTATE_ONSEA || !c.IsOnChart() || !nav) return;
      // On water, or within one navigation cell of it (the route's own slack).
      const CMapPos p = c.GetPos();
      bool water = false;
      for (int dy = -4; dy <= 4 && !water; dy += 4)
        for (int dx = -4; dx <= 4 && !water; dx += 4)
          water = nav->IsSea(CMapPos(static_cast<int16_t>(p.x + dx), static_cast<int16_t>(p.y + dy)));
      EXPECT_TRUE(water) << "convoy type " << c.GetType() << " at " << p.x << "," << p.y;
    });
    if (::testing::Test::HasFailure()) break;
  }
  hooks.sellAll = [](CKonvoi& c) { CComputerTrading::AI_SellAll(c); };
  hooks.planTrade = [](CKonvoi& c) { return CComputerTrading::AI_PlanTrade(c); };
  EXPECT_TRUE(route.IsStatisticsValid());
  figures.image = CProgramWorld::SaveImage();
  std::vector<uint8_t> copy = figures.image;
  MemStream in(copy.data(), copy.size());
  sync.LoadFromStream(in, false);
  EXPECT_TRUE(CProgramWorld::SaveImage() == figures.image) << "a save that loads back differently";
  EXPECT_TRUE(routed.Get() && routed.Get()->HasActiveAutoTradeRoute());
  return figures;
}

TEST(ComputerConvoys, ANewGameRunsSixtyDaysInWhichTheTradersTradeAndConvoysFightToTheEnd) {
  CProgramWorld program;
  const SRunFigures first = RunSixtyDays();
  ASSERT_FALSE(HasFailure());
  EXPECT_GT(first.trades, 100);
  EXPECT_GT(first.goodsMoved, 1000);
  EXPECT_GT(first.battles, 0);
  EXPECT_GT(first.battlesEnded, 0);
  EXPECT_GT(first.routeArrivals, 6);
  EXPECT_GT(first.routeTrades, 3);
  const SRunFigures second = RunSixtyDays();
  EXPECT_EQ(second.trades, first.trades);
  EXPECT_EQ(second.battles, first.battles);
  EXPECT_TRUE(second.image == first.image) << "two runs of one seed differ";
}

}  // namespace
