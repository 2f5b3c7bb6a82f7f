#pragma once
// The computer's side tactics in a sea battle: one planning pass over the ships, kept for that
// pass only. It decides whether the computer keeps attacking or withdraws, gives every
// attacker a target among the player's ships, places the attackers of one target on the five
// places around it (a formation for each number of attackers from 1 to 5), rates whether an
// outgunned attacker should board, and chooses the ammunition the attackers load.

#include <cstdint>

class CSeaBattle;
class CShipLocal;

class CSeaBattleTactics {
 public:
  static constexpr uint8_t kMax = 15;
  // The places around a target in the order of increasing bearing (the one way) and back.
  static constexpr uint8_t kOneWay[5] = {2, 0, 4, 1, 3};
  static constexpr uint8_t kOtherWay[5] = {1, 3, 0, 4, 2};

  explicit CSeaBattleTactics(CSeaBattle& battle) : m_Battle(battle) {}

  // The full pass, and the short one (formations and ammunition only).
  void Plan();
  void Replan();

  void Collect();
  bool KeepsAttacking() const;
  void AssignTargets();
  void AssignAttackers();
  void ChooseAmmunition();
  void WithdrawAll();
  void RateBoarding(CShipLocal& attacker, const CShipLocal& target) const;
  // sideFactor of the side × MH2 / 100, at least 1.
  static uint32_t DamagePerHit(uint8_t side);

  uint8_t GetDefenderCount() const { return m_uDefenders; }
  uint8_t GetAttackerCount() const { return m_uAttackers; }
  CShipLocal* GetDefender(uint8_t i) const { return i < m_uDefenders ? m_apDefenders[i] : nullptr; }
  CShipLocal* GetAttacker(uint8_t i) const { return i < m_uAttackers ? m_apAttackers[i] : nullptr; }

 private:
  void Formation(CShipLocal& target, CShipLocal* const* group, uint8_t n) const;

  CSeaBattle& m_Battle;
  CShipLocal* m_apDefenders[kMax] = {};
  CShipLocal* m_apAttackers[kMax] = {};
  uint8_t m_uDefenders = 0;
  uint8_t m_uAttackers = 0;
  uint32_t m_uAttackHull = 0;
  uint32_t m_uDefendHull = 0;
  uint16_t m_uAttackCannons = 0;
  uint16_t m_uDefendCannons = 0;
  uint16_t m_uAttackCrew = 0;
  uint16_t m_uDefendCrew = 0;
};
