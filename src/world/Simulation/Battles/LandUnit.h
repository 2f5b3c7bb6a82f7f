#pragma once
// The units of the land battle: a group of men that moves, fights and dies as one on the
// town's walking grid, its HP being its men. A unit runs one command (move, attack a unit,
// attack a target building, support a comrade) along an A* path of way-points, stepping its
// continuous position toward the next one; a blocked unit waits and searches again. Two armies
// of ten unit slots each fight; a dead unit keeps its slot. Positions are in grid cells, a
// cell (x, y) covering x..x+1, y..y+1.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "Simulation/Battles/AStar.h"
#include "Simulation/Battles/TownGrid.h"

class CLandUnit;

struct SPosDir {
  double x = 0.0, y = 0.0;
  uint8_t dir = 0;
  SPathPos Cell() const { return {int16_t(x), int16_t(y)}; }
};

double Distance(double ax, double ay, double bx, double by);

// A unit's own A* search over the grid; it also keeps the unit's cell marked occupied.
class CGridPathFinder {
 public:
  CGridPathFinder(CLandUnit& unit, CTownGrid& grid);
  virtual ~CGridPathFinder() = default;
  // The way-points from `to` (first) to the next one (last); false when no path was found.
  // Other units block the way unless `ignoreUnits`.
  virtual bool FindPath(SPathPos from, SPathPos to, std::vector<SPathPos>& path, bool ignoreUnits);
  virtual bool IsBlocked(double x, double y) const;
  virtual void Block(double x, double y);
  virtual void Unblock(double x, double y);

 private:
  CTownGrid& m_Grid;
  CLandUnit& m_Unit;
  CAStar m_Search;
  std::vector<SPathPos> m_Found;
};

// A figure of a unit; the land battle makes units without figures.
struct CLandFighter {
  CLandUnit* owner = nullptr;
  SPosDir posdir, posdirStep, posdirMove;
  int32_t action = -1;
  uint8_t bDead = 0;
  CLandUnit* pEnemy = nullptr;
};

class CLandUnit {
 public:
  enum EType : int32_t { DEAD = -1, KNIFE = 0, GUN = 1 };
  enum ECommand : int32_t { NO = 0, MOVE = 1, ATTACK = 2, ATTACK_BUILDING = 3, SUPPORT = 4 };
  enum EStep : int32_t { NONE = -1, MOVING = 0, ATTACKING = 1, WAITING = 2 };
  static constexpr uint16_t kMaxHP = 1000;
  static constexpr double kWaypointReach = 0.6;
  static constexpr int32_t kWaitRetries = 10;
  static constexpr double kGiveUpDistance = 1.75;

  struct SCommand {
    int32_t c = NO;
    SPathPos pos;
    CLandUnit* unit = nullptr;
    // Index of the grid's target building, -1 for none.
    int32_t building = -1;
    int32_t parameter = 0;
  };

  CLandUnit() = default;
  CLandUnit(const CLandUnit&) = delete;
  CLandUnit& operator=(const CLandUnit&) = delete;

  void Reset(int32_t type, uint16_t figures, uint16_t men);
  bool IsAlive() const { return type != DEAD; }
  SPathPos Cell() const { return posdir.Cell(); }
  double DistanceTo(double x, double y) const { return Distance(posdir.x, posdir.y, x, y); }
  double DistanceTo(const CLandUnit& other) const { return DistanceTo(other.posdir.x, other.posdir.y); }
  // Whether this unit counts as fighting: attacking a unit and in reach of it.
  bool IsFighting() const { return command.c == ATTACK && step == ATTACKING; }

  void SetCommand(const SCommand& record);
  void SetCommandCell(int32_t c, SPathPos cell, int32_t parameter = 0);
  void SetCommandUnit(int32_t c, CLandUnit* target, int32_t parameter = 0);
  void SetCommandBuilding(int32_t c, int32_t building, SPathPos cell, int32_t parameter = 0);
  void NextCommand();
  // One tick of the command; false when it ended (the next command is taken).
  bool RunCommand(bool fullUpdate);
  // Damage taken; true when it killed the unit.
  bool TakeHit(uint32_t damage);

  uint16_t armyID = 0;
  int32_t type = DEAD;
  uint16_t figureCount = 0, figureMin = 0, figureMax = 1;
  uint16_t hp = 0, hpMin = 0, hpMax = kMaxHP;
  uint16_t hpPerFigure = 0;
  std::vector<std::unique_ptr<CLandFighter>> figures;
  SPosDir posdir, posdirMove;
  double range = 1.0, supportFactor = 0.8, speed = 1.0;
  uint8_t bFastMove = 0;
  int32_t nStamina = 0;
  SCommand command;
  std::deque<SCommand> queue;
  uint8_t fullUpdate = 0, needsPath = 0;
  int32_t waitCount = 0;
  CGridPathFinder* pathFinder = nullptr;
  std::vector<SPathPos> path;
  int32_t step = NONE;
  // The grid the unit's building commands name buildings of (set with its side).
  CTownGrid* grid = nullptr;

 private:
  void SetFigureCount(uint16_t n);
  bool EndCommand() {
    NextCommand();
    return false;
  }
  // Plans the way to the command cell; false when the planning must wait for a full update.
  bool Plan();
  bool FindPath();
  bool NextWaypoint(bool drop);
  bool MoveStep();
  bool StepMoving();
  bool StepWaiting();
  bool RunStep();
};

class CLandArmy {
 public:
  static constexpr int32_t kUnits = 10;
  CLandArmy(int32_t id, int32_t attacker);
  bool IsDefeated() const;
  int32_t TotalMen() const;

  int32_t armyID;
  int32_t attacker;
  CLandUnit units[kUnits];
  uint32_t reserved = 0;
};
