/*
 * Holds a town's walking grid for path searches. Each cell byte keeps a terrain class under
 * kClassMask plus a kOccupied flag, and classes map to step costs. The search reads the grid
 * through IsPassable, CanStep, CellCost, StepCost, Heuristic and MaxSteps. The grid also keeps
 * target buildings with hit points, placed from gate coordinates, each with a post set out from
 * the rally marker. The average cost over passable cells scales the heuristic, so
 * ComputeAverageCost belongs after cells and costs are set.
 */
#include "Simulation/Battles/TownGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr double kTurn = 6.283185307179586;
// 256 direction steps per full turn of kTurn radians.
constexpr double kStepsPerRadian = 40.74366543152521;
}  // namespace

uint8_t DirectionTo(double fromX, double fromY, double toX, double toY) {
  // atan2 counts from the +x axis, and adding 64, a quarter turn, makes 0 point to negative y. A
  // target straight right gives 64, and a target straight up gives -64 + 64 = 0, which matches
  // MoveInDirection.
  const double a = std::atan2(toY - fromY, toX - fromX) * kStepsPerRadian;
  return static_cast<uint8_t>(64 + static_cast<int32_t>(std::trunc(a)));
}

void MoveInDirection(double& x, double& y, uint8_t direction, double distance) {
  const double a = direction * kTurn / 256.0;
  x += distance * std::sin(a);
  y -= distance * std::cos(a);
}

CTownGrid::CTownGrid() : m_Sweep(*this, 0.45) { m_Cells.fill(9); }

int32_t CTownGrid::MaxSteps(SPathPos start, SPathPos goal) const {
  const int32_t dx = std::abs(goal.x - start.x), dy = std::abs(goal.y - start.y);
  // Bounds the search steps, with each axis span counting at least 25: a span of 3 by 40 gives 25
  // * 41 * 4 = 4100.
  return std::max(dx + 1, 25) * std::max(dy + 1, 25) * 4;
}

bool CTownGrid::IsPassable(SPathPos cell) const { return Inside(cell.x, cell.y) && ClassOf(cell.x, cell.y) < kFirstBlocked; }

bool CTownGrid::CanStep(SPathPos cell, int32_t direction) const {
  if (!IsPassable(cell)) return false;
  const SPathPos d = NeighbourOffset(direction);
  // A straight step needs only the cell itself to be passable.
  if (std::abs(d.x) != std::abs(d.y)) return true;
  // A diagonal step squeezes between the two cells beside it: both must be ground, whoever
  // stands there.
  const auto ground = [this](int32_t x, int32_t y) { return Inside(x, y) && (GetCell(x, y) & kClassMask) < kFirstBlocked; };
  // The two side cells are found by stepping back from the cell along each axis of the offset, and
  // they ignore the kOccupied bit.
  return ground(cell.x - d.x, cell.y) && ground(cell.x, cell.y - d.y);
}

uint32_t CTownGrid::CellCost(SPathPos cell) const {
  if (!Inside(cell.x, cell.y)) return 0;
  const uint32_t cls = ClassOf(cell.x, cell.y);
  // Cells outside the grid and classes beyond the cost table cost 0.
  return cls < uint32_t(kClasses) ? uint32_t(m_aCosts[cls]) : 0;
}

void CTownGrid::SetOccupied(int32_t x, int32_t y, bool on) {
  if (!Inside(x, y)) return;
  uint8_t& cell = m_Cells[Index(x, y)];
  // Clearing keeps only the class bits.
  cell = on ? uint8_t(cell | kOccupied) : uint8_t(cell & kClassMask);
}

void CTownGrid::SetLandMarker(int32_t x, int32_t y) {
  if (Inside(x, y)) m_Entry = {int16_t(x), int16_t(y)};
}

void CTownGrid::SetCentreMarker(int32_t x, int32_t y) {
  if (Inside(x, y)) m_Rally = {int16_t(x), int16_t(y)};
}

void CTownGrid::SetGates(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // A grid filled again starts its target buildings anew.
  m_Buildings.clear();
  // Only gates inside the grid become buildings, each starting at kTargetHP; the rally marker must
  // already be set, because the posts are placed from it.
  if (Inside(x0, y0)) AddTargetBuilding(0, int16_t(x0), int16_t(y0), kTargetHP);
  if (Inside(x1, y1)) AddTargetBuilding(1, int16_t(x1), int16_t(y1), kTargetHP);
}

void CTownGrid::AddTargetBuilding(int32_t, int16_t x, int16_t y, uint16_t hp) {
  STargetBuilding b;
  // The building covers the 4 by 4 cells ending at its anchor, so a gate at (10,10) spans (7,7) to
  // (10,10).
  b.x0 = int16_t(x - 3), b.y0 = int16_t(y - 3), b.x1 = x, b.y1 = y;
  b.hp = hp;
  b.anchor = {x, y};
  const SPathPos centre = b.Centre();
  double cx = centre.x + 0.5, cy = centre.y + 0.5;
  // The post lies two cells past the centre, on the line from the rally point. It moves to the
  // nearest passable cell within three rings, and it stays where it is when none is found.
  const uint8_t a = DirectionTo(m_Rally.x + 0.5, m_Rally.y + 0.5, cx, cy);
  MoveInDirection(cx, cy, a, 2.0);
  b.post = {int16_t(std::trunc(cx)), int16_t(std::trunc(cy))};
  SPathPos free;
  if (FindFreeCell(b.post, free, 3)) b.post = free;
  m_Buildings.push_back(b);
}

int32_t CTownGrid::TargetBuildingAt(int32_t x, int32_t y) const {
  for (size_t i = 0; i < m_Buildings.size(); ++i) {
    const STargetBuilding& b = m_Buildings[i];
    if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1) return int32_t(i);
  }
  return -1;
}

bool CTownGrid::TargetsStanding() const {
  // True while no building has 0 hit points, which includes the case of no buildings at all.
  return std::none_of(m_Buildings.begin(), m_Buildings.end(), [](const STargetBuilding& b) { return b.hp == 0; });
}

void CTownGrid::SetTargetHP(uint16_t hp) {
  for (STargetBuilding& b : m_Buildings) b.hp = hp;
}

uint16_t CTownGrid::MaxTargetHP() const {
  uint16_t most = 0;
  for (const STargetBuilding& b : m_Buildings) most = std::max(most, b.hp);
  return most;
}

bool CTownGrid::FindFreeCell(SPathPos cell, SPathPos& out, int32_t radius) const {
  if (IsPassable(cell)) {
    out = cell;
    return true;
  }
  const auto tryCell = [&](int32_t x, int32_t y) {
    if (!IsPassable({int16_t(x), int16_t(y)})) return false;
    out = {int16_t(x), int16_t(y)};
    return true;
  };
  // Along a side from its middle outward: 0, -1, +1, -2, +2, ...
  const auto side = [&](int32_t fixed, int32_t middle, int32_t half, bool row) {
    const auto at = [&](int32_t along) { return row ? tryCell(middle + along, fixed) : tryCell(fixed, middle + along); };
    if (at(0)) return true;
    for (int32_t k = 1; k <= half; ++k)
      if (at(-k) || at(k)) return true;
    return false;
  };
  // Searches square rings outward, trying the top and bottom rows across their full width first.
  // The side columns skip their ends, so each corner is tried once: ring 1 tries x, x-1 and x+1
  // above and below, then only the middle cell of each column.
  for (int32_t r = 1; r <= radius; ++r) {
    if (side(cell.y - r, cell.x, r, true) || side(cell.y + r, cell.x, r, true) || side(cell.x - r, cell.y, r - 1, false) ||
        side(cell.x + r, cell.y, r - 1, false))
      return true;
  }
  return false;
}

void CTownGrid::ComputeAverageCost() {
  int64_t sum = 0, n = 0;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint32_t cls = ClassOf(x, y);
      if (cls >= kFirstBlocked) continue;
      sum += m_aCosts[cls];
      ++n;
    }
  // Gives the rounded average over passable cells: costs summing to 25 over 4 cells give (25 + 2)
  // / 4 = 6. It is 0 when nothing is passable.
  m_iAverageCost = n ? int32_t((sum + n / 2) / n) : 0;
}

void CTownGrid::SetCosts(const int32_t (&values)[10]) {
  // The first kClasses values are the class costs, and the rest up to ten go to m_aFurther.
  std::copy(values, values + kClasses, m_aCosts);
  std::copy(values + kClasses, values + 10, m_aFurther);
}

void CTownGrid::Fill(uint8_t cls) {
  m_Cells.fill(cls);
  // A uniform grid needs no averaging, because its average is the cost of that one class.
  m_iAverageCost = GetCost(cls);
}

uint32_t CTownGrid::StepCost(const CPathGraph& graph, const SPathNode& from, SPathPos to) {
  const uint32_t cost = graph.CellCost(to);
  const bool diagonal = to.x != from.x && to.y != from.y;
  // A straight step costs ten times the cell cost and a diagonal step about 14.14 times: a cost of
  // 7 gives 70 straight and 7 * 990 / 70 = 99 diagonal.
  return diagonal ? cost * 990 / 70 : cost * 10;
}

uint32_t CTownGrid::Heuristic(const CPathGraph& graph, SPathPos cell, SPathPos goal) {
  const auto& grid = static_cast<const CTownGrid&>(graph);
  // The heuristic is the larger axis distance times the average cost times ten, on the same scale
  // as straight steps; a negative average counts as 0.
  const int32_t d = std::max(std::abs(goal.x - cell.x), std::abs(goal.y - cell.y));
  return uint32_t(d) * uint32_t(std::max(grid.m_iAverageCost, 0)) * 10u;
}

bool CTownGrid::LineOfPassage(SPathPos a, SPathPos b) const {
  const uint32_t c = CellCost(a);
  if (c != CellCost(b)) return false;
  double length = 0.0;
  const uint32_t line = m_Sweep.Cost(a, b, 0.5, &length);
  // Two cells connect directly only when they cost the same and the swept line cost is nonzero and
  // at most the cell cost times the rounded length plus 20 percent. With cost 10 and length 5 this
  // gives 10 * 6 = 60.
  return line != 0 && c * uint32_t(std::trunc(length * 1.2 + 0.5)) >= line;
}
