/*
 * Sets up a land battle on the town grid and runs it. SplitIntoUnits cuts both armies' men into
 * units, and PlaceArmies uses PlaceKind and PlaceUnit to put the attackers at the entry and the
 * defenders by the target buildings. Each CLandBattleSide owns one path finder per unit slot of
 * its army and makes its live units react to the enemy every tick. In a combat round it updates
 * stamina, writes each unit's damage into m_auDamage and only then applies it. CLandBattleEngine
 * steps side 0 before side 1, scales side 0's damage down in a round, and turns its Order calls
 * into commands on army 0's units.
 */
#include "Simulation/Battles/LandBattleEngine.h"

#include <algorithm>
#include <cmath>

#include "win/Rand.h"

namespace {

// By unit type: 0 KNIFE, 1 GUN.
constexpr double kRange[2] = {2.0, 8.0};
// The cell distance within which a unit that is MOVING or WAITING turns on an enemy. For guns it
// is half their firing range, so a gun on the march engages later than an idle one.
constexpr double kMovingReach[2] = {2.0, 4.0};
// Cells moved per tick on ordinary ground, by type; SpeedOf picks this or the slow-ground value
// each tick.
constexpr double kFastGround[2] = {0.17, 0.16};
constexpr double kSlowGround[2] = {0.12, 0.11};
// Multiplier applied while bFastMove is set.
constexpr double kRunFactor[2] = {1.4, 1.3};
// [attacker type][target type]
constexpr double kDamage[2][2] = {{0.5, 0.6}, {0.3, 0.4}};
// Per-type factor for damage to a building; unlike unit damage it takes no side factor.
constexpr double kBuildingDamage[2] = {0.5, 0.3};
// An idle attacking unit only picks a building whose centre lies within this truncated cell
// distance.
constexpr int32_t kBuildingReach = 5;
// A supporter stops once it is within this share of its own range from the supported unit, e.g. a
// gun at 8 * 0.8 = 6.4.
constexpr double kSupportFactor = 0.8;
// Stamina is capped at kStaminaStart. SetFastMove needs kRunStamina to start running, and each
// combat round a runner pays kRunCost, a fighter gains kFightGain and any other live unit gains
// kRestGain.
constexpr int32_t kStaminaStart = 100, kRunStamina = 20, kRunCost = 30, kRestGain = 10, kFightGain = 5;
// Target building HP used instead of CTownGrid::kTargetHP when the town is fortified.
constexpr uint16_t kFortifiedHP = 200;

// Cell offsets from a group's anchor, taken slot by slot: knives fill the first slots, then guns.
constexpr SPathPos kFormation[CLandArmy::kUnits] = {{0, 0}, {0, -2}, {-3, 0}, {3, 0}, {-1, 2},
                                                    {1, 2}, {-2, -2}, {2, -2}, {-3, 3}, {3, 3}};

// Any type other than GUN maps to index 0, the knife column of the tables.
int32_t TypeIndex(const CLandUnit& unit) { return unit.type == CLandUnit::GUN ? 1 : 0; }

// Euclidean distance truncated toward zero, e.g. (0,0) to (2,2) is sqrt(8) = 2.83, giving 2.
int32_t CellDistance(SPathPos a, SPathPos b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return int32_t(std::trunc(std::sqrt(dx * dx + dy * dy)));
}

// Adds the offset without clamping to the grid; PlaceUnit's free-cell test and search decide where
// the unit ends up.
SPathPos Offset(SPathPos cell, SPathPos by) { return {int16_t(cell.x + by.x), int16_t(cell.y + by.y)}; }

}  // namespace

// Out-of-range indices are clamped to the first or last slot instead of reading past the table.
SPathPos FormationOffset(int32_t index) { return kFormation[size_t(std::clamp(index, 0, CLandArmy::kUnits - 1))]; }

// ---------------------------------------------------------------------------------------------
// Set-up

SLandUnitSplit SplitIntoUnits(uint16_t attackerKnife, uint16_t attackerGun, uint16_t defenderKnife, uint16_t defenderGun) {
  // Example: armies of 500 and 280 men give g = 500, k = 5 and m = 100. The 500 split as 230
  // knives and 270 guns becomes 2 + 2 units. A side with 50 guns gets 0 units by division and is
  // raised to 1, since any kind with men gets at least one unit.
  SLandUnitSplit s;
  s.men[0][0] = attackerKnife, s.men[0][1] = attackerGun;
  s.men[1][0] = defenderKnife, s.men[1][1] = defenderGun;
  const int32_t g = std::max(attackerKnife + attackerGun, defenderKnife + defenderGun);
  // Small armies still get 3 units of share (g = 100 gives 1, raised to 3); large ones are capped
  // at kUnits.
  s.k = std::clamp(g / 90, 3, CLandArmy::kUnits);
  // Below three men the share would be 0 men a unit.
  s.m = std::max(g / s.k, 1);
  // Splits each army's knives and guns into units of about m men each.
  for (int32_t army = 0; army < 2; ++army) {
    uint16_t* units = s.units[army];
    for (int32_t kind = 0; kind < 2; ++kind) {
      units[kind] = uint16_t(s.men[army][kind] / s.m);
      if (s.men[army][kind] > 0 && units[kind] == 0) units[kind] = 1;
    }
    while (units[0] + units[1] > CLandArmy::kUnits) --units[units[0] > units[1] ? 0 : 1];
    // men / units truncates; PlaceArmies hands out the leftover men one by one.
    for (int32_t kind = 0; kind < 2; ++kind)
      s.menPerUnit[army][kind] = units[kind] ? uint16_t(s.men[army][kind] / units[kind]) : 0;
  }
  return s;
}

void PlaceUnit(CTownGrid& grid, CLandUnit& unit, SPathPos cell, uint8_t direction) {
  // Kept so the fallback search starts from the intended cell, not from where the walk ended.
  const SPathPos start = cell;
  const auto free = [&](SPathPos c) { return grid.IsPassable(c) && !grid.IsOccupied(c.x, c.y); };
  int32_t draws = 0;
  // A random walk of up to kPlaceUnitDraws steps, each moving -1, 0 or +1 on both axes within the
  // grid. It draws from win::rand, so positions depend on that generator's state.
  while (!free(cell) && draws < kPlaceUnitDraws) {
    cell.x = int16_t(std::clamp(cell.x + win::rand() % 3 - 1, 0, CTownGrid::kWidth - 1));
    cell.y = int16_t(std::clamp(cell.y + win::rand() % 3 - 1, 0, CTownGrid::kHeight - 1));
    ++draws;
  }
  if (!free(cell)) {
    // Free cells only: the occupied ones are blocked for the search.
    const bool mask = grid.GetOccupancyMask();
    grid.SetOccupancyMask(false);
    // The search radius is the grid width, so the whole grid is tried.
    const bool found = grid.FindFreeCell(start, cell, CTownGrid::kWidth);
    grid.SetOccupancyMask(mask);
    if (!found) {
      // Nowhere to stand on the whole grid: the unit does not take the field.
      unit.type = CLandUnit::DEAD;
      unit.hp = 0;
      return;
    }
  }
  // Units stand at cell centres; posdirMove is set equal to posdir so there is no pending move.
  unit.posdir = {cell.x + 0.5, cell.y + 0.5, direction};
  unit.posdirMove = unit.posdir;
  // Marks the cell so later placements and path searches treat it as taken.
  grid.SetOccupied(cell.x, cell.y, true);
}

namespace {

// Places a kind's units of an army from `first` on, formation slot by slot; the first units
// of the army take one man each of the remainder while it lasts.
void PlaceKind(CTownGrid& grid, CLandArmy& army, int32_t& index, int32_t& slot, SPathPos anchor, uint8_t direction,
               int32_t type, int32_t units, uint16_t menPerUnit, int32_t& remainder) {
  // index runs through the whole army and stops at kUnits; slot runs through one group's
  // formation. Both are shared across calls by reference.
  for (int32_t i = 0; i < units && index < CLandArmy::kUnits; ++i, ++index, ++slot) {
    CLandUnit& unit = army.units[index];
    // Example: 235 knives in 2 units gives 117 men per unit and remainder 1, so the first unit
    // gets 118 and the second 117.
    const uint16_t men = uint16_t(menPerUnit + (remainder > 0 ? 1 : 0));
    if (remainder > 0) --remainder;
    // Zero figures are asked for; Reset clamps that to figureMin.
    unit.Reset(type, 0, men);
    PlaceUnit(grid, unit, Offset(anchor, FormationOffset(slot)), direction);
  }
}

}  // namespace

void PlaceArmies(CTownGrid& grid, CLandArmy& army0, CLandArmy& army1, uint16_t attackerKnife, uint16_t attackerGun,
                 uint16_t defenderKnife, uint16_t defenderGun, bool fortified) {
  const SLandUnitSplit s = SplitIntoUnits(attackerKnife, attackerGun, defenderKnife, defenderGun);
  const SPathPos entry = grid.GetEntry(), rally = grid.GetRallyPoint();
  // Leftover men per army and kind, handed one each to the first units placed.
  int32_t remainder[2][2];
  for (int32_t army = 0; army < 2; ++army)
    for (int32_t kind = 0; kind < 2; ++kind)
      remainder[army][kind] = s.units[army][kind] ? s.men[army][kind] % s.units[army][kind] : 0;

  int32_t index = 0, slot = 0;
  // The attackers all face from the entry toward the rally point.
  const uint8_t toRally = DirectionTo(entry.x, entry.y, rally.x, rally.y);
  PlaceKind(grid, army0, index, slot, entry, toRally, CLandUnit::KNIFE, s.units[0][0], s.menPerUnit[0][0], remainder[0][0]);
  PlaceKind(grid, army0, index, slot, entry, toRally, CLandUnit::GUN, s.units[0][1], s.menPerUnit[0][1], remainder[0][1]);

  // The defenders split between the two buildings, the odd unit to the one nearer the entry.
  const auto& buildings = grid.GetTargetBuildings();
  // Only the first two buildings count. On equal distance the earlier one stays the nearer,
  // because the test is strict.
  int32_t nearer = 0;
  double best = -1.0;
  for (size_t i = 0; i < buildings.size() && i < 2; ++i) {
    const double d = Distance(entry.x, entry.y, buildings[i].anchor.x + 0.5, buildings[i].anchor.y + 0.5);
    if (best < 0.0 || d < best) best = d, nearer = int32_t(i);
  }
  // Without buildings every defender goes to a single group at the rally point.
  const int32_t places = buildings.empty() ? 1 : int32_t(std::min<size_t>(buildings.size(), 2));
  // Army 1 fills its unit array from index 0 again. slot is reset per building, so each group
  // starts its own formation.
  index = 0;
  for (int32_t i = 0; i < places; ++i) {
    uint8_t a = 0;
    SPathPos anchor = rally;
    // The group anchor lies 5 cells from the building's anchor cell, further along the heading
    // from the rally point to the building. The units face along that same heading.
    if (!buildings.empty()) {
      const SPathPos p = buildings[size_t(i)].anchor;
      a = DirectionTo(rally.x, rally.y, p.x, p.y);
      double x = p.x + 0.5, y = p.y + 0.5;
      MoveInDirection(x, y, a, 5.0);
      anchor = {int16_t(x), int16_t(y)};
    }
    int32_t units[2];
    for (int32_t kind = 0; kind < 2; ++kind)
      units[kind] = places == 1 ? s.units[1][kind] : s.units[1][kind] / 2 + (i == nearer ? s.units[1][kind] % 2 : 0);
    slot = 0;
    // The remainders are shared across both groups, so the extra men go to building 0's group
    // first.
    PlaceKind(grid, army1, index, slot, anchor, a, CLandUnit::KNIFE, units[0], s.menPerUnit[1][0], remainder[1][0]);
    PlaceKind(grid, army1, index, slot, anchor, a, CLandUnit::GUN, units[1], s.menPerUnit[1][1], remainder[1][1]);
  }
  grid.SetAverageCost(grid.GetCost(4));
  // The same HP value is set for all target buildings.
  grid.SetTargetHP(fortified ? kFortifiedHP : CTownGrid::kTargetHP);
}

// ---------------------------------------------------------------------------------------------
// A side

CLandBattleSide::CLandBattleSide(CTownGrid& grid, CLandArmy& own, CLandArmy& enemy) : m_Grid(grid), m_Own(own), m_Enemy(enemy) {
  // A finder is built for every slot, including dead ones, and its constructor stores itself in
  // unit.pathFinder. The units therefore hold pointers into m_Finders and must not outlive this
  // side.
  for (int32_t i = 0; i < CLandArmy::kUnits; ++i) {
    CLandUnit& unit = own.units[i];
    m_Finders[size_t(i)] = std::make_unique<CGridPathFinder>(unit, grid);
    unit.grid = &grid;
    unit.nStamina = kStaminaStart;
  }
}

// Runs every live unit each tick, but only one of them gets a full update (a path search). That
// unit is the first one at or after m_iRoundRobin that needs a path.
bool CLandBattleSide::Step() {
  bool permission = true, any = false;
  for (int32_t i = 0; i < CLandArmy::kUnits; ++i) {
    CLandUnit& unit = m_Own.units[i];
    if (!unit.IsAlive()) continue;
    any = true;
    UnitReact(unit);
    if (i >= m_iRoundRobin && permission && unit.needsPath) {
      unit.RunCommand(true);
      // The index is then advanced past the served unit, so the next tick starts looking after it.
      m_iRoundRobin = i;
      permission = false;
    } else {
      unit.RunCommand(false);
    }
  }
  // Advances by one even when no unit was served, so the start point keeps cycling.
  if (++m_iRoundRobin >= CLandArmy::kUnits) m_iRoundRobin = 0;
  // Reflects units alive at the start of this tick; a unit killed inside the tick still counts.
  return any;
}

double CLandBattleSide::SpeedOf(const CLandUnit& unit) const {
  const int32_t t = TypeIndex(unit);
  const SPathPos cell = unit.Cell();
  const double speed = m_Grid.IsSlow(cell.x, cell.y) ? kSlowGround[t] : kFastGround[t];
  // Example: a gun running on slow ground moves 0.11 * 1.3 = 0.143 cells per tick.
  return unit.bFastMove ? speed * kRunFactor[t] : speed;
}

CLandUnit* CLandBattleSide::NearestEnemyInRange(SPathPos cell, double reach) const {
  CLandUnit* best = nullptr;
  int32_t bestDistance = 0;
  for (CLandUnit& e : m_Enemy.units) {
    if (!e.IsAlive()) continue;
    const int32_t d = CellDistance(cell, e.Cell());
    // With truncated distances, d < reach + 1 accepts any true distance below reach + 1, e.g.
    // below 3 cells for reach 2. On a tie the lower array index wins.
    if (d < reach + 1 && (!best || d < bestDistance)) best = &e, bestDistance = d;
  }
  return best;
}

CLandUnit* CLandBattleSide::FindAttacker(const CLandUnit& unit) const {
  for (CLandUnit& e : m_Enemy.units)
    if (e.IsAlive() && e.step == CLandUnit::ATTACKING && e.command.unit == &unit) return &e;
  return nullptr;
}

void CLandBattleSide::UnitReact(CLandUnit& unit) {
  const int32_t t = TypeIndex(unit);
  // Range, support factor and speed are refreshed every tick, so the ground under the unit changes
  // its speed right away.
  unit.range = kRange[t];
  unit.supportFactor = kSupportFactor;
  unit.speed = SpeedOf(unit);
  const SPathPos cell = unit.Cell();
  switch (unit.step) {
    case CLandUnit::NONE: {
      // A running unit ignores enemies in range but still answers one attacking it. SetCommandUnit
      // ignores a repeat of the same command, so calling it every tick does not reset the path.
      if (CLandUnit* e = unit.bFastMove ? nullptr : NearestEnemyInRange(cell, kRange[t])) {
        unit.SetCommandUnit(CLandUnit::ATTACK, e);
      } else if (CLandUnit* a = FindAttacker(unit)) {
        unit.SetCommandUnit(CLandUnit::ATTACK, a);
      } else if (IsAttackingArmy()) {
        const auto& buildings = m_Grid.GetTargetBuildings();
        int32_t best = -1, bestDistance = 0;
        for (size_t i = 0; i < buildings.size(); ++i) {
          const int32_t d = CellDistance(cell, buildings[i].Centre());
          if (d < kBuildingReach + 1 && (best < 0 || d < bestDistance)) best = int32_t(i), bestDistance = d;
        }
        SPathPos free;
        if (best >= 0 && m_Grid.FindFreeCell(buildings[size_t(best)].Centre(), free, buildings[size_t(best)].Width() / 2 + 1))
          unit.SetCommandBuilding(CLandUnit::ATTACK_BUILDING, best, free);
      }
      break;
    }
    case CLandUnit::MOVING:
    case CLandUnit::WAITING:
      if (CLandUnit* e = unit.bFastMove ? nullptr : NearestEnemyInRange(cell, kMovingReach[t])) {
        unit.SetCommandUnit(CLandUnit::ATTACK, e);
      } else if (CLandUnit* a = FindAttacker(unit); a && a->type == CLandUnit::KNIFE) {
        // Only a sabre attacker turns a unit on the move; musket fire does not.
        unit.SetCommandUnit(CLandUnit::ATTACK, a);
      }
      break;
    case CLandUnit::ATTACKING:
      // A unit attacking a building turns on any enemy that attacks it.
      if (unit.command.c == CLandUnit::ATTACK_BUILDING)
        if (CLandUnit* a = FindAttacker(unit)) unit.SetCommandUnit(CLandUnit::ATTACK, a);
      break;
    default: break;
  }
}

// Example: running from 100 stamina gives 70, 40 and 10, and the fourth round hits 0 and stops the
// run.
void CLandBattleSide::UpdateStamina() {
  for (CLandUnit& unit : m_Own.units) {
    if (!unit.IsAlive()) continue;
    if (unit.step == CLandUnit::ATTACKING) {
      unit.nStamina = std::min(unit.nStamina + kFightGain, kStaminaStart);
    } else if (unit.bFastMove) {
      unit.nStamina -= kRunCost;
      if (unit.nStamina <= 0) {
        unit.nStamina = 0;
        unit.bFastMove = 0;
      }
    } else {
      unit.nStamina = std::min(unit.nStamina + kRestGain, kStaminaStart);
    }
  }
}

// Damage is computed from each unit's hp before any hit of the round lands. A unit not attacking,
// or whose target is dead, records 0.
void CLandBattleSide::ComputeDamage(double sideFactor) {
  for (int32_t i = 0; i < CLandArmy::kUnits; ++i) {
    const CLandUnit& unit = m_Own.units[i];
    uint32_t damage = 0;
    if (unit.IsAlive() && unit.step == CLandUnit::ATTACKING) {
      const double root = std::sqrt(double(unit.hp));
      const int32_t t = TypeIndex(unit);
      if (unit.command.c == CLandUnit::ATTACK && unit.command.unit && unit.command.unit->IsAlive()) {
        // Damage is sqrt(hp) * sideFactor * kDamage, at least 1. Example: a gun with 100 men on
        // side 0 hitting knives gives 10 * 0.7 * 0.3 = 2.1, so 2.
        damage = uint32_t(std::max(1.0, std::trunc(root * sideFactor * kDamage[t][TypeIndex(*unit.command.unit)])));
      } else if (unit.command.c == CLandUnit::ATTACK_BUILDING) {
        // Example: knives with 100 men against a building deal 10 * 0.5 = 5, with no side factor.
        damage = uint32_t(std::max(1.0, std::trunc(root * kBuildingDamage[t])));
      }
    }
    m_auDamage[size_t(i)] = damage;
  }
}

void CLandBattleSide::ApplyHits() {
  auto& buildings = m_Grid.GetTargetBuildings();
  for (int32_t i = 0; i < CLandArmy::kUnits; ++i) {
    CLandUnit& unit = m_Own.units[i];
    // A unit killed by the other side's earlier ApplyHits fails this test (TakeHit sets it DEAD
    // and its step to NONE), so it deals none of its computed damage.
    if (!unit.IsAlive() || unit.step != CLandUnit::ATTACKING) continue;
    const uint32_t damage = m_auDamage[size_t(i)];
    if (unit.command.c == CLandUnit::ATTACK && unit.command.unit) {
      unit.command.unit->TakeHit(damage);
    } else if (unit.command.c == CLandUnit::ATTACK_BUILDING && unit.command.building >= 0 &&
               size_t(unit.command.building) < buildings.size()) {
      uint16_t& hp = buildings[size_t(unit.command.building)].hp;
      // Building HP bottoms out at 0 instead of wrapping.
      hp = uint16_t(hp > damage ? hp - damage : 0);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The engine

CLandBattleEngine::CLandBattleEngine(CTownGrid& grid, CLandArmy& army0, CLandArmy& army1, bool aiForArmy0)
    : m_Grid(grid), m_Army0(army0), m_Army1(army1), m_uAI0(aiForArmy0 ? 1 : 0), m_Side0(grid, army0, army1),
      m_Side1(grid, army1, army0) {}

// Side 0 steps first. If army 0 has no live unit, army 1 wins and side 1 does not step that tick.
bool CLandBattleEngine::Step() {
  if (!m_Side0.Step()) {
    m_iWinner = m_Army1.armyID;
    return false;
  }
  if (!m_Side1.Step()) {
    m_iWinner = m_Army0.armyID;
    return false;
  }
  return true;
}

// Both sides' damage is computed before either applies it. Side 0's hits land first, and side 0's
// damage is scaled by 0.7 against side 1's 1.0.
void CLandBattleEngine::CombatRound() {
  m_Side0.UpdateStamina();
  m_Side1.UpdateStamina();
  m_Side0.ComputeDamage(0.7);
  m_Side1.ComputeDamage(1.0);
  m_Side0.ApplyHits();
  m_Side1.ApplyHits();
}

void CLandBattleEngine::EvaluateArmies() {
  // m_uAI0 comes from the constructor; m_uAI1 starts at 1 and both can be changed with SetAI.
  if (m_uAI0) m_Side0.EvaluateArmy();
  if (m_uAI1) m_Side1.EvaluateArmy();
}

void CLandBattleEngine::OrderRetreat() {
  for (CLandUnit& unit : m_Army0.units) {
    if (!unit.IsAlive()) continue;
    unit.SetCommandCell(CLandUnit::MOVE, m_Grid.GetEntry());
    // Running is forced here without the kRunStamina check that SetFastMove makes.
    unit.bFastMove = 1;
  }
  m_uRetreat = 1;
  // The winner is set at once; the retreat does not wait for the units to reach the entry.
  m_iWinner = m_Army1.armyID;
}

void CLandBattleEngine::OrderMove(int32_t unit, SPathPos cell) {
  if (!ValidUnit(unit)) return;
  // Makes the ordered unit the first candidate for the next tick's single path search.
  m_Side0.SetRoundRobin(unit);
  m_Army0.units[unit].SetCommandCell(CLandUnit::MOVE, cell);
}

void CLandBattleEngine::OrderAttack(int32_t unit, int32_t enemy) {
  // Only the indices are checked; an attack on a dead enemy goes to EndCommand on its first run.
  if (!ValidUnit(unit) || !ValidUnit(enemy)) return;
  m_Side0.SetRoundRobin(unit);
  m_Army0.units[unit].SetCommandUnit(CLandUnit::ATTACK, &m_Army1.units[enemy]);
}

void CLandBattleEngine::OrderSupport(int32_t unit, int32_t own) {
  if (!ValidUnit(unit) || !ValidUnit(own)) return;
  m_Army0.units[unit].SetCommandUnit(CLandUnit::SUPPORT, &m_Army0.units[own]);
}

void CLandBattleEngine::SetFastMove(int32_t unit, bool on) {
  if (!ValidUnit(unit)) return;
  CLandUnit& u = m_Army0.units[unit];
  // Switching off always works; switching on needs at least kRunStamina.
  u.bFastMove = on && u.nStamina >= kRunStamina ? 1 : 0;
}

void CLandBattleEngine::OrderAttackBuilding(int32_t unit, int32_t building) {
  const auto& buildings = m_Grid.GetTargetBuildings();
  if (!ValidUnit(unit) || building < 0 || size_t(building) >= buildings.size()) return;
  const CTownGrid::STargetBuilding& b = buildings[size_t(building)];
  SPathPos free;
  // The order is dropped without effect when no free cell lies within half the building's width
  // plus one of its centre.
  if (!m_Grid.FindFreeCell(b.Centre(), free, b.Width() / 2 + 1)) return;
  m_Side0.SetRoundRobin(unit);
  m_Army0.units[unit].SetCommandBuilding(CLandUnit::ATTACK_BUILDING, building, free);
}

// Returns the lowest index of a live army 0 unit standing on the cell, or -1.
int32_t CLandBattleEngine::OwnUnitAt(SPathPos cell) const {
  for (int32_t i = 0; i < CLandArmy::kUnits; ++i)
    if (m_Army0.units[i].IsAlive() && m_Army0.units[i].Cell() == cell) return i;
  return -1;
}

// Same as OwnUnitAt for army 1.
int32_t CLandBattleEngine::EnemyUnitAt(SPathPos cell) const {
  for (int32_t i = 0; i < CLandArmy::kUnits; ++i)
    if (m_Army1.units[i].IsAlive() && m_Army1.units[i].Cell() == cell) return i;
  return -1;
}
