// The computer's side tactics: when it plans, when it withdraws, the targets, the formations of
// one to five attackers around a target, the boarding rating and the ammunition it chooses.

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "FightFixture.h"
#include "SeaBattle/SeaBattleTactics.h"
#include "Simulation/Templates/MemStream.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

class SeaBattleTactics : public FightFixture {
 protected:
  static void Stand(CShipLocal& ship, float x, float y, float heading) {
    PlaceAt(ship, x, y, heading);
    ship.Body().speed = 0;
  }
  // The player's frigate at the arena's middle facing +y, and n pirates in combat aimed at it.
  CTestSeaBattle& Around(int n) {
    CTestSeaBattle& element = PlayerAgainstPirates(1, n);
    CShipLocal& target = *element.battle.GetShip(0);
    Stand(target, 4000, 4000, 0);
    for (int i = 1; i <= n; ++i) {
      CShipLocal& a = *element.battle.GetShip(static_cast<uint8_t>(i));
      a.SetState(SEASHIP_ATTACKING);
      a.Order().SetTarget(0, 0);
      a.SetTacticFlags(a.GetTacticFlags() & ~CShipBase::kOutgunned);
    }
    return element;
  }
  // The battle as if it had run the ticks (its image with the tick count changed).
  static void SetBattleTicks(CSeaBattle& battle, uint32_t ticks) {
    std::vector<uint8_t> image = Saved(battle);
    const size_t at = image.size() - 20;
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(ticks >> (8 * i));
    MemStream in(image.data(), image.size());
    battle.Load(in, CSynchronisation::kSaveVersion);
  }
};

TEST_F(SeaBattleTactics, ATownsDefenderInTheFirstSlotNeverPlans) {
  CTestSeaBattle& element = Around(2);
  CShipLocal& first = *element.battle.GetShip(0);
  first.SetKindFlags(first.GetKindFlags() | CShipBase::kCoastArena);
  element.battle.GetShip(1)->Order().SetTarget(CShipOrder::kNoTarget, 0);
  element.battle.ReplanTactics(true);
  EXPECT_EQ(element.battle.GetShip(1)->Order().targetSlot, CShipOrder::kNoTarget);
  first.SetKindFlags(first.GetKindFlags() & ~CShipBase::kCoastArena);
  element.battle.ReplanTactics(true);
  EXPECT_EQ(element.battle.GetShip(1)->Order().targetSlot, 0);
}

TEST_F(SeaBattleTactics, TheComputerNeverWithdrawsInTheFirst30TimesMsecTSTicks) {
  CTestSeaBattle& element = Around(2);
  CSeaBattle& battle = element.battle;
  // A hopeless side: one of its ships out of combat, all of them nearly sunk.
  const auto hopeless = [&] {
    battle.GetShip(1)->SetState(SEASHIP_RETREATING);
    battle.GetShip(2)->SetState(SEASHIP_ATTACKING);
    for (uint8_t s : {1, 2}) battle.GetShip(s)->Body().hull = 1;
  };
  hopeless();
  CSeaBattleTactics early(battle);
  early.Collect();
  EXPECT_TRUE(early.KeepsAttacking());
  SetBattleTicks(battle, 30 * 25 - 1);
  hopeless();
  CSeaBattleTactics still(battle);
  still.Collect();
  EXPECT_TRUE(still.KeepsAttacking());
  SetBattleTicks(battle, 30 * 25);
  hopeless();
  CSeaBattleTactics late(battle);
  late.Collect();
  EXPECT_FALSE(late.KeepsAttacking());
  late.WithdrawAll();
  EXPECT_EQ(battle.GetShip(2)->GetState(), SEASHIP_RETREATING);
  // A treasure fleet never withdraws.
  hopeless();
  battle.GetShip(1)->SetKindFlags(battle.GetShip(1)->GetKindFlags() | CShipBase::kNeverFlees);
  CSeaBattleTactics treasure(battle);
  treasure.Collect();
  EXPECT_TRUE(treasure.KeepsAttacking());
}

TEST_F(SeaBattleTactics, TwoAttackersOnOppositeSidesTakeTheForwardPlacesOfTheirSides) {
  CTestSeaBattle& element = Around(2);
  CSeaBattle& battle = element.battle;
  Stand(*battle.GetShip(1), 3700, 3900, 0);
  Stand(*battle.GetShip(2), 4300, 3900, 0);
  CSeaBattleTactics tactics(battle);
  tactics.Collect();
  tactics.AssignAttackers();
  EXPECT_EQ(battle.GetShip(1)->Order().pointKind, 1);
  EXPECT_EQ(battle.GetShip(2)->Order().pointKind, 2);
  EXPECT_TRUE(battle.GetShip(1)->GetTacticFlags() & CShipBase::kHasFormation);
}

TEST_F(SeaBattleTactics, FormationsOfThreeToFiveAttackersRingTheTarget) {
  // Each attacker's place and bow point bearing from the target (0 ahead, π/2 to starboard).
  struct SAttacker {
    float x, y, heading;
  };
  // Ahead lies a little to starboard, so that the widest gap between bearings is one.
  const SAttacker ahead{4050, 4600, kPi}, starboard{4600, 4000, -kPi / 2}, port{3400, 4000, kPi / 2},
      astern{4000, 3400, 0}, quarter{4424, 3576, -kPi / 4};
  struct SCase {
    std::vector<SAttacker> attackers;
    std::vector<uint8_t> places;
  };
  const SCase cases[] = {
      {{ahead, starboard, port}, {0, 2, 1}},
      {{ahead, starboard, port, astern}, {0, 2, 3, 4}},
      {{ahead, starboard, port, astern, quarter}, {0, 2, 1, 3, 4}},
  };
  for (const SCase& c : cases) {
    const int n = static_cast<int>(c.attackers.size());
    CTestSeaBattle& element = Around(n);
    for (int i = 0; i < n; ++i) Stand(*element.battle.GetShip(static_cast<uint8_t>(i + 1)), c.attackers[i].x, c.attackers[i].y, c.attackers[i].heading);
    CSeaBattleTactics tactics(element.battle);
    tactics.Collect();
    tactics.AssignAttackers();
    std::vector<uint8_t> places;
    for (int i = 1; i <= n; ++i) {
      places.push_back(element.battle.GetShip(static_cast<uint8_t>(i))->Order().pointKind);
      EXPECT_FALSE(element.battle.GetShip(static_cast<uint8_t>(i))->GetTacticFlags() & CShipBase::kHasFormation);
    }
    EXPECT_EQ(places, c.places) << n;
  }
}

TEST_F(SeaBattleTactics, SixAttackersGetTargetsButNoPlaces) {
  CTestSeaBattle& element = PlayerAgainstPirates(1, 6);
  CSeaBattle& battle = element.battle;
  for (uint8_t s = 1; s <= 6; ++s) {
    battle.GetShip(s)->Order().pointKind = 3;
    battle.GetShip(s)->SetTacticFlags(0);
  }
  battle.ReplanTactics(true);
  for (uint8_t s = 1; s <= 6; ++s) {
    EXPECT_EQ(battle.GetShip(s)->Order().targetSlot, 0) << int(s);
    EXPECT_EQ(battle.GetShip(s)->Order().pointKind, 3) << int(s);
    EXPECT_EQ(battle.GetShip(s)->GetTacticFlags() & CShipBase::kHasFormation, 0) << int(s);
  }
}

TEST_F(SeaBattleTactics, EqualCrewsLoadGrapeAndTheRestRoundShot) {
  CTestSeaBattle& element = Around(2);
  CSeaBattle& battle = element.battle;
  battle.Step();
  CShipLocal& target = *battle.GetShip(0);
  CShipLocal& closing = *battle.GetShip(1);
  CShipLocal& seeking = *battle.GetShip(2);
  // Both sides' largest crews the same.
  const uint16_t crew = std::min(target.GetCrew(), closing.GetCrew());
  for (CShipLocal* s : {&target, &closing, &seeking}) {
    if (s->GetCrew() > crew) s->AddCrewLoss(CFixed16::FromInt(s->GetCrew() - crew));
    s->Deck().ammo = NAmmunition::kChainShot;
  }
  closing.SetState(SEASHIP_ATTACKING);  // attackers in 15..23 take the kind chosen
  seeking.SetState(SEASHIP_SEEKING);
  CSeaBattleTactics tactics(battle);
  tactics.Collect();
  tactics.ChooseAmmunition();
  EXPECT_EQ(closing.GetCannonDeck().ammo, NAmmunition::kGrapeShot);
  EXPECT_EQ(seeking.GetCannonDeck().ammo, NAmmunition::kRoundShot);
}

TEST_F(SeaBattleTactics, BoardingIsRatedByWhoOutlastsWhomAndNeverDividesByNothing) {
  CTestSeaBattle& element = Around(1);
  CSeaBattle& battle = element.battle;
  CShipLocal& target = *battle.GetShip(0);
  CShipLocal& attacker = *battle.GetShip(1);
  attacker.SetTacticFlags(attacker.GetTacticFlags() | CShipBase::kOutgunned);
  CSeaBattleTactics tactics(battle);
  // The attacker lasts fewer of the target's broadsides: boarding is favourable.
  attacker.Body().hull = 1000;
  tactics.RateBoarding(attacker, target);
  EXPECT_TRUE(attacker.GetTacticFlags() & CShipBase::kBoardingFavourable);
  attacker.Body().hull = 1u << 30;
  tactics.RateBoarding(attacker, target);
  EXPECT_FALSE(attacker.GetTacticFlags() & CShipBase::kBoardingFavourable);
  // A target without cannons: no preference, nothing divided.
  attacker.Body().hull = 1000;
  target.Deck().sideCount[0] = target.Deck().sideCount[1] = 0;
  tactics.RateBoarding(attacker, target);
  EXPECT_FALSE(attacker.GetTacticFlags() & CShipBase::kBoardingFavourable);
  EXPECT_EQ(attacker.GetState(), SEASHIP_ATTACKING);
  // An attacker with a side without cannons gives up its attack.
  target.Deck().sideCount[0] = 3;
  attacker.Deck().sideCount[1] = 0;
  tactics.RateBoarding(attacker, target);
  EXPECT_EQ(attacker.GetState(), SEASHIP_RETREATING);
  // A damage per hit that rounds to nothing counts as one.
  GetGameInfo().m_uLevel = 0;
  CBulletArray::SetSideFactors(0);
  EXPECT_EQ(CSeaBattleTactics::DamagePerHit(0), 1u);  // 80 % of MH2 = 1
}

}  // namespace
