// The cannon decks: the layout at the gun ports of the type's collider, ripple firing and
// reloading, the ammunition change rules, the gunners' skill by rank, the computer's broadside
// decisions with friends in the way, the towers' gun, the player's ammunition from stock, hold
// fire, and the target marking of the commanded ship.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FightFixture.h"
#include "Simulation/Haendler.h"

namespace {

class CannonDeck : public FightFixture {
 protected:
  // The ship stands still at the place.
  static void Stand(CShipLocal& ship, float x, float y, float heading) {
    PlaceAt(ship, x, y, heading);
    ship.Body().speed = 0;
  }
  // A deck of n intact cannons alternating between the sides, round shot loaded and ready.
  static void Cannons(CShipLocal& ship, uint8_t n) {
    CCannonDeck& deck = ship.Deck();
    deck.AllocateCannons(n);
    deck.sideCount[0] = static_cast<uint8_t>((n + 1) / 2);
    deck.sideCount[1] = static_cast<uint8_t>(n / 2);
    for (uint8_t i = 0; i < n; ++i) {
      CCannon& c = deck.GetCannons()[i];
      c.x = i % 2 ? 20.0f : -20.0f;
      c.height = 6;
      c.z = 40.0f - 5.0f * (i / 2);
      c.intact = 1;
    }
    deck.ammo = deck.lastAmmo = NAmmunition::kRoundShot;
    deck.reload[0] = deck.reload[1] = 0;
    deck.nextCannon[0] = deck.nextCannon[1] = CCannonDeck::kIdle;
  }
};

TEST_F(CannonDeck, AShipsCannonsSitInTheMiddlePortsOfItsTypesColliderAlternatingSides) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  const CShipLocal& pirate = *element.battle.GetShip(1);
  const CCannonDeck& deck = pirate.GetCannonDeck();
  const CSchiff& record = *pirate.GetWorldShip();
  ASSERT_GT(record.GetCannons(), 2);
  EXPECT_EQ(deck.count, record.GetCannons());
  EXPECT_EQ(deck.sideCount[0], (deck.count + 1) / 2);
  EXPECT_EQ(deck.sideCount[1], deck.count / 2);
  for (uint8_t i = 0; i < deck.count; ++i) {
    const CCannon& c = deck.GetCannons()[i];
    EXPECT_EQ(c.x > 0, i % 2 == 1) << int(i);
    EXPECT_EQ(c.intact, 1);
    if (i >= 2) {
      EXPECT_LT(c.z, deck.GetCannons()[i - 2].z);  // bow to stern
    }
  }
  EXPECT_FLOAT_EQ(deck.deckHeight, 1.5f * deck.topHeight);
  EXPECT_GT(deck.rigHeight, deck.topHeight);
  EXPECT_LE(deck.hullHeight, deck.topHeight);
}

TEST_F(CannonDeck, ASideRipplesOneCannonATickThenReloadsByCrewAndMorale) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CShipLocal& pirate = *element.battle.GetShip(1);
  Stand(pirate, 4000, 4000, 0);
  Cannons(pirate, 13);
  CCannonDeck& deck = pirate.Deck();
  deck.FireSide(0, 3500, 4000, 6);
  for (int tick = 1; tick <= 7; ++tick) {
    deck.Step(pirate);
    EXPECT_EQ(element.battle.GetBallCount(), tick);
    EXPECT_EQ(deck.nextCannon[1], CCannonDeck::kIdle);  // starboard stays idle
    if (tick < 7) {
      EXPECT_EQ(deck.reload[0], CCannonDeck::kRippleReload);
    }
  }
  const SBattleData& c = GetBattleConstants().battle;
  const int32_t expected = static_cast<int32_t>(pirate.GetCrewFactor() * pirate.GetMoraleFactor() * c.deckLoad / c.msecTS);
  EXPECT_EQ(deck.reload[0], expected);
  EXPECT_EQ(deck.reloadTotal[0], expected);
  deck.Step(pirate);
  EXPECT_EQ(element.battle.GetBallCount(), 7);
  EXPECT_EQ(deck.reload[0], expected - 1);
  // A side still reloading does not start a ripple.
  deck.FireSide(0, 3500, 4000, 6);
  EXPECT_EQ(deck.nextCannon[0], 14);
  // Each ball of the side goes to port, at the other side, with the deck's spread.
  for (uint16_t i = 0; i < 7; ++i) {
    const CBullet& b = element.battle.GetBalls()[i];
    EXPECT_LT(b.vel[0], 0.0f);
    EXPECT_EQ(b.side, 0);  // the pirates are side 1
    EXPECT_EQ(b.kind, NAmmunition::kRoundShot);
  }
  // Knocked-out cannons are passed over.
  deck.reload[1] = 0;
  for (uint8_t i = 1; i < 13; i += 4) deck.GetCannons()[i].intact = 0;
  deck.FireSide(1, 4500, 4000, 6);
  for (int tick = 0; tick < 6; ++tick) deck.Step(pirate);
  EXPECT_EQ(element.battle.GetBallCount(), 7 + 6 - 3);
}

TEST_F(CannonDeck, ChangingAmmunitionDoublesTheReloadAndAHeldKindIsReadyAtOnce) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CShipLocal& pirate = *element.battle.GetShip(1);
  CCannonDeck& deck = pirate.Deck();
  // Before the first tick a change loads at once.
  deck.SetAmmunition(pirate, NAmmunition::kGrapeShot);
  EXPECT_EQ(deck.ammo, NAmmunition::kGrapeShot);
  EXPECT_EQ(deck.reload[0], 0);
  element.battle.Step();
  const int32_t normal = CCannonDeck::ReloadTicks(pirate, 1);
  deck.reload[0] = deck.reload[1] = -5;
  deck.SetAmmunition(pirate, NAmmunition::kChainShot);
  EXPECT_EQ(deck.reload[0], 2 * normal);
  EXPECT_EQ(deck.reload[1], 2 * normal);
  EXPECT_EQ(deck.lastAmmo, NAmmunition::kChainShot);
  // Stop loading: port has reloaded, starboard has not.
  deck.reload[0] = -1;
  deck.reload[1] = 30;
  deck.SetAmmunition(pirate, NAmmunition::kNone);
  EXPECT_EQ(deck.ammo, NAmmunition::kNone);
  EXPECT_EQ(deck.heldAmmo[0], NAmmunition::kChainShot);
  EXPECT_EQ(deck.heldAmmo[1], NAmmunition::kNothingHeld);
  EXPECT_EQ(deck.reload[0], 150);
  // Resuming with the kind port still holds: port is ready at once, starboard reloads.
  deck.ResumeLoading(pirate);
  EXPECT_EQ(deck.ammo, NAmmunition::kChainShot);
  EXPECT_EQ(deck.reload[0], 0);
  EXPECT_EQ(deck.reloadTotal[0], 10);
  EXPECT_EQ(deck.reload[1], normal);
  // A player's ship cannot load a kind its convoy lacks.
  CShipLocal& mine = *element.battle.GetShip(0);
  CKonvoi& convoy = *mine.GetConvoy();
  convoy.RemoveArms(NAmmunition::kGrapeShot, convoy.GetArmsAmount(NAmmunition::kGrapeShot));
  const uint8_t before = mine.GetCannonDeck().ammo;
  mine.Deck().SetAmmunition(mine, NAmmunition::kGrapeShot);
  EXPECT_EQ(mine.GetCannonDeck().ammo, before);
}

TEST_F(CannonDeck, TheComputersGunnersTrainAndAimByThePlayersRank) {
  struct SCase {
    uint32_t rank;
    uint8_t spread;
    float training;
  };
  for (const SCase c : {SCase{0, 10, 0.0f}, SCase{4, 6, std::sin(4 * 0.020943953f)}, SCase{14, 0, std::sin(10 * 0.020943953f)}}) {
    player.Get()->SetRank(c.rank);
    CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
    const CCannonDeck& deck = element.battle.GetShip(1)->GetCannonDeck();
    EXPECT_EQ(deck.spread, c.spread) << c.rank;
    EXPECT_FLOAT_EQ(deck.training, c.training) << c.rank;
    // The player's gunners scatter by their captain's combat skill; they train a little.
    const CCannonDeck& mine = element.battle.GetShip(0)->GetCannonDeck();
    EXPECT_EQ(mine.spread, 2 * (5 - element.battle.GetShip(0)->GetCaptainLevel()));
    EXPECT_FLOAT_EQ(mine.training, 0.0871f);
  }
}

TEST_F(CannonDeck, AFriendNearerInTheArcShieldsTheEnemyBeyondIt) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 2);
  CSeaBattle& battle = element.battle;
  CShipLocal& mine = *battle.GetShip(0);
  CShipLocal& gunner = *battle.GetShip(1);
  CShipLocal& friendly = *battle.GetShip(2);
  Stand(gunner, 4000, 4000, 0);
  Stand(friendly, 4150, 4000, 1.5707964f);
  Stand(mine, 4500, 4000, 1.5707964f);
  Cannons(gunner, 10);
  NGunnery::BroadsideFire(gunner);
  EXPECT_EQ(gunner.GetCannonDeck().nextCannon[1], CCannonDeck::kIdle);
  // Without the friend in the way the starboard battery fires at the player's ship.
  Stand(friendly, 4000, 6000, 1.5707964f);
  sounds.clear();
  NGunnery::BroadsideFire(gunner);
  EXPECT_EQ(gunner.GetCannonDeck().nextCannon[1], 1);
  EXPECT_EQ(gunner.GetCannonDeck().nextCannon[0], CCannonDeck::kIdle);
  EXPECT_EQ(Played(), std::vector<int>{NSeaBattleSound::kBroadsideX3});  // its five cannons
  // It aims at the point ahead of the player's bow, at the height of its own guns.
  EXPECT_NEAR(gunner.GetCannonDeck().firePoint[1][0], 4500 + NShipGeometry::Of(mine.GetShipType()).bow, 0.5f);
  EXPECT_NEAR(gunner.GetCannonDeck().firePoint[1][2], 4000, 0.5f);
  EXPECT_FLOAT_EQ(gunner.GetCannonDeck().firePoint[1][1], gunner.GetCannonDeck().hullHeight);
}

TEST_F(CannonDeck, ATowerFiresAtMostEveryDtowerTicksAndNeverMoves) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CSeaBattle& battle = element.battle;
  SCannonTower tower{40, 60};
  battle.AddTower(tower);
  CShipLocal& gun = *battle.GetShip(tower.slot);
  CShipLocal& mine = *battle.GetShip(0);
  Stand(mine, gun.GetX() + 300, gun.GetY() + 200, 0.3f);
  const float x = gun.GetX(), y = gun.GetY();
  std::vector<int> shots;
  for (int tick = 0; tick < 300; ++tick) {
    const uint16_t before = battle.GetBallCount();
    NGunnery::TowerFire(gun);
    if (battle.GetBallCount() != before) shots.push_back(tick);
  }
  EXPECT_EQ(shots, (std::vector<int>{0, 126, 252}));
  EXPECT_EQ(Count(NSeaBattleSound::kTowerShot), 3);
  EXPECT_EQ(battle.GetBalls()[0].kind, NAmmunition::kTowerBall);
  EXPECT_EQ(battle.GetBalls()[0].side, 0);
  EXPECT_EQ(gun.GetX(), x);
  EXPECT_EQ(gun.GetY(), y);
}

TEST_F(CannonDeck, APlayersShipTakesChainThenRoundThenGrapeFromStock) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CShipLocal& mine = *element.battle.GetShip(0);
  CKonvoi& convoy = *mine.GetConvoy();
  element.battle.Step();
  const auto stock = [&](int chain, int round, int grape) {
    for (uint8_t k : {NAmmunition::kRoundShot, NAmmunition::kGrapeShot, NAmmunition::kChainShot})
      convoy.RemoveArms(k, convoy.GetArmsAmount(k));
    convoy.AddArms(NAmmunition::kChainShot, chain);
    convoy.AddArms(NAmmunition::kRoundShot, round);
    convoy.AddArms(NAmmunition::kGrapeShot, grape);
  };
  struct SCase {
    uint8_t loaded;
    int chain, round, grape;
    uint8_t expected;
  };
  const SCase cases[] = {
      {NAmmunition::kGrapeShot, 5, 5, 5, NAmmunition::kGrapeShot},  // the kind loaded stays
      {NAmmunition::kGrapeShot, 5, 5, 0, NAmmunition::kChainShot},
      {NAmmunition::kGrapeShot, 0, 5, 0, NAmmunition::kRoundShot},
      {NAmmunition::kRoundShot, 0, 0, 5, NAmmunition::kGrapeShot},
      {NAmmunition::kNone, 0, 3, 3, NAmmunition::kRoundShot},
      {NAmmunition::kRoundShot, 0, 0, 0, NAmmunition::kRoundShot},  // nothing in stock: no change
  };
  for (const SCase& c : cases) {
    mine.Deck().ammo = c.loaded;
    stock(c.chain, c.round, c.grape);
    NGunnery::AmmunitionFromStock(mine);
    EXPECT_EQ(mine.GetCannonDeck().ammo, c.expected) << int(c.loaded) << c.chain << c.round << c.grape;
  }
}

TEST_F(CannonDeck, HoldFireStopsLoadingForBoardingAndResumesFromStock) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CSeaBattle& battle = element.battle;
  battle.Step();
  CShipLocal& mine = *battle.GetShip(0);
  CShipLocal& pirate = *battle.GetShip(1);
  ASSERT_EQ(mine.GetState(), SEASHIP_PLAYER);
  const uint8_t loaded = mine.GetCannonDeck().ammo;
  ASSERT_NE(loaded, NAmmunition::kNone);
  sounds.clear();
  battle.HoldFire(true);
  EXPECT_EQ(mine.GetCannonDeck().ammo, NAmmunition::kNone);
  EXPECT_EQ(Played(), std::vector<int>{NSeaBattleSound::kVoiceBoardOrder});
  battle.HoldFire(false);
  EXPECT_NE(mine.GetCannonDeck().ammo, NAmmunition::kNone);
  // The computer's ships stop and resume their own kind.
  pirate.HoldFire(true);
  EXPECT_EQ(pirate.GetCannonDeck().ammo, NAmmunition::kNone);
  pirate.HoldFire(false);
  EXPECT_EQ(pirate.GetCannonDeck().ammo, pirate.GetCannonDeck().lastAmmo);
  EXPECT_NE(pirate.GetCannonDeck().ammo, NAmmunition::kNone);
}

TEST_F(CannonDeck, MarkingKeepsTheSideWithTheBetterTargetAndFiringStartsTheHitCountdown) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 2);
  CSeaBattle& battle = element.battle;
  battle.Step();
  CShipLocal& mine = *battle.GetShip(0);
  CShipLocal& port = *battle.GetShip(1);
  CShipLocal& starboard = *battle.GetShip(2);
  Stand(mine, 4000, 4000, 0);
  Stand(port, 3600, 4000, 0);
  Stand(starboard, 4400, 4000, 0);
  Cannons(mine, 10);
  port.SetState(SEASHIP_ATTACKING);      // m = 8 + 1
  starboard.SetState(SEASHIP_CAPTURED);  // m = 5 + 1
  battle.PrepareShips();
  NGunnery::PlayerAiming(mine);
  EXPECT_EQ(port.GetTargetMarked(), 1u);
  EXPECT_EQ(starboard.GetTargetMarked(), 0u);
  EXPECT_TRUE(battle.GetTargetedSlots() & (1u << port.GetSlot()));
  // The player's broadside goes to the marked ship; every computer ship counts its hits.
  battle.FirePlayerShip();
  EXPECT_EQ(mine.GetCannonDeck().nextCannon[0], 0);
  EXPECT_EQ(mine.GetCannonDeck().nextCannon[1], CCannonDeck::kIdle);
  const uint8_t countdown = static_cast<uint8_t>(ShipTypes().guns[mine.GetShipType()] * 3 / 10);
  EXPECT_EQ(port.Body().hitCountdown, countdown);
  EXPECT_EQ(starboard.Body().hitCountdown, countdown);
  EXPECT_EQ(mine.Body().hitCountdown, 0);
  // Two targets of equal weight are both kept.
  starboard.SetState(SEASHIP_ATTACKING);
  battle.PrepareShips();
  mine.Deck().reload[0] = mine.Deck().reload[1] = 0;
  NGunnery::PlayerAiming(mine);
  EXPECT_EQ(port.GetTargetMarked(), 1u);
  EXPECT_EQ(starboard.GetTargetMarked(), 1u);
}

}  // namespace

namespace {
// A loaded deck may hold 255 cannons: the search for the nearest still ends, on either side.
TEST_F(CannonDeck, TheNearestCannonIsFoundOnAFullDeck) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CShipLocal& pirate = *element.battle.GetShip(1);
  Cannons(pirate, 255);
  CCannonDeck& deck = pirate.Deck();
  for (uint8_t side : {0, 1}) {
    const float point[3] = {side ? 20.0f : -20.0f, 6, 40};
    EXPECT_TRUE(deck.KnockOutNearest(point, side));
    EXPECT_EQ(deck.GetCannons()[side].intact, 0);
  }
  // Too far from every cannon: none is knocked out.
  const float far[3] = {500, 6, 40};
  EXPECT_FALSE(deck.KnockOutNearest(far, 1));
}
}  // namespace
