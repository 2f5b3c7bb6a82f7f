// The sea battle model: the arena's wind and shoals, the fifteen slots, the sides, the end of
// a battle from the ships' status bits, the winner, the boarding result, the player's ship and
// the player taking command of another ship.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/SfxPlayer.h"
#include "SeaBattle/SeaBattleSounds.h"
#include "SeaBattle/ShipSteering.h"
#include "SeaBattleFixture.h"
#include "Simulation/Random.h"
#include "Simulation/Welt.h"

namespace {

class SeaBattleModel : public SeaBattleFixture {
 protected:
  // How many numbers the synchronisation object's generator gave since it was seeded.
  static int DrawsSince(uint32_t seed) {
    const uint32_t next = GetSynchronisation().GetRandom().Next();
    CRandom replay;
    replay.Seed(seed);
    for (int n = 0; n < 1000; ++n)
      if (replay.Next() == next) return n;
    return -1;
  }
};

TEST_F(SeaBattleModel, AHarbourArenasWindBlowsFromTheSeaWithin85Steps) {
  uint32_t lowest = 255, highest = 0;
  for (int i = 0; i < 2000; ++i) {
    CSeaBattle battle;
    battle.SetupArena(true, 2, 255);
    lowest = std::min<uint32_t>(lowest, battle.GetWindByte());
    highest = std::max<uint32_t>(highest, battle.GetWindByte());
    ASSERT_EQ(battle.GetWidth(), 4352u);
    ASSERT_EQ(battle.GetHeight(), 3842u);
    ASSERT_EQ(battle.GetShoals().GetCount(), 0);
    ASSERT_FLOAT_EQ(battle.GetWindAngle(), battle.GetWindByte() * CSeaBattle::kByteAngle);
  }
  EXPECT_EQ(lowest, 150u);
  EXPECT_EQ(highest, 234u);
}

TEST_F(SeaBattleModel, TheSeaVariantsThirdDecidesTheShoalBudget) {
  struct SCase {
    uint8_t first, last;
    int budget;
  };
  for (const SCase& t : {SCase{0, 4, 12}, SCase{5, 9, 6}, SCase{10, 14, 0}}) {
    for (uint8_t variant = t.first; variant <= t.last; ++variant) {
      for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "variant " << int(variant) << " seed " << seed);
        GetSynchronisation().GetRandom().Seed(seed);
        CSeaBattle battle;
        battle.SetupArena(false, 255, variant);
        EXPECT_EQ(battle.GetWidth(), 8000u);
        const int placed = battle.GetShoals().GetCount();
        const int draws = DrawsSince(seed);
        ASSERT_EQ(draws % 2, 0);
        const int attempts = draws / 2;
        // A placed shoal costs two of the budget, a refused place one.
        EXPECT_LE(placed, t.budget / 2);
        EXPECT_LE(attempts, t.budget);
        if (t.budget > 0) {
          EXPECT_GE(placed + attempts, t.budget);
          EXPECT_LE(placed + attempts, t.budget + 1);
        } else {
          EXPECT_EQ(attempts, 0);
        }
      }
    }
  }
}

TEST_F(SeaBattleModel, TheSixteenthShipFindsNoSlotAndChangesNothing) {
  CKonvoi& mine = Fleet(true, 10);
  CKonvoi& theirs = Fleet(false, 10);
  CTestSeaBattle& element = NewBattle(mine, theirs);
  std::vector<uint8_t> slots = AddShips(element.battle, mine);
  for (uint32_t i = 0; i < 5; ++i) slots.push_back(element.battle.AddShip(theirs.GetShipHandle(i), false));
  EXPECT_EQ(slots, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  const std::vector<uint8_t> before = Saved(element.battle);
  EXPECT_EQ(element.battle.AddShip(theirs.GetShipHandle(5), false), CSeaBattle::kNoSlot);
  EXPECT_EQ(Saved(element.battle), before);
  EXPECT_EQ(element.battle.GetShip(15), nullptr);
  EXPECT_EQ(element.battle.GetShip(200), nullptr);
  SCannonTower tower{3, 4};
  element.battle.AddTower(tower);
  EXPECT_EQ(tower.slot, CShipLocal::kUnused);
}

TEST_F(SeaBattleModel, TheFirstShipAddedDecidesThePlayersSide) {
  CKonvoi& mine = Fleet(true, 1);
  CKonvoi& theirs = Fleet(false, 1);
  {
    CTestSeaBattle& element = NewBattle(theirs, mine);  // the pirates attack: they are side 0
    EXPECT_EQ(element.battle.GetPlayerSide(), CSeaBattle::kNoSide);
    element.battle.AddShip(theirs.GetShipHandle(0), false);
    EXPECT_EQ(element.battle.GetPlayerSide(), 1);
    element.battle.AddShip(mine.GetShipHandle(0), false);
    EXPECT_EQ(element.battle.GetShip(1)->GetSide(), 1);
    EXPECT_EQ(element.battle.GetPlayerSide(), 1);
  }
}

TEST_F(SeaBattleModel, AddingAShipThatIsInNoConvoyIsRefusedAndLeavesTheSlotFree) {
  CKonvoi& mine = Fleet(true, 1);
  CTestSeaBattle& element = NewBattle(mine, Fleet(false, 1));
  const CSchiffHandle lying = CreateSchiff(towns[1], player, TYP_BRIGG);
  EXPECT_EQ(ThrownText([&] { element.battle.AddShip(lying, false); }), "CShipBase::wrong ship");
  EXPECT_EQ(ThrownText([&] { element.battle.AddShip(CSchiffHandle(), false); }), "CShipBase::wrong ship");
  EXPECT_EQ(element.battle.GetShip(0), nullptr);
  EXPECT_EQ(element.battle.AddShip(mine.GetShipHandle(0), false), 0);
}

// ---------------------------------------------------------------------------------------
// The end of a battle

// Two player's ships and one pirate start in the arena in the states of a case (boarding ones
// lashed to each other); the battle ticks until Step reports the end. A battle that goes on (none
// of its ships waiting) is watched for 300 ticks: past the 281 of a won or lost end, and short
// of the boarding's end, when its crews are spent.
TEST_F(SeaBattleModel, TheEndFollowsTheUnionOfTheShipsStatusBits) {
  enum EView { kNoSeam, kFollows, kNoViewRuns };
  struct SCase {
    const char* name;
    int32_t own[2], pirate;
    EView view;
    bool fastForward;
    int endsOn;  // the tick on which Step first gives true; 0: not within 300
    uint8_t tieBreak;
    bool noEngagement;
  };
  const SCase cases[] = {
      {"both sides fight", {27, 2}, 14, kNoSeam, false, 0, 255, false},
      {"both fight, nobody engaged", {27, 2}, 8, kNoSeam, false, 0, 255, true},
      {"a player's ship boarding fights on", {10, 5}, 10, kNoSeam, false, 0, 255, false},
      {"won", {27, 2}, 5, kNoSeam, false, 281, 0, false},
      {"won, the view followed the end", {27, 2}, 0, kFollows, false, 381, 0, false},
      {"won, no view of the running game", {27, 2}, 0, kNoViewRuns, false, 281, 0, false},
      {"lost", {5, 0}, 14, kNoSeam, false, 280, 1, false},
      {"lost, held by an escorting ship", {5, 9}, 14, kNoSeam, false, 0, 1, false},
      {"waiting to be placed", {2, 2}, 14, kNoSeam, false, 401, 255, false},
      {"waiting under fast-forward", {2, 2}, 14, kNoSeam, true, 3208, 255, false},
  };
  for (const SCase& t : cases) {
    SCOPED_TRACE(t.name);
    CTestSeaBattle& element = PlayerAgainstPirates(2, 1);
    CSeaBattle& battle = element.battle;
    ASSERT_EQ(battle.GetPlayerSide(), 0);
    CFakePresentation view;
    view.viewExists = t.view == kFollows;
    GetSeaBattleSeams().presentation = t.view == kNoSeam ? nullptr : &view;
    GetSynchronisation().SetFastForward(t.fastForward);
    const int32_t states[3] = {t.own[0], t.own[1], t.pirate};
    for (uint8_t slot = 0; slot < 3; ++slot) {
      CShipLocal& ship = *battle.GetShip(slot);
      ship.SetState(states[slot]);
      PlaceAt(ship, 3000.0f + 500 * slot, 4000.0f, 0.0f);
    }
    if (t.pirate == SEASHIP_BOARDING) {
      battle.GetShip(0)->Order().SetTarget(2, CShipOrder::kNoTarget);
      battle.GetShip(2)->Order().SetTarget(0, CShipOrder::kNoTarget);
    }
    int endedOn = 0;
    for (int tick = 1; tick <= (t.endsOn ? t.endsOn : 300) && !endedOn; ++tick)
      if (battle.Step()) endedOn = tick;
    EXPECT_EQ(endedOn, t.endsOn);
    EXPECT_EQ(battle.GetTieBreakSide(), t.tieBreak);
    EXPECT_EQ(battle.IsLongFinish(), t.view == kFollows);
    if (t.endsOn == 0) {
      EXPECT_EQ(battle.IsNoEngagement(), t.noEngagement);
    }
    if (t.view != kNoSeam) {
      ASSERT_EQ(view.followed.size(), 1u);
      EXPECT_EQ(view.followed[0].slot, 0);  // the commanded ship, well inside
      EXPECT_EQ(view.followed[0].mode, 1);
      EXPECT_EQ(view.followed[0].milliseconds, 10000u);
    }
    GetSeaBattleSeams().presentation = nullptr;
    GetSynchronisation().SetFastForward(false);
  }
}

TEST_F(SeaBattleModel, ThePlayerSeesTheSecondsLeftToPlaceAShip) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CSeaBattle& battle = element.battle;
  battle.GetShip(0)->SetState(SEASHIP_WAITING);
  battle.GetShip(1)->SetState(SEASHIP_SEEKING);
  PlaceAt(*battle.GetShip(1), 4000, 4000, 0);
  EXPECT_EQ(battle.GetSelectSecondsLeft(), 0u);  // nothing waited for yet
  std::vector<uint32_t> seconds;
  for (int tick = 1; tick <= 400; ++tick) {
    battle.Step();
    if (tick == 1 || tick == 360 || tick == 361 || tick == 399 || tick == 400) seconds.push_back(battle.GetSelectSecondsLeft());
  }
  EXPECT_EQ(seconds, (std::vector<uint32_t>{10, 1, 1, 1, 0}));
}

TEST_F(SeaBattleModel, ATieGoesToTheSideThatWonTheEndTestAndToSideOneWhenItNeverRan) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 1);
  CSeaBattle& battle = element.battle;
  CShipLocal& mine = *battle.GetShip(0);
  CShipLocal& theirs = *battle.GetShip(1);
  for (int32_t state : {SEASHIP_ESCORTING, SEASHIP_SEEKING}) {
    mine.SetState(state);
    theirs.SetState(state);
    EXPECT_EQ(battle.GetWinnerSide(), 1);  // never set
  }
  theirs.SetState(SEASHIP_GONE);
  EXPECT_EQ(battle.GetWinnerSide(), 0);
  mine.SetState(SEASHIP_SINKING);
  theirs.SetState(SEASHIP_SEEKING);
  EXPECT_EQ(battle.GetWinnerSide(), 1);

  // The player wins the end test; afterwards a tie is his.
  PlaceAt(mine, 4000, 4000, 0);
  mine.SetState(SEASHIP_PLAYER);
  theirs.SetState(SEASHIP_SINKING);
  battle.Step();
  EXPECT_EQ(battle.GetTieBreakSide(), 0);
  mine.SetState(SEASHIP_ESCORTING);
  EXPECT_EQ(battle.GetWinnerSide(), 0);
}

TEST_F(SeaBattleModel, ABoardingResultGoesToTheOwnersShipsAndEmptiesTheOthersCrews) {
  CTestSeaBattle& element = PlayerAgainstPirates(2, 1);
  CSeaBattle& battle = element.battle;
  CShipLocal& mine = *battle.GetShip(0);
  CShipLocal& idle = *battle.GetShip(1);
  CShipLocal& pirate = *battle.GetShip(2);
  mine.SetState(SEASHIP_BOARDING_ALT);
  mine.SetTacticFlags(CShipBase::kBoardingMark);
  idle.SetState(SEASHIP_BOARDING);  // not 11: left alone
  idle.SetTacticFlags(CShipBase::kBoardingMark);
  pirate.SetState(SEASHIP_BOARDING_ALT);
  ASSERT_GT(pirate.GetCrew(), 0);
  ASSERT_GT(pirate.GetFightStrength(), 0);

  battle.ApplyBoardingResult(1, true);
  EXPECT_EQ(mine.GetTacticFlags(), CShipBase::kDuelShip);
  EXPECT_EQ(idle.GetTacticFlags(), CShipBase::kBoardingMark);
  EXPECT_EQ(pirate.GetCrew(), 0);
  EXPECT_EQ(pirate.GetFightStrength(), 0);
  EXPECT_EQ(pirate.GetWorldShip()->GetSailors(), 0);

  mine.SetTacticFlags(CShipBase::kBoardingMark | CShipBase::kDuelShip);
  battle.ApplyBoardingResult(1, false);
  EXPECT_EQ(mine.GetTacticFlags(), 0);
}

TEST_F(SeaBattleModel, ThePlayersShipIsTheCommandedOneElseABoardingElseAnEscortingOne) {
  CTestSeaBattle& element = PlayerAgainstPirates(3, 1);
  CSeaBattle& battle = element.battle;
  const auto set = [&](int32_t a, int32_t b, int32_t c, uint8_t aWasCommanded = 0) {
    battle.GetShip(0)->SetState(a);
    battle.GetShip(0)->SetWasPlayerControlled(aWasCommanded);
    battle.GetShip(1)->SetState(b);
    battle.GetShip(2)->SetState(c);
    return battle.GetPlayerShip();
  };
  EXPECT_EQ(set(SEASHIP_SINKING, SEASHIP_ESCORTING, SEASHIP_GONE), battle.GetShip(1));
  EXPECT_EQ(set(SEASHIP_ESCORTING, SEASHIP_BOARDING, SEASHIP_ESCORTING), battle.GetShip(1));
  EXPECT_EQ(set(SEASHIP_BOARDING, SEASHIP_ESCORTING, SEASHIP_PLAYER), battle.GetShip(2));
  EXPECT_EQ(set(SEASHIP_BOARDING_ALT, SEASHIP_BOARDING, SEASHIP_PLAYER, 1), battle.GetShip(0));
  EXPECT_EQ(set(SEASHIP_SINKING, SEASHIP_GONE, SEASHIP_ESCAPED), nullptr);
}

TEST_F(SeaBattleModel, TakingCommandBeforeTheFirstTickSendsTheOtherShipBackToWait) {
  CTestSeaBattle& element = PlayerAgainstPirates(2, 1);
  CSeaBattle& battle = element.battle;
  CShipLocal& first = *battle.GetShip(0);
  CShipLocal& second = *battle.GetShip(1);
  // The first player's ship took command as it came, at its own place mirrored in; the second
  // waits at negative coordinates.
  EXPECT_EQ(first.GetState(), SEASHIP_PLAYER);
  EXPECT_EQ(first.WasPlayerControlled(), 1);
  EXPECT_EQ(second.GetState(), SEASHIP_WAITING);
  const float firstX = first.GetX(), firstY = first.GetY();
  const float secondX = second.GetX(), secondY = second.GetY();
  EXPECT_GT(firstX, 0);
  EXPECT_GT(firstY, 0);
  EXPECT_LT(secondX, 0);
  EXPECT_LT(secondY, 0);
  const uint32_t ticks = battle.GetTickCount();

  battle.TakeControl(second.GetShipHandle());
  EXPECT_EQ(second.GetState(), SEASHIP_PLAYER);
  EXPECT_EQ(first.GetState(), SEASHIP_WAITING);
  EXPECT_EQ(first.GetX(), -firstX);  // back at its waiting place
  EXPECT_EQ(first.GetY(), -firstY);
  EXPECT_EQ(second.GetX(), -secondX);
  EXPECT_EQ(second.GetY(), -secondY);
  EXPECT_EQ(battle.GetTickCount(), ticks + 1);
  EXPECT_EQ(battle.GetPlayerShip(), &second);

  // After the first tick the commanded ship escorts, and the new one enters at the free cell of
  // the placement grid (200 units square at sea) the rules give, facing in from where escorting
  // would take it.
  battle.Step();
  battle.TakeControl(first.GetShipHandle());
  EXPECT_EQ(first.GetState(), SEASHIP_PLAYER);
  EXPECT_EQ(std::fmod(first.GetX(), 200.0f), 100.0f);
  EXPECT_EQ(std::fmod(first.GetY(), 200.0f), 100.0f);
  EXPECT_NE(first.GetX(), -firstX);
  float escort = first.GetHeading();
  NShipSteering::Steer(first, ESteering::kEscort, escort);
  EXPECT_NEAR(std::fabs(NShipMotion::Wrap(first.GetHeading() - escort)), 3.1415927f, 1e-4f);
  EXPECT_EQ(second.GetState(), SEASHIP_ESCORTING);
  EXPECT_EQ(second.WasPlayerControlled(), 0);

  // Ships that are not waiting, and handles of no ship, are not taken.
  battle.TakeControl(second.GetShipHandle());
  battle.TakeControl(CSchiffHandle());
  EXPECT_EQ(first.GetState(), SEASHIP_PLAYER);
  EXPECT_EQ(second.GetState(), SEASHIP_ESCORTING);
}

TEST_F(SeaBattleModel, AmmunitionOrdersReachThePlayersShipsAndTheRangeRing) {
  std::vector<int> voices;
  SetSfxPlayer([&](int type) { voices.push_back(type); });
  CFakePresentation view;
  GetSeaBattleSeams().presentation = &view;
  CTestSeaBattle& element = PlayerAgainstPirates(2, 1);
  CSeaBattle& battle = element.battle;
  const uint8_t pirates = battle.GetShip(2)->GetAmmunition();
  battle.SetAmmunition(NAmmunition::kChainShot);
  battle.SetAmmunition(NAmmunition::kChainShot);  // no change: no voice
  SetSfxPlayer(nullptr);
  EXPECT_EQ(voices, std::vector<int>{NSeaBattleSound::kVoiceChainShot});
  EXPECT_EQ(battle.GetShip(0)->GetAmmunition(), NAmmunition::kChainShot);
  EXPECT_EQ(battle.GetShip(1)->GetAmmunition(), NAmmunition::kChainShot);  // the waiting one too
  EXPECT_EQ(battle.GetShip(2)->GetAmmunition(), pirates);                  // not the pirate's
  ASSERT_EQ(view.rings.size(), 2u);
  EXPECT_EQ(view.rings[0].slot, 0);
  EXPECT_FLOAT_EQ(view.rings[0].range, CBulletArray::GetAmmunitionTables().range[NAmmunition::kChainShot]);
  battle.SetAmmunition(9);  // no kind: the boarding range
  EXPECT_FLOAT_EQ(view.rings.back().range, CBulletArray::GetAmmunitionTables().range[0]);
}

TEST_F(SeaBattleModel, TheWindTurnsFromTheBattlesGeneratorAndItsByteFollowsTheAngle) {
  CSeaBattle battle;
  battle.SetupArena(false, 255, 12);
  GetSynchronisation().GetRandom().Seed(99);
  battle.Step();  // the wind turns from the first tick on
  int16_t turn = battle.GetWindTurn();
  ASSERT_NE(turn, 0);
  const float angle = battle.GetWindAngle();
  for (int i = 0; i < 50; ++i) battle.Step();
  const float moved = turn > 0 ? 50 * CSeaBattle::kWindStep : -50 * CSeaBattle::kWindStep;
  EXPECT_NEAR(battle.GetWindAngle(), angle + moved, 1e-4f);
  EXPECT_EQ(battle.GetWindByte(), static_cast<uint8_t>(static_cast<int32_t>((battle.GetWindAngle() + 0.012271847f) * 40.743664f)));

  // Most turns last 64 to 318 ticks; one in sixteen thousands.
  int longTurns = 0;
  for (int i = 0; i < 3200; ++i) {
    battle.ChangeWind();
    const int32_t length = std::abs(int32_t{battle.GetWindTurn()});
    EXPECT_TRUE((length >= 64 && length <= 319) || (length >= 2048 && length <= 10463)) << length;
    if (length > 319) ++longTurns;
  }
  EXPECT_GT(longTurns, 100);
  EXPECT_LT(longTurns, 300);
}

}  // namespace
