#pragma once
// The town's walking grid: 241 columns of 240 rows that can be walked (a 241st row is kept
// for the walk-grid layout of the house map and is always outside). Each cell is a byte: bits
// 0-6 its class (0-6 passable, 7 and above not), bit 7 occupied by a land-battle unit. The
// house map fills it (IWalkGrid): the attackers' entry, the rally point in the town's centre
// and the two gates, which become the battle's target buildings with a defence post in front
// of each. It is the graph the A* search walks, for the land battle's units and the town's
// walkers alike.
//
// Directions on the grid are one byte, 256 steps to a full turn, 0 toward -y and 64 toward +x.

#include <array>
#include <cstdint>
#include <vector>

#include "Simulation/Battles/AStar.h"
#include "Simulation/Towns/BuildingSeams.h"

// The direction from one point to another (64 + atan2 in 256ths of a turn, truncated).
uint8_t DirectionTo(double fromX, double fromY, double toX, double toY);
// Moves a point by a distance in a direction.
void MoveInDirection(double& x, double& y, uint8_t direction, double distance);

class CTownGrid : public CPathGraph, public IWalkGrid {
 public:
  static constexpr int32_t kWidth = 241, kHeight = 240;
  static constexpr uint8_t kOccupied = 0x80, kClassMask = 0x7F;
  static constexpr uint8_t kFirstBlocked = 7;
  static constexpr int32_t kClasses = 7;
  static constexpr uint16_t kTargetHP = 100;

  struct STargetBuilding {
    int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint16_t hp = 0;
    // The lower-right corner the house map named, and the post its defenders hold.
    SPathPos anchor, post;
    SPathPos Centre() const { return {int16_t((x0 + x1) / 2), int16_t((y0 + y1) / 2)}; }
    int32_t Width() const { return x1 - x0 + 1; }
  };

  CTownGrid();

  // CPathGraph.
  int32_t MaxSteps(SPathPos start, SPathPos goal) const override;
  bool IsPassable(SPathPos cell) const override;
  bool CanStep(SPathPos cell, int32_t direction) const override;
  uint32_t CellCost(SPathPos cell) const override;

  // IWalkGrid: coordinates outside the grid leave the point as it was (an unset gate adds no
  // target building).
  uint8_t* GetCells() override { return m_Cells.data(); }
  void SetLandMarker(int32_t x, int32_t y) override;
  void SetCentreMarker(int32_t x, int32_t y) override;
  void SetGates(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;

  static bool Inside(int32_t x, int32_t y) { return x >= 0 && x < kWidth && y >= 0 && y < kHeight; }
  uint8_t GetCell(int32_t x, int32_t y) const { return Inside(x, y) ? m_Cells[Index(x, y)] : uint8_t{0xFF}; }
  void SetCell(int32_t x, int32_t y, uint8_t value) {
    if (Inside(x, y)) m_Cells[Index(x, y)] = value;
  }
  // The class as the occupancy mask sees it: with units ignored (mask 1) an occupied cell
  // keeps its class, else it is blocked.
  uint32_t ClassOf(int32_t x, int32_t y) const {
    const uint8_t cell = GetCell(x, y);
    return m_uOccupancyMask ? cell & kClassMask : cell;
  }
  bool IsOccupied(int32_t x, int32_t y) const { return (GetCell(x, y) & kOccupied) != 0 && Inside(x, y); }
  void SetOccupied(int32_t x, int32_t y, bool on);
  void SetOccupancyMask(bool ignoreUnits) { m_uOccupancyMask = ignoreUnits ? 1 : 0; }
  bool GetOccupancyMask() const { return m_uOccupancyMask != 0; }
  // Class above 4: slow ground.
  bool IsSlow(int32_t x, int32_t y) const { return ClassOf(x, y) > 4; }

  SPathPos GetEntry() const { return m_Entry; }
  SPathPos GetRallyPoint() const { return m_Rally; }

  // Target building i (0 or 1) with its lower-right corner at (x, y): a 4 × 4 rectangle and
  // its defence post two cells from its centre away from the rally point.
  void AddTargetBuilding(int32_t i, int16_t x, int16_t y, uint16_t hp);
  const std::vector<STargetBuilding>& GetTargetBuildings() const { return m_Buildings; }
  std::vector<STargetBuilding>& GetTargetBuildings() { return m_Buildings; }
  int32_t TargetBuildingAt(int32_t x, int32_t y) const;
  bool TargetsStanding() const;
  void SetTargetHP(uint16_t hp);
  uint16_t MaxTargetHP() const;

  // The nearest passable cell: the cell itself, else ring by ring up to the radius, each
  // ring's top row, bottom row, left and right column, each side from its middle outward.
  bool FindFreeCell(SPathPos cell, SPathPos& out, int32_t radius) const;

  void ComputeAverageCost();
  void SetCosts(const int32_t (&values)[10]);
  void Fill(uint8_t cls);
  int32_t GetCost(uint32_t cls) const { return cls < kClasses ? m_aCosts[cls] : 0; }
  int32_t GetAverageCost() const { return m_iAverageCost; }
  void SetAverageCost(int32_t cost) { m_iAverageCost = cost; }

  // The land battle's step cost (ten times the class cost, 990/70 times diagonally) and its
  // estimate (the larger axis distance × the average cost × 10).
  static uint32_t StepCost(const CPathGraph& graph, const SPathNode& from, SPathPos to);
  static uint32_t Heuristic(const CPathGraph& graph, SPathPos cell, SPathPos goal);

  // Whether a straight walk joins two cells of equal cost at most a fifth dearer than its
  // length says.
  bool LineOfPassage(SPathPos a, SPathPos b) const;

 private:
  static int32_t Index(int32_t x, int32_t y) { return y * kWidth + x; }

  CPathSweep m_Sweep;
  uint8_t m_uOccupancyMask = 1;
  std::array<uint8_t, size_t(kWidth) * kWidth> m_Cells;
  SPathPos m_Entry, m_Rally;
  int32_t m_aCosts[kClasses] = {1, 2, 3, 4, 5, 6, 7};
  int32_t m_aFurther[3] = {};
  int32_t m_iAverageCost = 1;
  std::vector<STargetBuilding> m_Buildings;
};
