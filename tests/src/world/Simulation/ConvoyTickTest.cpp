// The convoys' per-tick step: deletion when out of sight, arrival in towns (waits, the sneak
// message, smugglers, a course from the open sea), the end of a course at sea and at the
// chart's edge, storms, and the computer trader sent home.

#include <gtest/gtest.h>

#include "ConvoyStepFixture.h"
#include "Simulation/Map/KonvoiMapBase.h"
#include "Simulation/Map/Unwetter.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/TownFlags.h"

namespace {

using ConvoyTickTest = ConvoyStepFixture;

// Open water west of the Florida Keys, and in the gulf west of Tampa.
constexpr CMapPos kSea(1800, 1000);
constexpr CMapPos kGulf(1700, 450);

TEST_F(ConvoyTickTest, DelayedDestructionSparesAConvoySeenOrFighting) {
  struct SCase {
    const char* name;
    bool seen, fighting, survives;
  };
  for (const SCase& c : {SCase{"seen", true, false, true}, SCase{"fighting", false, true, true},
                         SCase{"neither", false, false, false}}) {
    SCOPED_TRACE(c.name);
    CKonvoi& convoy = world->AddSeaConvoy(CONVOY_MISSION, 0, kSea, {TYP_BRIGG});
    const CConvoyHandle handle = convoy.GetHandle();
    convoy.SetConvoyFlags(CONVOY_FLAG_DELAYED_DESTRUCTION);
    if (c.seen) convoy.MarkVisible();
    if (c.fighting) convoy.EnterBattle(CBattleHandle::Make(7, 1));
    convoy.TimeStep();
    EXPECT_EQ(handle.Get() != nullptr, c.survives);
  }
}

TEST_F(ConvoyTickTest, ATransportAtTheEdgeDeliversItsColonialGoodsHomeAndVanishes) {
  CKonvoi& transport = world->AddSeaConvoy(CONVOY_TRANSPORT, 2, CMapPos(4862, 2), {TYP_FLEUTE, TYP_FLEUTE});
  ASSERT_TRUE(transport.IsAtMapEdge());
  const uint8_t goods[] = {NGoods::TABAK, NGoods::FARBEN, NGoods::KAKAO, NGoods::ZUCKER, NGoods::BAUMWOLLE, NGoods::RUM};
  for (int i = 0; i < 6; ++i) transport.AddGoods(goods[i], 10 + i);
  const CConvoyHandle handle = transport.GetHandle();
  ASSERT_TRUE(transport.SailTo(transport.GetPos()));
  EXPECT_TRUE(StepUntil(handle, [&] { return !handle.Get(); }, 3));
  ASSERT_EQ(world->nations.delivered.size(), 1u);
  EXPECT_EQ(world->nations.delivered[0].nation, 2);
  EXPECT_EQ(world->nations.delivered[0].amounts, (std::vector<int32_t>{10, 11, 12, 13, 14}));

  // Away from the edge it first makes for it.
  CKonvoi& fleet = world->AddSeaConvoy(CONVOY_TREASURE, 2, kSea, {TYP_GALEONE});
  ASSERT_TRUE(fleet.SailTo(fleet.GetPos()));
  fleet.TimeStep();
  ASSERT_NE(fleet.GetCourse(), nullptr);
  EXPECT_EQ(fleet.GetHarbourPhase(), 3);
}

TEST_F(ConvoyTickTest, ArrivalWaitsAQuarterDayOrOnceFiveDaysAndAQuarter) {
  // A computer trader keeps the flag and waits 64 ticks.
  CKonvoi& trading = world->AddTraderConvoy(trader, towns[0], {TYP_BRIGG});
  trading.SetTradeDestTown(towns[1]);
  trading.SetConvoyFlags(CONVOY_FLAG_DELAY_5);
  ASSERT_TRUE(trading.StarteFahrtZu(towns[1]));
  ASSERT_TRUE(StepUntilArrived(trading.GetHandle()));
  EXPECT_EQ(trading.GetTownHandle(), towns[1]);
  EXPECT_EQ(trading.GetHarbourWait(), 64u);
  EXPECT_TRUE(trading.GetConvoyFlags() & CONVOY_FLAG_DELAY_5);

  // A transport of nobody, sent from the open sea (no shared town route), waits 1,344 ticks
  // once: the flag is used up.
  CKonvoi& transport = world->AddSeaConvoy(CONVOY_TRANSPORT, 0, kGulf, {TYP_FLEUTE});
  transport.SetConvoyFlags(CONVOY_FLAG_DELAY_5);
  ASSERT_TRUE(transport.StarteFahrtZu(towns[1]));
  EXPECT_EQ(transport.GetRouteTownB(), CStadtHandle());
  ASSERT_TRUE(StepUntilArrived(transport.GetHandle()));
  EXPECT_EQ(transport.GetState(), SHIPSTATE_TOWN);
  EXPECT_EQ(transport.GetTownHandle(), towns[1]);
  EXPECT_EQ(transport.GetHarbourWait(), 1344u);
  EXPECT_FALSE(transport.GetConvoyFlags() & CONVOY_FLAG_DELAY_5);
  EXPECT_TRUE(transport.GetConvoyFlags() & CKonvoi::kFlagEntered);
  EXPECT_EQ(transport.GetHarbourPhase(), 0);
  EXPECT_FALSE(transport.IsOnChart());
  ASSERT_FALSE(world->missions.events.empty());
  EXPECT_EQ(world->missions.events.back().name, "enter");
  EXPECT_EQ(world->missions.events.back().town, towns[1]);
}

TEST_F(ConvoyTickTest, APlayerConvoyNotAdmittedIsToldSoAndASmugglerMeetsTheNavy) {
  player.Get()->SetReputation(1, 0);  // the Florida Keys are French
  for (const bool smuggler : {false, true}) {
    SCOPED_TRACE(smuggler);
    world->messages.clear();
    CKonvoi& convoy = world->AddTraderConvoy(player, towns[1], {TYP_BRIGG});
    if (smuggler) convoy.SetConvoyFlags(CONVOY_FLAG_SMUGGLE);
    ASSERT_TRUE(convoy.StarteFahrtZu(towns[2]));
    ASSERT_TRUE(StepUntilArrived(convoy.GetHandle()));
    EXPECT_EQ(convoy.GetState(), SHIPSTATE_LANDUNG);
    EXPECT_EQ(convoy.GetHarbourWait(), 0u);
    EXPECT_EQ(world->messages, (std::vector<CTraderWorld::SMessage>{{49, int32_t(towns[2].GetValue()), -1, -1}}));
    EXPECT_EQ(smugglerBattles.size(), smuggler ? 1u : 0u);
  }
  // A player convoy sent against a town attacks it on arrival.
  CKonvoi& attacker = world->AddTraderConvoy(player, towns[1], {TYP_BRIGG});
  attacker.SetTargetMask(CKonvoiMapBase::kAttackTown);
  ASSERT_TRUE(attacker.StarteFahrtZu(towns[0]));
  ASSERT_TRUE(StepUntilArrived(attacker.GetHandle()));
  EXPECT_EQ(coastBattles, std::vector<CConvoyHandle>{attacker.GetHandle()});
}

TEST_F(ConvoyTickTest, StormsSpareMissionConvoysAndSinkOthersOffTheChart) {
  GetWelt().SetTime(GetWelt().GetGameTime() + 10);
  const uint32_t now = GetWelt().GetGameTime();
  CKonvoi& mission = world->AddSeaConvoy(CONVOY_MISSION, 0, kSea, {TYP_BRIGG});
  const int32_t hull = mission.GetShip(0)->GetHull();
  mission.OnStorm(CUnwetterHandle(), 100);
  EXPECT_EQ(mission.GetLastStormTick(), 0u);
  EXPECT_EQ(mission.GetShip(0)->GetHull(), hull);

  CKonvoi& navy = world->AddSeaConvoy(CONVOY_MILITARY, 0, kSea, {TYP_FREGATTE});
  navy.OnStorm(CUnwetterHandle(), 100);
  EXPECT_EQ(navy.GetLastStormTick(), now);
  EXPECT_LT(navy.GetShip(0)->GetHull(), navy.GetShip(0)->GetMaxHull());
  EXPECT_TRUE(navy.IsOnChart());
  navy.OnStorm(CUnwetterHandle(), 1000000);
  EXPECT_EQ(navy.GetShipCount(), 0);
  EXPECT_FALSE(navy.IsOnChart());
  const CConvoyHandle handle = navy.GetHandle();
  handle.Get()->TimeStep();
  EXPECT_EQ(handle.Get(), nullptr);
}

TEST_F(ConvoyTickTest, TheWorldTickBringsStormsOverConvoysAndASunkConvoyNeverArrives) {
  CRandom random;
  world->KeepStorms(0, random);  // the storm table, no storm yet
  // Two transports sail west, one under the storm, one in the gulf far from it.
  CKonvoi& sailing = world->AddSeaConvoy(CONVOY_TRANSPORT, 0, kSea, {TYP_FLEUTE});
  CKonvoi& calm = world->AddSeaConvoy(CONVOY_TRANSPORT, 0, kGulf, {TYP_FLEUTE});
  ASSERT_TRUE(sailing.SailTo(CMapPos(1000, 1000)));
  ASSERT_TRUE(calm.SailTo(CMapPos(1000, 450)));
  const CUnwetterHandle storm = CUnwetter::Create(CMapPos(1850, 1000), CMapPos(4700, 1000));
  ASSERT_NE(storm.Get(), nullptr);
  GetWelt().Tick();
  EXPECT_EQ(sailing.GetLastStormTick(), GetWelt().GetGameTime());
  EXPECT_EQ(calm.GetLastStormTick(), 0u);
  EXPECT_LT(calm.GetShip(0)->GetHull(), calm.GetShip(0)->GetMaxHull());  // a tick's wear
  EXPECT_LT(sailing.GetShip(0)->GetHull(), calm.GetShip(0)->GetHull());

  // Sunk in the tick before its course ends in Tampa (a twin shows when that is): it is gone,
  // and Tampa never hears of it.
  const auto sailForTampa = [&] {
    CKonvoi& c = world->AddSeaConvoy(CONVOY_TRANSPORT, 0, CMapPos(1700, 450), {TYP_FLEUTE});
    EXPECT_TRUE(c.SailTo(Town(1).GetPos()));
    return c.GetHandle();
  };
  const CConvoyHandle twin = sailForTampa();
  int ticks = 0;
  ASSERT_TRUE(StepUntil(twin, [&] { return ++ticks, twin.Get()->GetState() != SHIPSTATE_ONSEA; }));
  ASSERT_EQ(Convoy(twin).GetTownHandle(), towns[1]);
  const CConvoyHandle handle = sailForTampa();
  for (int i = 1; i < ticks; ++i) Convoy(handle).TimeStep();
  Convoy(handle).OnStorm(storm, 1000000);
  world->missions.events.clear();
  Convoy(handle).TimeStep();
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_FALSE(Town(1).GetConvoys().Contains(handle));
  for (const convoyfake::SMissionEvent& e : world->missions.events) EXPECT_NE(e.name, "enter");
}

TEST_F(ConvoyTickTest, CoursesEndingAtSeaByType) {
  // A buccaneer away from any town is gone; pirates look for their island; a navy leaving the
  // chart is gone only at its edge.
  CKonvoi& buccaneer = world->AddSeaConvoy(CONVOY_BUCCANEER, 0, kSea, {TYP_FREGATTE, TYP_KORVETTE});
  const CConvoyHandle bucc = buccaneer.GetHandle();
  ASSERT_TRUE(buccaneer.SailTo(CMapPos(1830, 1010)));
  EXPECT_TRUE(StepUntil(bucc, [&] { return !bucc.Get(); }));

  world->islands.Add(CMapPos(2300, 1700));
  CKonvoi& pirates = world->AddSeaConvoy(CONVOY_ISLAND_PIRATE, 4, kSea, {TYP_PIRATENBARKE});
  ASSERT_TRUE(pirates.SailTo(pirates.GetPos()));
  pirates.TimeStep();
  EXPECT_EQ(pirates.GetOwnerIsland().GetIndex(), 0);
  ASSERT_NE(pirates.GetCourse(), nullptr);
  EXPECT_EQ(pirates.GetCourse()->Back(), CMapPos(2300, 1700));

  CKonvoi& navy = world->AddSeaConvoy(CONVOY_MILITARY, 0, kSea, {TYP_FREGATTE});
  navy.SetConvoyFlags(CONVOY_FLAG_LEAVE_MAP);
  const CConvoyHandle leaving = navy.GetHandle();
  ASSERT_TRUE(navy.SailTo(navy.GetPos()));
  navy.TimeStep();
  ASSERT_NE(leaving.Get(), nullptr);  // not at the edge: it makes for it
  ASSERT_NE(navy.GetCourse(), nullptr);
  EXPECT_TRUE(StepUntil(leaving, [&] { return !leaving.Get(); }, 20000));
}

TEST_F(ConvoyTickTest, AComputerTraderWithNowhereToGoSailsHome) {
  CKonvoi& convoy = world->AddSeaConvoy(CONVOY_AI_TRADER, 0, kSea, {TYP_BRIGG});
  ASSERT_EQ(convoy.GetOwner(), CHaendlerHandle());
  trader.Get()->SetHomeTown(towns[3]);
  convoy.SetTrader(trader);
  ASSERT_EQ(convoy.GetTradeDestTown(), CStadtHandle());
  convoy.TimeStep();  // no course, no order, no destination
  EXPECT_EQ(convoy.GetTradeDestTown(), towns[3]);
  ASSERT_NE(convoy.GetCourse(), nullptr);
  EXPECT_EQ(convoy.GetCourse()->Back(), Town(3).GetPos());
  EXPECT_TRUE(Town(3).GetIncomingConvoys().Contains(convoy.GetHandle()));
  EXPECT_NO_THROW(Town(3).UpdateTransAmounts());

  // Once its owner has left the game, its course's end at sea is its end.
  trader.Get()->SetPresent(false);
  const CConvoyHandle handle = convoy.GetHandle();
  ASSERT_TRUE(convoy.SailTo(convoy.GetPos()));
  convoy.TimeStep();
  EXPECT_EQ(handle.Get(), nullptr);
}

TEST_F(ConvoyTickTest, RepairsCountDownAndTellThePlayerWhenDone) {
  CKonvoi& convoy = world->AddTraderConvoy(player, towns[0], {TYP_BRIGG});
  convoy.SetHarbourDelay(3);
  ASSERT_EQ(convoy.GetState(), SHIPSTATE_TOWNREP);
  world->messages.clear();
  convoy.TimeStep();
  convoy.TimeStep();
  EXPECT_TRUE(world->messages.empty());
  convoy.TimeStep();
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_TOWN);
  EXPECT_EQ(world->messages,
            (std::vector<CTraderWorld::SMessage>{{12, int32_t(convoy.GetHandle().GetValue()), -1, -1}}));
}

}  // namespace
