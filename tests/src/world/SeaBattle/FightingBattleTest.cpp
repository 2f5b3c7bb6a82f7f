// Whole battles that fight, headless: at sea in the three kinds of sea variant and before a
// coast with ten towers, the player's ships under automatic control; each ends within twenty
// battle minutes, keeps every ship's hull, sails and crew within their bounds after every
// tick, and runs the same twice. And the balance of the shipped battle constants: duels of two
// equal frigates are decided (one sinks or is taken, or the computer's breaks off) in two to six
// battle minutes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "FightFixture.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
// Twenty battle minutes at 25 milliseconds a tick.
constexpr uint32_t kTwentyMinutes = 20 * 60 * 40;

class FightingBattle : public FightFixture {
 protected:
  struct SRun {
    uint32_t ticks = 0;
    std::vector<float> trace;
  };

  // The arena is made afresh for each run, from the same seeds.
  CTestSeaBattle& Arena(int ships, uint8_t variant, bool towers) {
    GetSynchronisation().GetRandom().Seed(31);
    GetWelt().GetRandom().Seed(32);
    CKonvoi& mine = Fleet(true, ships);
    CKonvoi& theirs = Fleet(false, ships);
    CTestSeaBattle& element = NewBattle(mine, theirs, variant);
    if (towers) element.battle.SetupArena(true, 0, 255);
    AddShips(element.battle, mine);
    if (towers) {
      std::vector<float> model;
      const auto put = [&model](float x, float y) { model.insert(model.end(), {x, 0.0f, y}); };
      put(0, 3300);
      put(0, 3300);
      for (int g = 0; g < 55; ++g) {
        for (int k = g == 0 ? 2 : 0; k < 4; ++k) put(-99999, -99999);
        const float x = 80.0f * static_cast<float>(g + 1), y = 3300 + 120 * std::sin(x * 0.003f);
        put(x, y);
        put(x, y);
      }
      element.battle.GetCoast().Build(model.data(), 3, static_cast<uint32_t>(model.size() / 3), 0, 0, 4);
      for (uint8_t i = 0; i < 10; ++i) {
        SCannonTower tower{static_cast<uint8_t>(12 + 11 * i), 40};
        element.battle.AddTower(tower);
      }
    } else {
      AddShips(element.battle, theirs);
    }
    for (uint8_t i = 0; i < CSeaBattle::kSlots; ++i) {
      CShipLocal* ship = element.battle.GetShip(i);
      if (!ship || !ship->IsPlayers()) continue;
      element.battle.TakeControl(ship->GetShipHandle());
      ship->EndCommand();
    }
    return element;
  }

  // Runs to the end (at most twenty minutes and a tick), checking the bounds after every tick.
  SRun Run(int ships, uint8_t variant, bool towers) {
    CTestSeaBattle& element = Arena(ships, variant, towers);
    CSeaBattle& battle = element.battle;
    std::vector<uint16_t> crews;
    for (uint8_t i = 0; i < CSeaBattle::kSlots && battle.GetShip(i); ++i) crews.push_back(battle.GetShip(i)->GetCrew());
    SRun run;
    while (run.ticks <= kTwentyMinutes) {
      ++run.ticks;
      const bool over = battle.Step();
      for (uint8_t i = 0; i < crews.size(); ++i) {
        const CShipLocal& s = *battle.GetShip(i);
        const CShipBody& body = s.Body();
        const std::string where = std::to_string(run.ticks) + " slot " + std::to_string(i);
        EXPECT_LE(body.hull, body.sails.maxPoints) << where;
        EXPECT_LE(body.sails.points, body.sails.maxPoints) << where;
        EXPECT_LE(s.GetCrew(), crews[i]) << where;
        EXPECT_LE(s.GetArmedCrew(), s.GetCrew()) << where;
        EXPECT_TRUE(s.GetState() >= 0 && s.GetState() < NSeaShipStates::kCount) << where;
        if (HasFailure()) return run;
      }
      if (run.ticks % 500 == 0 || over) {
        for (uint8_t i = 0; i < crews.size(); ++i) {
          const CShipLocal& s = *battle.GetShip(i);
          run.trace.insert(run.trace.end(), {static_cast<float>(s.GetState()), s.GetX(), s.GetY(), static_cast<float>(s.GetHull()),
                                             static_cast<float>(s.GetCrew())});
        }
      }
      if (over) break;
    }
    return run;
  }
};

TEST_F(FightingBattle, BattlesAtSeaAndBeforeTowersEndInTimeWithinBoundsAndRunTheSameTwice) {
  struct SCase {
    const char* what;
    uint8_t variant;
    bool towers;
  };
  for (const SCase& c : {SCase{"sea variant 0", 0, false}, SCase{"sea variant 5", 5, false}, SCase{"sea variant 10", 10, false},
                         SCase{"ten towers", 255, true}}) {
    SCOPED_TRACE(c.what);
    const SRun first = Run(5, c.variant == 255 ? 10 : c.variant, c.towers);
    ASSERT_FALSE(HasFailure());
    EXPECT_LE(first.ticks, kTwentyMinutes);
    const SRun second = Run(5, c.variant == 255 ? 10 : c.variant, c.towers);
    EXPECT_EQ(first.ticks, second.ticks);
    EXPECT_EQ(first.trace, second.trace);
  }
}

TEST_F(FightingBattle, ADuelOfEqualFrigatesIsDecidedInTwoToSixMinutes) {
  GetBattleConstants().Load();
  GetGameInfo().m_uLevel = 1;
  std::vector<uint32_t> ends;
  for (uint32_t seed : {11u, 22u, 44u, 66u, 88u}) {
    GetSynchronisation().GetRandom().Seed(seed);
    GetWelt().GetRandom().Seed(seed + 100);
    CKonvoi& mine = Fleet(true, 1);
    CKonvoi& theirs = Fleet(false, 1);
    CTestSeaBattle& element = NewBattle(mine, theirs, 10);
    AddShips(element.battle, mine);
    AddShips(element.battle, theirs);
    CSeaBattle& battle = element.battle;
    ASSERT_EQ(battle.GetShip(0)->GetShipType(), battle.GetShip(1)->GetShipType());
    uint32_t tick = 0;
    for (; tick < 3 * kTwentyMinutes; ++tick) {
      PlayerGunner(battle);
      battle.Step();
      const int32_t a = battle.GetShip(0)->GetState(), b = battle.GetShip(1)->GetState();
      // Decided: a ship sinks or is taken, or the computer's breaks off and runs.
      if (a == SEASHIP_SINKING || a == SEASHIP_CAPTURED || b == SEASHIP_SINKING || b == SEASHIP_CAPTURED ||
          b == SEASHIP_RETREATING || b == SEASHIP_FLEEING_OUT)
        break;
    }
    ends.push_back(tick);
  }
  // Duels run as the wind and the scatter fall: the middle one is decided in two to six
  // minutes, every one within twenty.
  std::sort(ends.begin(), ends.end());
  EXPECT_GE(ends[ends.size() / 2], 2u * 60 * 40);
  EXPECT_LE(ends[ends.size() / 2], 6u * 60 * 40);
  EXPECT_LE(ends.back(), kTwentyMinutes);
}

}  // namespace
