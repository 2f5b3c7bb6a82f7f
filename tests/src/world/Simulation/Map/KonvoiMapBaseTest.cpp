// The map side of a convoy and the choices computer convoys make on the chart.

#include <gtest/gtest.h>

#include "../ConvoyFixture.h"
#include "Simulation/Map/DistanceMap.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Welt.h"

namespace {

class KonvoiMapBaseTest : public ConvoyFixture {
 protected:
  CKonvoi& At(CMapPos pos) {
    CKonvoi& convoy = world->AddSeaConvoy(CONVOY_MISSION, 0, pos, {TYP_BRIGG});
    convoy.SnapTo(pos);
    return convoy;
  }
};

TEST_F(KonvoiMapBaseTest, TheMapEdgeIsTheTopRightOfTheChart) {
  struct SCase {
    int16_t x, y;
    bool edge;
  };
  for (const SCase& c : {SCase{2600, 1, true}, SCase{2600, 2, false}, SCase{2599, 0, false}, SCase{4862, 3000, true},
                         SCase{4862, 3001, false}, SCase{4861, 1500, false}, SCase{4861, 0, true}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(At(CMapPos(c.x, c.y)).IsAtMapEdge(), c.edge);
  }
}

TEST_F(KonvoiMapBaseTest, ExitsLieOnTheEdgeNearestTheWayOut) {
  for (int i = 0; i < 200; ++i) {
    const CMapPos exit = RandomMapEdgePos(CMapPos(100, 100));
    EXPECT_GE(exit.x, 2600);
    EXPECT_LE(exit.x, 3731);
    EXPECT_EQ(exit.y, 0);
    const CMapPos east = RandomMapEdgePos(CMapPos(4500, 3500));
    EXPECT_EQ(east.x, 4863);
    EXPECT_GE(east.y, 1500);
    EXPECT_LT(east.y, 3000);
    CKonvoi& convoy = At(exit);
    EXPECT_TRUE(convoy.IsAtMapEdge());
    CConvoyCreate::DeleteKonvoi(convoy.GetHandle());
  }
}

TEST_F(KonvoiMapBaseTest, PiratesRaidALargeUnguardedTownOnceInTwentyDays) {
  CKonvoi& pirate = At(Town(1).GetPos());
  const auto decide = [&](int32_t cannons) {
    pirate.SetTargetMask(0);
    pirate.DecideRaidTown(towns[1], cannons);
    return (pirate.GetTargetMask() & CKonvoiMapBase::kAttackTown) != 0;
  };
  ASSERT_GT(Town(1).GetWealthLevel(), 3);
  world->towns.towers[towns[1].GetValue()] = 2;
  EXPECT_FALSE(decide(40));  // 20 cannons for every tower are not enough
  EXPECT_TRUE(decide(41));
  world->islands.lastRaid = GetWelt().GetGameTime() - 5120;
  EXPECT_FALSE(decide(41));
  world->islands.lastRaid = GetWelt().GetGameTime() - 5121;
  EXPECT_TRUE(decide(41));
  // A military convoy lying in the town guards it.
  const CConvoyHandle navy = CConvoyCreate::NewKonvoiMilitaryForTown(towns[1]);
  EXPECT_FALSE(decide(41));
  CConvoyCreate::DeleteKonvoi(navy);
  EXPECT_TRUE(decide(41));
  EXPECT_FALSE([&] {
    pirate.SetTargetMask(CKonvoiMapBase::kAttackTown);
    pirate.DecideRaidTown(CStadtHandle(), 100);
    return pirate.GetTargetMask() & CKonvoiMapBase::kAttackTown;
  }());
}

TEST_F(KonvoiMapBaseTest, AnAttackNeedsAWarALargeTownAndMoreGunsOrMen) {
  CKonvoi& convoy = At(Town(2).GetPos());
  world->towns.towers[towns[2].GetValue()] = 1;
  Town(2).SetSoldiers(300);
  struct SCase {
    bool war;
    int32_t cannons, crew;
    bool attack;
  };
  for (const SCase& c : {SCase{false, 100, 1000, false}, SCase{true, 20, 300, false}, SCase{true, 21, 0, true},
                         SCase{true, 0, 301, true}}) {
    world->wars.clear();
    if (c.war) world->wars.insert({0, 1});
    convoy.DecideTownAttack(towns[2], c.cannons, c.crew, 0);
    EXPECT_EQ((convoy.GetTargetMask() & CKonvoiMapBase::kAttackTown) != 0, c.attack);
  }
}

TEST_F(KonvoiMapBaseTest, TheTargetMaskFollowsWarsStrengthAndThePlayersStanding) {
  CKonvoi& convoy = At(Town(0).GetPos());
  world->wars.insert({0, 2});
  convoy.SetTargetMaskForNation(0);
  EXPECT_EQ(convoy.GetTargetMask(), 0x10 | 0x4);  // pirates and Holland
  // Strong (more than 1.2 military convoys a town): the enemies' high bits too.
  for (int i = 0; i < 3; ++i) CConvoyCreate::NewKonvoiMilitaryForTown(towns[0]);
  convoy.SetTargetMaskForNation(0);
  EXPECT_EQ(convoy.GetTargetMask(), 0x10 | 0x4 | (0x4 << 7));
  // A player without standing with the nation is attacked instead of the pirates.
  player.Get()->SetStartReputation(0, CFixed16::FromInt(10), CFixed16::FromInt(1));
  convoy.SetTargetMaskForNation(0);
  EXPECT_EQ(convoy.GetTargetMask(), 0x20 | 0x4 | (0x4 << 7));
}

TEST_F(KonvoiMapBaseTest, ANationWithoutTownsSendsItsNavyToAnEnemyTown) {
  world->wars.insert({1, 2});
  // France holds the Florida Keys; its navy goes there.
  EXPECT_EQ(PickTownForMilitaryConvoy(1), towns[2]);
  Town(2).AddToNation(3, false);  // now Spanish
  EXPECT_EQ(PickTownForMilitaryConvoy(1), towns[3]);  // New Orleans, Dutch, at war with France
  // A nation's navy is spread over its towns.
  const CStadtHandle first = PickTownForMilitaryConvoy(0);
  CConvoyCreate::NewKonvoiMilitary(0, CMapPos(2000, 1000), first.GetValue());
  const CStadtHandle second = PickTownForMilitaryConvoy(0);
  EXPECT_NE(first, second);
  EXPECT_EQ(Town(0).GetNation(), 0);
  EXPECT_TRUE(second == towns[0] || second == towns[1]);
}

TEST_F(KonvoiMapBaseTest, AnApproachingConvoyComesCloserInSixteenTicks) {
  CKonvoi& watcher = At(CMapPos(2400, 1600));
  CKonvoi& other = At(CMapPos(2300, 1600));
  EXPECT_TRUE(watcher.IsApproaching(other));  // no course
  other.SetCourseTo(CMapPos(2200, 1600));
  other.MoveStep();  // under way, westward
  EXPECT_FALSE(watcher.IsApproaching(other));
  other.SetCourseTo(CMapPos(2390, 1600));
  other.MoveStep();
  EXPECT_TRUE(watcher.IsApproaching(other));
}

TEST_F(KonvoiMapBaseTest, PiratesLurkOnTheRoutesOfANation) {
  world->AddTownAt(0, s_pChart->positions[4]);  // Port St. Joe, between Pensacola and Tampa
  GetWelt().Towns().WalkTakingNextAfter([](CStadtHandle town) { GetDistanceMap().AddTown(town); });
  CStadtHandle town = towns[0];
  for (int i = 0; i < 20; ++i) {
    const CMapPos p = RandomSeaPosOnNationRoute(town);
    EXPECT_TRUE(NavData().IsSea(p));
    ASSERT_NE(town.Get(), nullptr);
    EXPECT_EQ(town.Get()->GetNation(), 0);
  }
  const CMapPos free = RandomFreeSeaPosNear(Town(1).GetPos());
  EXPECT_TRUE(NavData().IsSea(free));
  EXPECT_LE(free.DistanceSq(Town(1).GetPos()), 140 * 140);
}

}  // namespace
