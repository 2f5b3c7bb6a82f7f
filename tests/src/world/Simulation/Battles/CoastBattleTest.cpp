// The coast battle: the computers' reckoning of a town attack (with the shares that once
// divided by nothing), the side a computer attacks from, the town without defenders, a
// reckoned sea attack carried out, the plunder, a state past the end in a damaged save, and
// the player's attack in a world with nobody to ask.

#include <gtest/gtest.h>

#include <vector>

#include <algorithm>

#include "../ConvoyFixture.h"
#include "../TestTypes.h"
#include "Simulation/Battles/CoastBattle.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"

namespace {

class CoastBattleTest : public ConvoyFixture {
 protected:
  // A computer convoy of the type lying in town 1 (nation 0) with its attack on the town.
  CKonvoi& Attacker(int32_t type, std::initializer_list<uint8_t> ships, int32_t sailors, int32_t cannons) {
    CKonvoi& convoy = world->AddSeaConvoy(type, type == CONVOY_PIRATE ? 4 : 1, Town(1).GetPos(), ships);
    convoy.EnterTown(towns[1]);
    convoy.SetTargetMask(static_cast<uint16_t>(convoy.GetTargetMask() | CKonvoiMapBase::kAttackTown));
    convoy.RemoveSailors(convoy.GetCrew());
    convoy.AddSailors(sailors);
    convoy.RemoveArms(NGoods::KANONEN, convoy.GetArmsAmount(NGoods::KANONEN));
    convoy.AddArms(NGoods::KANONEN, cannons);
    return convoy;
  }
  static CCoastBattle* Coast(CBattleHandle h) {
    CBaseElement* e = h.Get();
    return e && e->GetType() == BATTLE_COAST ? static_cast<CCoastBattle*>(e) : nullptr;
  }
};

TEST_F(CoastBattleTest, TheReckoningOfAComputersAttackKeepsEveryShareWithinWhatItTakesFrom) {
  // Two towers, 40 cannons, a sound convoy of three ships, r 0: x = 1.1, q = 1.21.
  SSeaAttackLosses sea = SeaAttackLosses(2, 40, 100, 0, 3);
  EXPECT_EQ(sea.towers, 1);
  EXPECT_EQ(sea.ships, 3);
  EXPECT_DOUBLE_EQ(sea.hullShare, 0.75);
  // 100 soldiers against 99 sailors, r 0: both lose all, each side half of it; nobody wins.
  SLandAttackLosses land = LandAttackLosses(100, 99, 0);
  EXPECT_EQ(land.defenders, 50);
  EXPECT_EQ(land.attackers, 49);
  EXPECT_FALSE(land.won);
  // Without cannons the ratio is infinite, without soldiers and r 0 it is 0/0: no undefined cast.
  sea = SeaAttackLosses(2, 0, 100, 0, 3);
  EXPECT_EQ(sea.towers, 0);
  EXPECT_EQ(sea.ships, 3);
  EXPECT_DOUBLE_EQ(sea.hullShare, 0.75);
  land = LandAttackLosses(0, 50, 0);
  EXPECT_EQ(land.defenders, 0);
  EXPECT_EQ(land.attackers, 0);
  EXPECT_TRUE(land.won);
}

TEST_F(CoastBattleTest, AComputerAttacksByLandWithFiveTimesTheSoldiersInSailorsAndPiratesBySea) {
  Town(1).SetSoldiers(100);
  world->towns.towers[towns[1].GetValue()] = 2;
  struct SCase {
    int32_t type, sailors, cannons;
    bool sea;
  };
  for (const SCase& c : {SCase{CONVOY_MILITARY, 600, 0, false}, SCase{CONVOY_MILITARY, 400, 41, true},
                         SCase{CONVOY_MILITARY, 400, 40, false}, SCase{CONVOY_PIRATE, 600, 0, true}}) {
    SCOPED_TRACE(c.sailors + c.cannons);
    CKonvoi& convoy = Attacker(c.type, {TYP_FREGATTE, TYP_FREGATTE}, c.sailors, c.cannons);
    NewCoastBattle(convoy.GetHandle());
    CCoastBattle* battle = Coast(convoy.GetBattle());
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->IsSeaSide(), c.sea);
    EXPECT_EQ(battle->GetState(), CCoastBattle::kDefence);
    // No guard and no navy of the town's nation in port: the attack comes at once.
    battle->Step();
    EXPECT_EQ(battle->GetState(), CCoastBattle::kAttack);
    battle->Step();
    EXPECT_EQ(battle->GetState(), c.sea ? CCoastBattle::kSeaAttack : CCoastBattle::kLandAttack);
    GetBattleArray()->Clear();
  }
}

TEST_F(CoastBattleTest, AReckonedSeaAttackNeverSinksTheLastShipAndTheRestLoseThreeQuartersOfTheirHull) {
  world->towns.towers[towns[1].GetValue()] = 2;
  CKonvoi& convoy = Attacker(CONVOY_PIRATE, {TYP_FREGATTE, TYP_FREGATTE, TYP_FREGATTE}, 300, 40);
  NewCoastBattle(convoy.GetHandle());
  CCoastBattle* battle = Coast(convoy.GetBattle());
  ASSERT_NE(battle, nullptr);
  battle->Step();
  battle->Step();
  ASSERT_EQ(battle->GetState(), CCoastBattle::kSeaAttack);
  int32_t hull = 0;
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
    if (const CSchiff* ship = convoy.GetShip(i)) hull = ship->GetHull();
  EXPECT_FALSE(battle->Step());
  EXPECT_EQ(convoy.GetShipCount(), 1);
  const CSchiff* last = nullptr;
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips && !last; ++i) last = convoy.GetShip(i);
  ASSERT_NE(last, nullptr);
  // r decides q: at least 0.75 of the hull goes.
  EXPECT_LE(last->GetHull(), hull - hull * 3 / 4 + 1);
  battle->Step();
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_ONSEA);
  EXPECT_EQ(Coast(convoy.GetBattle()), nullptr);
}

TEST_F(CoastBattleTest, APlunderTakesAllThatFitsOrEachGoodsInProportionDestroyingTwiceAsMuch) {
  CKonvoi& convoy = Attacker(CONVOY_PIRATE, {TYP_FREGATTE}, 100, 0);
  CStadt& town = Town(1);
  for (uint8_t g = 8; g <= 11; ++g) town.AlterGoods(g, 10);
  CCoastBattle::PlunderTown(convoy, town);
  for (uint8_t g = 8; g <= 11; ++g) {
    EXPECT_EQ(convoy.GetGoods(g), 10);
    EXPECT_EQ(town.GetGoods().GetUnits(g), 0);
  }
  // Room for 20 of 40: each goods gives 5 and loses 10.
  CKonvoi& small = Attacker(CONVOY_PIRATE, {TYP_FREGATTE}, 100, 0);
  for (uint8_t g = 8; g <= 11; ++g) town.AlterGoods(g, 10);
  const int32_t room = small.GetCargoCapacity() - small.GetLoad();
  small.AddGoods(0, room - 20);
  CCoastBattle::PlunderTown(small, town);
  for (uint8_t g = 8; g <= 11; ++g) {
    EXPECT_EQ(small.GetGoods(g), 5);
    EXPECT_EQ(town.GetGoods().GetUnits(g), 0);
  }
}

TEST_F(CoastBattleTest, ASavedStatePastTheEndIsRefusedAndAFinishedOneLeavesItsTown) {
  // The player's attack on Tampa, waiting for the side to be chosen.
  CKonvoi& convoy = world->AddTraderConvoy(player, towns[1], {TYP_FREGATTE});
  convoy.SetTargetMask(CKonvoiMapBase::kAttackTown);
  NewCoastBattle(convoy.GetHandle());
  CCoastBattle* battle = Coast(convoy.GetBattle());
  ASSERT_NE(battle, nullptr);
  const std::vector<uint8_t> record = MemStream::SaveTwoPass([&](MemStream& s) { battle->Save(s); });
  const std::vector<uint8_t> section = MemStream::SaveTwoPass([](MemStream& s) { GetBattleArray()->Save(s); });
  const auto at = std::search(section.begin(), section.end(), record.begin(), record.end());
  ASSERT_NE(at, section.end());
  // attacker, convoy, town, question, then the state.
  const size_t state = size_t(at - section.begin()) + 16;
  struct SCase {
    uint32_t state;
    bool refused;
  };
  for (const SCase& c : {SCase{CCoastBattle::kFinished, false}, SCase{9, true}, SCase{0xFFFFFFFF, true}}) {
    SCOPED_TRACE(c.state);
    std::vector<uint8_t> image = section;
    for (int b = 0; b < 4; ++b) image[state + b] = uint8_t(c.state >> (8 * b));
    const std::string failure = LoadFailure([&] {
      MemStream in(image.data(), image.size());
      GetBattleArray()->Load(in, CSynchronisation::kSaveVersion);
    });
    EXPECT_EQ(failure, c.refused ? std::string(CCoastBattle::kSource) + ":" + std::to_string(CCoastBattle::kLineBadState) : "");
    // Whatever was read, a tick later no battle holds the town.
    GetSynchronisation().DoTick(true);
    EXPECT_FALSE(IsBattleAtTown(towns[1]));
  }
}

TEST_F(CoastBattleTest, WithNobodyToChooseTheSideThePlayersAttackIsNotMade) {
  GetWorldServices().questions = nullptr;
  CKonvoi& convoy = world->AddTraderConvoy(player, towns[1], {TYP_FREGATTE});
  convoy.SetTargetMask(CKonvoiMapBase::kAttackTown);
  ASSERT_TRUE(convoy.StarteFahrtZu(towns[0]));
  // The world's ticks: the voyage, the arrival that starts the attack, and after it.
  bool attacked = false;
  int after = 0;
  for (int tick = 0; tick < 20000 && after < 20; ++tick) {
    const uint32_t time = GetWelt().GetGameTime();
    GetSynchronisation().DoTick(true);
    attacked = attacked || Coast(convoy.GetBattle()) != nullptr;
    if (attacked) {
      ++after;
      if (after > 2) {
        EXPECT_GT(GetWelt().GetGameTime(), time) << "the world is held";
      }
    }
  }
  ASSERT_TRUE(attacked);
  EXPECT_EQ(GetBattleArray()->First(), nullptr);
  EXPECT_EQ(convoy.GetState(), SHIPSTATE_ONSEA);
  EXPECT_EQ(convoy.GetBattle().GetIndex(), NHandle::kNoIndex);
}

}  // namespace
