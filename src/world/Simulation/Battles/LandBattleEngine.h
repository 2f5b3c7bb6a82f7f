#pragma once
// The unit engine of the land battle: both armies placed on the town's grid, each tick every
// live unit reacting to enemies and running its command (one path search per side and tick,
// handed round the units), every 20 ticks a combat round (stamina, damage, losses, the target
// buildings) and the army AI of the sides that have it. The player's orders arrive between
// ticks as unit commands.

#include <array>
#include <cstdint>
#include <memory>

#include "Simulation/Battles/LandUnit.h"

// How the men of both armies are cut into units: k units for the larger army, m men a unit
// (at least 1), per army and kind the units and the men each unit gets (before the remainder
// is shared out). The troop dialog shows the same split.
struct SLandUnitSplit {
  int32_t k = 0, m = 0;
  // [army][kind]: kind 0 KNIFE (sabres), 1 GUN (muskets).
  uint16_t men[2][2] = {};
  uint16_t units[2][2] = {};
  uint16_t menPerUnit[2][2] = {};
};
SLandUnitSplit SplitIntoUnits(uint16_t attackerKnife, uint16_t attackerGun, uint16_t defenderKnife, uint16_t defenderGun);

// The two-army set-up: the attackers at the entry facing the rally point, the defenders in
// front of the target buildings, the grid's estimate and the buildings' HP (200 fortified).
// Units are placed by the shared C rand's random walk on free cells only.
void PlaceArmies(CTownGrid& grid, CLandArmy& army0, CLandArmy& army1, uint16_t attackerKnife, uint16_t attackerGun,
                 uint16_t defenderKnife, uint16_t defenderGun, bool fortified);
// The random walk's bound: after this many draws the nearest free cell of the grid is taken.
inline constexpr int32_t kPlaceUnitDraws = 1000;
void PlaceUnit(CTownGrid& grid, CLandUnit& unit, SPathPos cell, uint8_t direction);

// The formation offset of unit index 0..9.
SPathPos FormationOffset(int32_t index);

class CLandBattleSide {
 public:
  static constexpr double kHelpRadius = 20.0, kAttackRadius = 15.0, kOwnFreeRadius = 20.0, kEnemyFreeRadius = 10.0;
  static constexpr double kOutnumbered = 1.5, kThreshold = 0.8;

  CLandBattleSide(CTownGrid& grid, CLandArmy& own, CLandArmy& enemy);

  // One tick; false when no own unit lives.
  bool Step();
  void UnitReact(CLandUnit& unit);
  double SpeedOf(const CLandUnit& unit) const;
  bool IsAttackingArmy() const { return m_Own.attacker == 1; }
  CLandUnit* NearestEnemyInRange(SPathPos cell, double reach) const;
  CLandUnit* FindAttacker(const CLandUnit& unit) const;

  void UpdateStamina();
  void ComputeDamage(double sideFactor);
  void ApplyHits();

  // The army AI (every combat round for a side that has it).
  void EvaluateArmy();
  int16_t DefenceRadius() const;
  double GuardRadius() const;

  CLandArmy& Own() { return m_Own; }
  CLandArmy& Enemy() { return m_Enemy; }
  int32_t GetRoundRobin() const { return m_iRoundRobin; }
  void SetRoundRobin(int32_t index) { m_iRoundRobin = index; }
  uint32_t GetDamage(int32_t unit) const { return m_auDamage[size_t(unit)]; }

 private:
  struct SAiState;
  // T[i] and U[i] of the AI: building i's anchor centre and post centre (the rally point when
  // the grid has no such building).
  void TargetPoint(int32_t i, double& x, double& y) const;
  void PostCell(int32_t i, SPathPos& cell) const;
  bool WithinGuard(double x, double y, double g) const;
  void Recount(SAiState& s) const;
  void ThreatScore(const SAiState& s, double& t, int32_t& k) const;
  CLandUnit* HelpScore(const CLandUnit& unit, double& h) const;
  CLandUnit* AttackScore(const CLandUnit& unit, double& a) const;
  CLandUnit* InterceptScore(const CLandUnit& unit, double g, double& n) const;

  CTownGrid& m_Grid;
  CLandArmy& m_Own;
  CLandArmy& m_Enemy;
  std::array<std::unique_ptr<CGridPathFinder>, CLandArmy::kUnits> m_Finders;
  uint32_t m_auDamage[CLandArmy::kUnits] = {};
  int32_t m_iRoundRobin = 0;
};

class CLandBattleEngine {
 public:
  static constexpr int32_t kStaminaMax = 100, kStaminaWarning = 20;

  CLandBattleEngine(CTownGrid& grid, CLandArmy& army0, CLandArmy& army1, bool aiForArmy0);

  bool Step();
  void CombatRound();
  void EvaluateArmies();
  int32_t GetWinner() const { return m_iWinner; }
  bool IsRetreating() const { return m_uRetreat != 0; }
  void OrderRetreat();
  void OrderMove(int32_t unit, SPathPos cell);
  void OrderAttack(int32_t unit, int32_t enemy);
  void OrderSupport(int32_t unit, int32_t own);
  void SetFastMove(int32_t unit, bool on);
  void OrderAttackBuilding(int32_t unit, int32_t building);
  int32_t OwnUnitAt(SPathPos cell) const;
  int32_t EnemyUnitAt(SPathPos cell) const;

  CTownGrid& Grid() { return m_Grid; }
  CLandArmy& Army(int32_t i) { return i == 0 ? m_Army0 : m_Army1; }
  CLandBattleSide& Side(int32_t i) { return i == 0 ? m_Side0 : m_Side1; }
  void SetAI(int32_t army, bool on) { (army == 0 ? m_uAI0 : m_uAI1) = on ? 1 : 0; }

 private:
  static bool ValidUnit(int32_t i) { return i >= 0 && i < CLandArmy::kUnits; }
  CTownGrid& m_Grid;
  CLandArmy& m_Army0;
  CLandArmy& m_Army1;
  uint8_t m_uAI0, m_uAI1 = 1;
  uint8_t m_uRetreat = 0;
  int32_t m_iWinner = -1;
  CLandBattleSide m_Side0, m_Side1;
};
