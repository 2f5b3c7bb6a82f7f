// Ship damage, boarding and sinking: the damage of a ball by difficulty, the lost hull with its
// sinking cue, the knocked-out cannons, the flee test, the boarding decision and its start when
// ships touch, the once-a-second boarding fight, capture and the end of a boarding without a
// partner, and the two phases of the wreck going down.

#include <gtest/gtest.h>

#include <vector>

#include "FightFixture.h"

namespace {

// Builds battles through the FightFixture helpers and calls the NShipDamage functions directly,
// with no full battle loop in between except where a test steps the battle. Each test then checks
// three things: the local ship's fields, the world ship it writes back to, and the recorded sounds
// and status events. Most tests first override ini constants with Constants, so ball damage,
// cannon loss and gun counts take known values. The helpers build a ball aimed at a target, stop a
// placed ship so a step cannot carry it off, and expose the world's status event list.
class ShipDamage : public FightFixture {
 protected:
  // The ball copies the target's side and lands 10 units off the target's X. pos[2] carries the
  // target's Y, so pos[1] is the height that decides whether the hit counts as low or high.
  static CBullet Ball(const CShipLocal& target, uint8_t kind, float height) {
    CBullet b;
    b.kind = kind;
    b.side = target.GetSide();
    b.pos[0] = target.GetX() + 10;
    b.pos[1] = height;
    b.pos[2] = target.GetY();
    return b;
  }
  // Speed is zeroed after placing, so a later Step or Collide sees the ships exactly where the
  // test put them.
  static void Stand(CShipLocal& ship, float x, float y, float heading) {
    PlaceAt(ship, x, y, heading);
    ship.Body().speed = 0;
  }
  // Returns the world's list by reference; tests clear it before an action and then read back() or
  // its size.
  std::vector<std::pair<CSchiffHandle, int32_t>>& Events() { return world->shipStatus; }
};

TEST_F(ShipDamage, TheDifficultyWeighsTheHullAndSailDamageOfEachSide) {
  // The multiplier is read as a fraction of 128. Computer ships go 153, 141, 128 across levels 0
  // to 2, and the player's ships go 103, 115, 128. At level 2 both sides take damage unscaled
  // (128/128). At level 0 a computer ship takes 153/128, about 1.2 times.
  EXPECT_EQ(NShipDamage::DifficultyMultiplier(false, 0), 153u);
  EXPECT_EQ(NShipDamage::DifficultyMultiplier(false, 1), 141u);
  EXPECT_EQ(NShipDamage::DifficultyMultiplier(false, 2), 128u);
  EXPECT_EQ(NShipDamage::DifficultyMultiplier(true, 0), 103u);
  EXPECT_EQ(NShipDamage::DifficultyMultiplier(true, 1), 115u);
  EXPECT_EQ(NShipDamage::DifficultyMultiplier(true, 2), 128u);
  // A known round-shot table, so a low hit does nonzero hull and sail damage. P1=0 leaves the
  // cannon chance out of the counts.
  Constants("[Munition]\nMH3=12800\nMS3=2560\nMC3=0\nP1=0\n");
  // Levels 0 and 2 are the two ends of the table, where the sides differ most and not at all.
  for (uint8_t level : {0, 2}) {
    GetGameInfo().m_uLevel = level;
    CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
    // Slot 0 is the player's ship and slot 1 the pirate, so both branches of the first multiplier
    // argument are exercised.
    for (uint8_t slot : {0, 1}) {
      CShipLocal& ship = *element.battle.GetShip(slot);
      // Hull and sail points are snapshotted before the hit, because the checks compare
      // differences.
      const uint32_t hull = ship.GetHull(), sails = ship.Body().sails.points;
      const CBullet b = Ball(ship, NAmmunition::kRoundShot, 1.0f);  // low
      EXPECT_TRUE(NShipDamage::OnBallHit(ship, b));
      const uint32_t m = NShipDamage::DifficultyMultiplier(ship.IsPlayers(), level);
      // The expectation uses integer arithmetic with truncation: a base damage of 100 at
      // multiplier 153 gives 15300 / 128 = 119.
      EXPECT_EQ(hull - ship.GetHull(), b.HullDamage(1) * m / 128) << int(level) << int(slot);
      EXPECT_EQ(sails - ship.Body().sails.points, b.SailDamage(1) * m / 128) << int(level) << int(slot);
      // The world ship's hull must match the local hull after the hit.
      EXPECT_EQ(static_cast<uint32_t>(ship.GetWorldShip()->GetHull()), ship.GetHull());
      // A ball above the deck strikes high: the table's first value.
      EXPECT_FALSE(NShipDamage::OnBallHit(ship, Ball(ship, NAmmunition::kRoundShot, ship.GetCannonDeck().deckHeight + 1)));
    }
  }
}

TEST_F(ShipDamage, AHitTakingTheWholeHullSinksTheShipWithOneCue) {
  // The hull value is far above the 1000 hull set below, so a single low round shot takes the
  // whole hull.
  Constants("[Munition]\nMH3=100000\n");
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CShipLocal& pirate = *element.battle.GetShip(1);
  pirate.Body().hull = 1000;
  // Sounds are cleared so each cue count covers only this one hit.
  sounds.clear();
  NShipDamage::OnBallHit(pirate, Ball(pirate, NAmmunition::kRoundShot, 1.0f));
  EXPECT_EQ(pirate.GetHull(), 0u);
  // On sinking, hullFactor drops to the first entry of the battle constants' table.
  EXPECT_FLOAT_EQ(pirate.Body().hullFactor, GetBattleConstants().battle.hullFactor[0]);
  EXPECT_EQ(pirate.GetState(), SEASHIP_SINKING);
  EXPECT_EQ(pirate.GetWorldShip()->GetHull(), 0);
  EXPECT_EQ(Count(NSeaBattleSound::kSinking), 1);
  EXPECT_EQ(Count(NSeaBattleSound::kVoiceSinkingEnemy), 1);
  EXPECT_EQ(pirate.GetCrew(), 0);
  // Every cannon on the deck is marked not intact once the ship is lost.
  for (uint8_t i = 0; i < pirate.GetCannonDeck().count; ++i) EXPECT_EQ(pirate.GetCannonDeck().GetCannons()[i].intact, 0);
  ASSERT_FALSE(Events().empty());
  // The loss is reported as the last status event, paired with the pirate's world ship handle.
  EXPECT_EQ(Events().back(), std::make_pair(pirate.GetShipHandle(), int32_t{CShipLocal::kEventLost}));
  // A wreck takes no more hits.
  sounds.clear();
  // A ship already sinking reports no hit and plays no cue.
  EXPECT_FALSE(NShipDamage::OnBallHit(pirate, Ball(pirate, NAmmunition::kRoundShot, 1.0f)));
  EXPECT_TRUE(sounds.empty());
}

TEST_F(ShipDamage, ACannonOfTheSideStruckIsKnockedOutUnlessTheTypeCarriesNone) {
  // The cannon chance is set to its largest value, so the first hit is sure to knock out a cannon.
  Constants("[Munition]\nP1=65535\n");
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CShipLocal& pirate = *element.battle.GetShip(1);
  // At heading 0 a ball at X + 10 meets the ship's starboard side.
  Stand(pirate, 4000, 4000, 0);
  const int cannons = pirate.GetWorldShip()->GetCannons();
  NShipDamage::OnBallHit(pirate, Ball(pirate, NAmmunition::kRoundShot, 1.0f));  // to starboard
  int knocked[2] = {0, 0};
  // Cannons are counted by index parity, even indices on one side and odd on the other. A
  // starboard hit must knock out exactly one odd-indexed cannon and no even one.
  for (uint8_t i = 0; i < pirate.GetCannonDeck().count; ++i) knocked[i % 2] += pirate.GetCannonDeck().GetCannons()[i].intact ? 0 : 1;
  EXPECT_EQ(knocked[0], 0);
  EXPECT_EQ(knocked[1], 1);
  // The knocked-out cannon is also taken off the world ship's count.
  EXPECT_EQ(pirate.GetWorldShip()->GetCannons(), cannons - 1);
  // A type without guns never loses one, whatever the chance.
  Constants("[Munition]\nP1=65535\n[FREGATT]\nGuns=0\n[KORVETT]\nGuns=0\n[BRIGG]\nGuns=0\n");
  // These Guns=0 overrides are set after the battle was built, so the test depends on the type's
  // gun count being read at hit time. Twenty hits at full chance leave the count unchanged.
  for (int i = 0; i < 20; ++i) NShipDamage::OnBallHit(pirate, Ball(pirate, NAmmunition::kRoundShot, 1.0f));
  EXPECT_EQ(pirate.GetWorldShip()->GetCannons(), cannons - 1);
}

TEST_F(ShipDamage, AComputerShipFleesWhenOutsailedOrOutgunned) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CShipLocal& mine = *element.battle.GetShip(0);
  CShipLocal& pirate = *element.battle.GetShip(1);
  // WantsToFlee compares against the ordered target, so the pirate is put on the attack against
  // the player's ship first.
  pirate.SetState(SEASHIP_ATTACKING);
  pirate.Order().SetTarget(mine.GetSlot(), 0);
  struct SCase {
    const char* what;
    float ownTop, theirTop;
    uint32_t hull;
    bool neverFlees;
    bool flees;
  };
  // Taken before any case changes the hull, so the whole-hull cases start from the real full
  // value.
  const uint32_t full = pirate.GetHull();
  const SCase cases[] = {
      {"as fast, whole", 1.0f, 1.0f, full, false, false},
      {"far slower", 0.1f, 1.0f, full, false, true},
      {"hull below the target's broadside", 1.0f, 1.0f, 1, false, true},
      {"a treasure fleet never flees", 0.1f, 1.0f, 1, true, false},
  };
  for (const SCase& c : cases) {
    // Top and floor speed are set alike and both factors set to 1, so each ship's effective top
    // speed equals the case value. In "far slower" that is 0.1 against 1.0.
    pirate.Body().maxSpeed = pirate.Body().floorSpeed = c.ownTop;
    pirate.Body().hullFactor = pirate.Body().sails.speedFactor = 1;
    mine.Body().maxSpeed = mine.Body().floorSpeed = c.theirTop;
    mine.Body().hullFactor = mine.Body().sails.speedFactor = 1;
    pirate.Body().hull = c.hull;
    uint8_t kind = pirate.GetKindFlags();
    // The never-flees flag is set or cleared on every case, so one case's flag cannot carry into
    // the next.
    pirate.SetKindFlags(c.neverFlees ? kind | CShipBase::kNeverFlees : kind & ~CShipBase::kNeverFlees);
    EXPECT_EQ(NShipDamage::WantsToFlee(pirate), c.flees) << c.what;
  }
  // Without a target nothing to flee from.
  pirate.Order().Reset();
  EXPECT_FALSE(NShipDamage::WantsToFlee(pirate));
}

TEST_F(ShipDamage, TouchingShipsOfWhichOneWantsToBoardBothBoardInThatTick) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CSeaBattle& battle = element.battle;
  // One step puts the commanded ship into SEASHIP_PLAYER, which the boarding rules below depend
  // on.
  battle.Step();
  CShipLocal& mine = *battle.GetShip(0);
  CShipLocal& pirate = *battle.GetShip(1);
  ASSERT_EQ(mine.GetState(), SEASHIP_PLAYER);
  // The player has stopped loading and both sides have long reloaded: the player boards.
  mine.Deck().ammo = NAmmunition::kNone;
  // Negative reload values count as long reloaded. With no ammunition selected as well, the player
  // wants to board both with and without contact.
  mine.Deck().reload[0] = mine.Deck().reload[1] = -400;
  EXPECT_TRUE(NShipDamage::WantsToBoard(mine, pirate, false));
  EXPECT_TRUE(NShipDamage::WantsToBoard(mine, pirate, true));
  Stand(mine, 4000, 4000, 0);
  // The ships are 30 units apart on the same heading, which Collide treats as touching.
  Stand(pirate, 4030, 4000, 0);
  sounds.clear();
  // A single Collide pass on touching ships sets both to boarding and targets each at the other.
  // It also asks for a replan, plays both boarding cues once and takes in the player's sails.
  battle.GetShoals().Collide(battle.GetSlots());
  EXPECT_EQ(mine.GetState(), SEASHIP_BOARDING);
  EXPECT_EQ(pirate.GetState(), SEASHIP_BOARDING);
  EXPECT_EQ(mine.Order().targetSlot, pirate.GetSlot());
  EXPECT_EQ(pirate.Order().targetSlot, mine.GetSlot());
  EXPECT_TRUE(battle.IsReplanPending());
  EXPECT_EQ(Count(NSeaBattleSound::kVoiceBoardingStart), 1);
  EXPECT_EQ(Count(NSeaBattleSound::kBoarding), 1);
  EXPECT_EQ(mine.Body().sails.setting, 0.0f);
}

TEST_F(ShipDamage, WhoWantsToBoardByStateStrengthAndLoading) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CShipLocal& mine = *element.battle.GetShip(0);
  CShipLocal& pirate = *element.battle.GetShip(1);
  // The pirate's fight strength is taken before any change, so the no-contact check below compares
  // against its starting value.
  const float strength = pirate.GetFightStrength();
  ASSERT_GT(strength, 0.0f);
  pirate.SetState(SEASHIP_ATTACKING);
  // Without contact: only when EnterStr × the other's strength is below its own.
  EXPECT_EQ(NShipDamage::WantsToBoard(pirate, mine, false), 1.2f * mine.GetFightStrength() < strength);
  // On contact with a weaker ship, loaded: it closes first (state 15).
  pirate.Deck().reload[0] = pirate.Deck().reload[1] = 0;
  // This leaves the player's ship one sailor. The strength is recomputed explicitly before it is
  // compared.
  mine.AddCrewLoss(CFixed16::FromInt(mine.GetCrew() - 1));
  mine.ComputeFightStrength();
  ASSERT_LT(mine.GetFightStrength(), pirate.GetFightStrength());
  // On contact with a loaded gun deck the first call declines to board but switches the pirate to
  // closing. The next call, made while closing, accepts.
  EXPECT_FALSE(NShipDamage::WantsToBoard(pirate, mine, true));
  EXPECT_EQ(pirate.GetState(), SEASHIP_CLOSING);
  // Closing, it wants its target or any weaker ship.
  EXPECT_TRUE(NShipDamage::WantsToBoard(pirate, mine, true));
  // Reloaded below Denter the attacker boards on contact at once.
  pirate.SetState(SEASHIP_ATTACKING);
  // With reloads of -151, past the threshold, the same contact boards at once instead of closing
  // first.
  pirate.Deck().reload[0] = pirate.Deck().reload[1] = -151;
  EXPECT_TRUE(NShipDamage::WantsToBoard(pirate, mine, true));
  // A friend, a ship that cannot fight, or no crew of its own: never.
  mine.SetState(SEASHIP_CAPTURED);
  EXPECT_FALSE(NShipDamage::WantsToBoard(pirate, mine, true));
}

TEST_F(ShipDamage, ABoardingPairFightsOnceASecondFromTheLowerSlotBothLosingCrew) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CSeaBattle& battle = element.battle;
  battle.Step();
  CShipLocal& mine = *battle.GetShip(0);
  CShipLocal& pirate = *battle.GetShip(1);
  Stand(mine, 4000, 4000, 0);
  Stand(pirate, 4045, 4000, 0);
  // StartBoarding is called in both directions to pair the ships. Each call alone sets only its
  // first argument.
  NShipDamage::StartBoarding(mine, pirate);
  NShipDamage::StartBoarding(pirate, mine);
  ASSERT_EQ(pirate.GetState(), SEASHIP_BOARDING);
  std::vector<uint32_t> fights;
  // The loop is capped at 100 ticks and stops early once the pirate leaves boarding, for example
  // on capture.
  for (int tick = 0; tick < 100 && pirate.GetState() == SEASHIP_BOARDING; ++tick) {
    const uint16_t a = mine.GetCrew(), b = pirate.GetCrew();
    // The tick is read before Step, so a fight is recorded under the tick at which it ran.
    const uint32_t at = battle.GetBattleTicks();
    battle.Step();
    const bool ownLost = mine.GetCrew() < a, theirsLost = pirate.GetCrew() < b;
    // Both crews fall in the same tick: each fight costs both sides.
    EXPECT_EQ(ownLost, theirsLost) << at;
    if (ownLost) fights.push_back(at);
  }
  ASSERT_GE(fights.size(), 2u);
  // Every fight tick is a multiple of 40, the battle's ticks per second.
  for (uint32_t at : fights) EXPECT_EQ(at % 40, 0u);
}

TEST_F(ShipDamage, ThePlayersShipAndTheDuelShipBoardInTheDuelsStateAnyOtherPairIn10) {
  // The player's commanded ship lies alongside a pirate that is the owner's duel ship, or not.
  for (const bool duelShip : {true, false}) {
    CKonvoi& own = Fleet(true, 1);
    CKonvoi& theirs = Fleet(false, 1);
    CSeaBattle& battle = NewBattle(own, theirs).battle;
    battle.AddShip(own.GetShip(0)->GetHandle(), false);
    // The second AddShip argument marks the pirate as the duel ship.
    battle.AddShip(theirs.GetShip(0)->GetHandle(), duelShip);
    battle.TakeControl(own.GetShip(0)->GetHandle());
    battle.Step();
    CShipLocal& mine = *battle.GetShip(0);
    CShipLocal& pirate = *battle.GetShip(1);
    ASSERT_EQ(mine.GetState(), SEASHIP_PLAYER);
    Stand(mine, 4000, 4000, 0);
    Stand(pirate, 4045, 4000, 0);
    NShipDamage::StartBoarding(mine, pirate);
    NShipDamage::StartBoarding(pirate, mine);
    // The duel's state is used only when the pirate is the duel ship. Any other pair boards in
    // SEASHIP_BOARDING.
    const int32_t state = duelShip ? SEASHIP_BOARDING_ALT : SEASHIP_BOARDING;
    EXPECT_EQ(mine.GetState(), state) << duelShip;
    EXPECT_EQ(pirate.GetState(), state) << duelShip;
  }
}

TEST_F(ShipDamage, ABoardingWithoutPartnerEndsAfterFinEnterStepsAndACrewlessShipIsTaken) {
  // Two pirates, so slot 2 is left free to be boarded later in this test.
  CTestSeaBattle& element = PlayerAgainstPirates(1, 2);
  CSeaBattle& battle = element.battle;
  battle.Step();
  CShipLocal& mine = *battle.GetShip(0);
  CShipLocal& pirate = *battle.GetShip(1);
  // One tick of a boarding ship: lashed to its partner, then the fight.
  const auto boardingStep = [](CShipLocal& ship, float& wanted) {
    NShipDamage::Lash(ship, wanted);
    NShipDamage::BoardingStep(ship);
  };
  pirate.SetState(SEASHIP_BOARDING);
  // With its order reset the boarding ship has no partner, so only the step counter can end the
  // boarding.
  pirate.Order().Reset();
  float wanted = 0;
  // After 25 partnerless steps it still boards. The 26th step sends it back to seeking with full
  // sail.
  for (int tick = 0; tick < 25; ++tick) boardingStep(pirate, wanted);
  EXPECT_EQ(pirate.GetState(), SEASHIP_BOARDING);
  boardingStep(pirate, wanted);
  EXPECT_EQ(pirate.GetState(), SEASHIP_SEEKING);
  EXPECT_EQ(pirate.Body().sails.setting, 1.0f);
  // The player's ship goes back under command when it was commanded.
  mine.SetState(SEASHIP_BOARDING);
  // With the was-commanded flag set, the same 26 steps return the ship to SEASHIP_PLAYER instead
  // of seeking.
  mine.SetWasPlayerControlled(1);
  mine.Order().Reset();
  for (int tick = 0; tick < 26; ++tick) boardingStep(mine, wanted);
  EXPECT_EQ(mine.GetState(), SEASHIP_PLAYER);

  // A boarded ship without crew is taken.
  CShipLocal& other = *battle.GetShip(2);
  mine.SetState(SEASHIP_PLAYER);
  NShipDamage::StartBoarding(mine, other);
  NShipDamage::StartBoarding(other, mine);
  // A loss far beyond the crew leaves the boarded ship with no one aboard.
  other.AddCrewLoss(CFixed16::FromInt(1000));
  // The duel and boarding-mark flags are set first, so the capture can be seen to clear them.
  other.SetTacticFlags(other.GetTacticFlags() | CShipBase::kDuelShip | CShipBase::kBoardingMark);
  // StartBoarding put the player's ship into boarding. It is set back under command, so only the
  // crewless ship's own step is tested.
  mine.SetState(SEASHIP_PLAYER);
  sounds.clear();
  Events().clear();
  NShipDamage::BoardingStep(other);
  EXPECT_EQ(other.GetState(), SEASHIP_CAPTURED);
  EXPECT_EQ(other.GetTacticFlags() & (CShipBase::kDuelShip | CShipBase::kBoardingMark), 0);
  EXPECT_EQ(other.GetWorldShip()->GetSailors(), 0);
  // Capture plays only the boarded voice cue and raises one captured event.
  EXPECT_EQ(Played(), std::vector<int>{NSeaBattleSound::kVoiceShipBoarded});
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0].second, CShipLocal::kEventCaptured);
}

TEST_F(ShipDamage, AWreckSinksIn250TicksPastMinus50AndIsGoneAfterAbout884) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CShipLocal& pirate = *element.battle.GetShip(1);
  // Lose puts the ship into SEASHIP_SINKING, and SinkStep then advances it one tick at a time.
  NShipDamage::Lose(pirate);
  ASSERT_EQ(pirate.GetState(), SEASHIP_SINKING);
  const float bow = NShipGeometry::Of(pirate.GetShipType()).bow;
  int ticks = 0, firstPhase = 0;
  int32_t state = SEASHIP_SINKING;
  // Capped at 2000 ticks, so a wreck that never reaches SEASHIP_GONE fails the checks instead of
  // hanging.
  while (state != SEASHIP_GONE && ticks < 2000) {
    state = NShipDamage::SinkStep(pirate, bow);
    ++ticks;
    // firstPhase holds the last tick still in the first sinking state, which is the length of that
    // phase.
    if (state == SEASHIP_SINKING) firstPhase = ticks;
  }
  EXPECT_NEAR(firstPhase, 250, 1);
  EXPECT_NEAR(ticks, 884, 3);
  // A gone wreck is moved far off the field, past -100000 in X.
  EXPECT_LT(pirate.GetX(), -100000.0f);
  // Lose on a sinking ship changes nothing.
  Events().clear();
  pirate.SetState(SEASHIP_SINKING);
  // Losing a ship that is already sinking raises no further event.
  NShipDamage::Lose(pirate);
  EXPECT_TRUE(Events().empty());
}

}  // namespace
