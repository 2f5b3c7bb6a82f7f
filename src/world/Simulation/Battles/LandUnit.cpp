/*
 * Moves land units over the town grid and runs their commands. CGridPathFinder searches paths on
 * the grid and keeps each unit's cell marked occupied, so units block one another. A CLandUnit
 * takes a command (move, attack a unit or building, support) through SetCommand, which resets its
 * path and step. RunCommand, called each tick, plans a path only on a full update and advances the
 * MOVING, WAITING or ATTACKING step. TakeHit lowers a unit's men and figures, and CLandArmy groups
 * the units of one side.
 */
#include "Simulation/Battles/LandUnit.h"

#include <algorithm>
#include <cmath>

double Distance(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }

// ---------------------------------------------------------------------------------------------
// The path finder

CGridPathFinder::CGridPathFinder(CLandUnit& unit, CTownGrid& grid)
    : m_Grid(grid), m_Unit(unit), m_Search(grid, &CTownGrid::StepCost, &CTownGrid::Heuristic) {
  // Registers itself so the unit's FindPath and MoveStep reach the grid through this finder.
  unit.pathFinder = this;
}

bool CGridPathFinder::FindPath(SPathPos from, SPathPos to, std::vector<SPathPos>& path, bool ignoreUnits) {
  path.clear();
  // ignoreUnits true lets the search pass through occupied cells. The unit passes true unless it
  // is WAITING.
  m_Grid.SetOccupancyMask(ignoreUnits);
  // The goal is mostly a unit's cell: its mark is lifted for the search and put back as it was.
  const uint8_t goal = m_Grid.GetCell(to.x, to.y);
  const bool lift = !m_Grid.IsPassable(to) || m_Grid.IsOccupied(to.x, to.y);
  if (lift) m_Grid.SetOccupied(to.x, to.y, false);
  const uint32_t cost = m_Search.FindPath(from, to, m_Found);
  if (lift) m_Grid.SetCell(to.x, to.y, goal);
  // A cost of 0 means no path was found; path is left empty.
  if (cost == 0) return false;
  CAStar::SimplifyPath(from, m_Found, path);
  const auto line = [this](SPathPos a, SPathPos b) { return m_Grid.LineOfPassage(a, b); };
  // The second visibility pass runs only when the first returns true.
  if (CAStar::SkipVisible(from, path, line)) CAStar::SkipVisible(from, path, line);
  return true;
}

bool CGridPathFinder::IsBlocked(double x, double y) const {
  // Positions are truncated to their cell, the same way Block and Unblock map them.
  const SPathPos cell{int16_t(x), int16_t(y)};
  return !m_Grid.IsPassable(cell) || m_Grid.IsOccupied(cell.x, cell.y);
}

void CGridPathFinder::Block(double x, double y) { m_Grid.SetOccupied(int32_t(x), int32_t(y), true); }

void CGridPathFinder::Unblock(double x, double y) { m_Grid.SetOccupied(int32_t(x), int32_t(y), false); }

// ---------------------------------------------------------------------------------------------
// Commands

void CLandUnit::Reset(int32_t newType, uint16_t newFigures, uint16_t men) {
  type = newType;
  // hp is the unit's men, clamped to hpMin..hpMax; the old command is cleared.
  hp = std::clamp<uint16_t>(men, hpMin, hpMax);
  command = SCommand();
  SetFigureCount(std::clamp<uint16_t>(newFigures, figureMin, figureMax));
}

void CLandUnit::SetFigureCount(uint16_t n) {
  figureCount = n;
  // Example: hp 80 and 4 figures give 20 hp per figure, which TakeHit uses as the cap per hit.
  hpPerFigure = n ? uint16_t(hp / n) : 0;
  figures.clear();
  for (uint16_t i = 0; i < n; ++i) {
    auto figure = std::make_unique<CLandFighter>();
    figure->owner = this;
    figures.push_back(std::move(figure));
  }
}

// Every new command clears the path, sets step to NONE and asks for a path search.
void CLandUnit::SetCommand(const SCommand& record) {
  command = record;
  needsPath = 1;
  path.clear();
  step = NONE;
}

void CLandUnit::SetCommandCell(int32_t c, SPathPos cell, int32_t parameter) {
  // Repeating the current command is ignored, so callers can reissue it every tick without losing
  // progress.
  if (command.c == c && command.pos == cell) return;
  SetCommand({c, cell, nullptr, -1, parameter});
}

void CLandUnit::SetCommandUnit(int32_t c, CLandUnit* target, int32_t parameter) {
  // A null target is ignored. The goal cell is the target's cell at this moment and is refreshed
  // in RunCommand when the target moves.
  if (!target || (command.c == c && command.unit == target)) return;
  SetCommand({c, target->Cell(), target, -1, parameter});
}

void CLandUnit::SetCommandBuilding(int32_t c, int32_t building, SPathPos cell, int32_t parameter) {
  if (command.c == c && command.building == building && command.pos == cell) return;
  SetCommand({c, cell, nullptr, building, parameter});
}

void CLandUnit::NextCommand() {
  if (!queue.empty()) {
    const SCommand next = queue.front();
    queue.pop_front();
    SetCommand(next);
    return;
  }
  // With nothing queued the unit idles on its own cell and stops running.
  SetCommandCell(NO, Cell());
  bFastMove = 0;
}

bool CLandUnit::FindPath() {
  return pathFinder && pathFinder->FindPath(Cell(), command.pos, path, step != WAITING);
}

bool CLandUnit::Plan() {
  // Outside a full update the request is only flagged, and CLandBattleSide::Step grants it by
  // round robin.
  if (!fullUpdate) {
    needsPath = 1;
    return false;
  }
  // A failed search still returns true. The caller then sets MOVING with an empty path, StepMoving
  // returns false, and the command goes to EndCommand.
  if (FindPath()) {
    needsPath = 0;
    NextWaypoint(false);
  }
  return true;
}

// The next waypoint is path's back. drop removes the waypoint just reached. Returns false when the
// path is used up or the next waypoint is already within kWaypointReach * speed.
bool CLandUnit::NextWaypoint(bool drop) {
  if (drop) {
    if (path.empty()) return false;
    path.pop_back();
  }
  if (path.empty()) return false;
  const double x = path.back().x + 0.5, y = path.back().y + 0.5;
  if (DistanceTo(x, y) <= kWaypointReach * speed) return false;
  const uint8_t a = DirectionTo(posdir.x, posdir.y, x, y);
  posdirMove = {x, y, a};
  posdir.dir = a;
  return true;
}

bool CLandUnit::MoveStep() {
  const double goalDistance = DistanceTo(posdirMove.x, posdirMove.y);
  const uint8_t a = DirectionTo(posdir.x, posdir.y, posdirMove.x, posdirMove.y);
  const SPathPos here = Cell();
  const auto blockedAt = [&](double distance) {
    double x = posdir.x, y = posdir.y;
    MoveInDirection(x, y, a, distance);
    const SPathPos cell{int16_t(x), int16_t(y)};
    return cell != here && pathFinder && pathFinder->IsBlocked(x, y);
  };
  // The probe a cell ahead, and the point the step reaches: a step that cuts the corner of a
  // cell the probe does not see must not walk into another unit.
  if (blockedAt(std::min(goalDistance, 1.0)) || blockedAt(speed)) return false;
  // The unit clears its old cell mark and marks the one it lands in, so the grid always shows the
  // cell it stands in.
  if (pathFinder) pathFinder->Unblock(posdir.x, posdir.y);
  posdir.dir = a;
  MoveInDirection(posdir.x, posdir.y, a, speed);
  if (pathFinder) pathFinder->Block(posdir.x, posdir.y);
  return true;
}

bool CLandUnit::StepMoving() {
  if (path.empty()) return false;
  if (DistanceTo(posdirMove.x, posdirMove.y) <= kWaypointReach * speed) return NextWaypoint(true);
  // A blocked step switches to WAITING with a fresh retry count.
  if (!MoveStep()) {
    step = WAITING;
    waitCount = 0;
  }
  return true;
}

bool CLandUnit::StepWaiting() {
  if (MoveStep()) {
    step = MOVING;
    return true;
  }
  if (++waitCount >= kWaitRetries) {
    waitCount = 0;
    // Close enough to the goal, the unit gives up and the command ends via EndCommand.
    if (DistanceTo(command.pos.x + 0.5, command.pos.y + 0.5) <= kGiveUpDistance) return false;
    // Searched again at the next full update, with the other units as obstacles.
    path.clear();
  }
  return true;
}

bool CLandUnit::RunStep() {
  switch (step) {
    case MOVING: return StepMoving();
    case WAITING: return StepWaiting();
    // NONE and ATTACKING return true, so an attacker stands still and its command keeps running.
    default: return true;
  }
}

bool CLandUnit::RunCommand(bool full) {
  // The full-update flag holds for this call only and is cleared at its end.
  fullUpdate = full ? 1 : 0;
  bool result = true;
  switch (command.c) {
    case MOVE:
      if (path.empty()) {
        if (!Plan()) break;
        step = MOVING;
      }
      result = RunStep() || EndCommand();
      break;
    case ATTACK: {
      CLandUnit* target = command.unit;
      if (!target || !target->IsAlive()) {
        result = EndCommand();
        break;
      }
      if (path.empty() || target->Cell() != command.pos) {
        command.pos = target->Cell();
        if (!Plan()) break;
        step = MOVING;
      }
      // An attacker whose target moves out of range goes back to MOVING; on coming into range it
      // turns to face the target.
      const bool inReach = target->DistanceTo(*this) <= range;
      if (step == ATTACKING && !inReach) {
        step = MOVING;
      } else if (step != ATTACKING && inReach) {
        step = ATTACKING;
        posdir.dir = DirectionTo(posdir.x, posdir.y, target->posdir.x, target->posdir.y);
      }
      result = RunStep() || EndCommand();
      break;
    }
    case ATTACK_BUILDING: {
      if (path.empty()) {
        if (!Plan()) break;
        step = MOVING;
      }
      const std::vector<CTownGrid::STargetBuilding>* buildings = grid ? &grid->GetTargetBuildings() : nullptr;
      if (buildings && command.building >= 0 && size_t(command.building) < buildings->size()) {
        const CTownGrid::STargetBuilding& b = (*buildings)[size_t(command.building)];
        const double cx = b.Centre().x + 0.5, cy = b.Centre().y + 0.5;
        // The attack starts within half the building's width plus the unit's range from its
        // centre. Nothing here leaves that state again.
        if (step != ATTACKING && DistanceTo(cx, cy) <= b.Width() * 0.5 + range) {
          step = ATTACKING;
          posdir.dir = DirectionTo(posdir.x, posdir.y, cx, cy);
        }
      }
      result = RunStep() || EndCommand();
      break;
    }
    case SUPPORT: {
      CLandUnit* target = command.unit;
      if (!target || !target->IsAlive()) {
        result = EndCommand();
        break;
      }
      if (path.empty() || target->Cell() != command.pos) {
        command.pos = target->Cell();
        if (!Plan()) break;
      }
      const SPathPos at = target->Cell();
      // Example: a gun supporter stops within 8 * 0.8 = 6.4 cells of the supported unit's cell
      // centre. Further away it walks and copies the target's running.
      if (DistanceTo(at.x + 0.5, at.y + 0.5) <= supportFactor * range) {
        step = NONE;
      } else {
        if (target->bFastMove) bFastMove = 1;
        step = MOVING;
      }
      // A supporter follows for good: it never ends by itself.
      if (step != NONE) RunStep();
      break;
    }
    default: break;
  }
  fullUpdate = 0;
  return result;
}

bool CLandUnit::TakeHit(uint32_t damage) {
  if (!IsAlive()) return false;
  if (figureCount > 0) {
    // With figures, one hit is capped at hpPerFigure. Example: hp 80, 4 figures of 20 each, damage
    // 25 becomes 20, leaving 60 ≤ 3 * 20, so the back figure is marked dead.
    damage = std::min<uint32_t>(damage, hpPerFigure);
    const uint32_t left = hp > damage ? hp - damage : 0;
    if (left <= uint32_t(figureCount - 1) * hpPerFigure && !figures.empty()) figures.back()->bDead = 1;
  }
  hp = uint16_t(hp > damage ? hp - damage : 0);
  if (hp > 0) return false;
  type = DEAD;
  // The dead unit's cell is freed for others, and the NO command resets its step to NONE.
  if (pathFinder) pathFinder->Unblock(posdir.x, posdir.y);
  SetCommandCell(NO, Cell());
  return true;
}

// ---------------------------------------------------------------------------------------------
// The army

CLandArmy::CLandArmy(int32_t id, int32_t isAttacker) : armyID(id), attacker(isAttacker) {
  // Every slot starts DEAD until PlaceArmies resets it into a live unit.
  for (CLandUnit& unit : units) {
    unit.type = CLandUnit::DEAD;
    unit.armyID = uint16_t(id);
  }
}

bool CLandArmy::IsDefeated() const {
  return std::none_of(std::begin(units), std::end(units), [](const CLandUnit& u) { return u.IsAlive(); });
}

// Sums hp, which holds the men of each live unit.
int32_t CLandArmy::TotalMen() const {
  int32_t men = 0;
  for (const CLandUnit& u : units)
    if (u.IsAlive()) men += u.hp;
  return men;
}
