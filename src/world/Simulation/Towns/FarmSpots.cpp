/*
 * Tests farm fields on the house map through fixed index offsets from a cell, with separate
 * offsets for even and odd cell indices. FreeFarmDirections narrows twelve field directions with
 * three probe tables. FarmBlockWeight scores a block from the building codes on a ring walk, and
 * FindFarmSpotBeside finds which corner of a building a field fits. CellOfWalk feeds the 6 × 6
 * walk-block test of BlockBelow.
 */
#include "Simulation/Towns/FarmSpots.h"

namespace NFarmSpots {
namespace {
// The field of direction d lies these rows and columns away; the second row value is for odd
// cells.
constexpr int32_t kRowOffsets[kDirections][2] = {{1, 2},   {3, 3},   {4, 5},   {4, 5},   {3, 3},   {1, 2},
                                                 {-2, -1}, {-3, -3}, {-5, -4}, {-5, -4}, {-3, -3}, {-2, -1}};
constexpr int32_t kColumnOffsets[kDirections] = {-9, -6, -3, 3, 6, 9, 9, 6, 3, -3, -6, -9};

struct SAreaProbe {
  int32_t even, odd;
  uint16_t closes;
};
// Bit d of a mask stands for direction d, of 12.
constexpr uint16_t Dirs(int a) { return static_cast<uint16_t>(1u << a); }
constexpr uint16_t Dirs(int a, int b) { return static_cast<uint16_t>((1u << a) | (1u << b)); }
// When AnyCodeAbove finds a code above 3 at a probed cell, the listed directions close.
constexpr SAreaProbe kGroup1[16] = {
    {-672, -672, Dirs(6, 7)},    {-1139, -913, Dirs(9, 10)}, {666, 666, Dirs(0, 1)},     {907, 1133, Dirs(3, 4)},
    {-1127, -901, Dirs(7, 8)},   {-690, -690, Dirs(10, 11)}, {895, 1121, Dirs(1, 2)},    {684, 684, Dirs(4, 5)},
    {-443, -217, Dirs(6)},       {-1356, -1356, Dirs(8)},    {-1362, -1362, Dirs(9)},    {-467, -241, Dirs(11)},
    {211, 437, Dirs(0)},         {1350, 1350, Dirs(2)},      {1356, 1356, Dirs(3)},      {235, 461, Dirs(5)},
};
// The second group uses a limit of 5 instead.
constexpr SAreaProbe kGroup2[12] = {
    {-678, -678, Dirs(7, 8)}, {-461, -235, Dirs(10, 11)}, {672, 672, Dirs(1, 2)},   {229, 455, Dirs(4, 5)},
    {-449, -223, Dirs(6, 7)}, {-684, -684, Dirs(9, 10)},  {217, 443, Dirs(0, 1)},   {678, 678, Dirs(3, 4)},
    {-1133, -907, Dirs(8, 9)}, {-12, -12, Dirs(0, 11)},   {901, 1127, Dirs(2, 3)},  {6, 6, Dirs(5, 6)},
};
enum EStep { kUpLeft, kDownRight, kDownLeft, kUpRight };
struct SWalkProbe {
  uint16_t closes;
  int32_t startEven, startOdd;
  EStep step;
  int32_t firstEven, firstOdd, secondEven, secondOdd;
};
// Each walk probe steps three times from its start cell; the first and second pairs are the test
// cells of the second pass.
constexpr SWalkProbe kWalkProbes[8] = {
    {Dirs(0), -237, -11, kUpLeft, -464, -464, -465, -239},   {Dirs(2), 674, 674, kDownRight, 677, 903, 902, 902},
    {Dirs(3), 672, 672, kDownLeft, 669, 895, 896, 896},      {Dirs(5), -225, 1, kUpRight, -450, -450, -449, -223},
    {Dirs(6), 1, 227, kDownRight, 454, 454, 229, 455},       {Dirs(8), -684, -684, kUpLeft, -913, -687, -912, -912},
    {Dirs(9), -682, -682, kUpRight, -905, -680, -906, -906}, {Dirs(11), -11, 215, kDownLeft, 440, 440, 213, 439},
};

// Any other step counts as up-right.
int32_t Step(EStep step, int32_t i) {
  switch (step) {
    case kUpLeft: return CHouseMap::UpLeft(i);
    case kDownRight: return CHouseMap::DownRight(i);
    case kDownLeft: return CHouseMap::DownLeft(i);
    default: return CHouseMap::UpRight(i);
  }
}

// Weights by (E, F) row and the farm's s = number AND 3.
struct SWeight {
  int32_t e, f, w[4];
};
// An (E, F) pair missing here weighs 0.
constexpr SWeight kWeights[] = {
    {6, 0, {0, 6, 1, 1}},   {6, 1, {0, 0, 35, 6}}, {6, 2, {0, 0, 0, 10}}, {6, 4, {0, 0, 15, 20}}, {6, 5, {0, 0, 0, 36}},
    {6, 8, {0, 0, 0, 60}},  {4, 0, {0, 1, 1, 1}},  {4, 4, {0, 0, 6, 5}},  {4, 6, {0, 0, 15, 20}}, {4, 10, {0, 0, 0, 50}},
};
}  // namespace

int32_t RowOffset(int32_t direction, bool oddColumn) {
  // A direction outside 0-11 gives no offset.
  return direction >= 0 && direction < kDirections ? kRowOffsets[direction][oddColumn ? 1 : 0] : 0;
}
int32_t ColumnOffset(int32_t direction) {
  return direction >= 0 && direction < kDirections ? kColumnOffsets[direction] : 0;
}

uint16_t FreeFarmDirections(const CHouseMap& map, uint8_t row, uint8_t column) {
  const int32_t c = CHouseMap::IndexOf(row, column);
  const bool odd = (c & 1) != 0;
  // All 12 directions start open.
  uint16_t open = 0xFFF;
  // Probes whose directions are all closed already are skipped.
  for (const SAreaProbe& probe : kGroup1)
    if ((open & probe.closes) && map.AnyCodeAbove(c + (odd ? probe.odd : probe.even), 3)) open &= ~probe.closes;
  if (!open) return 0;
  for (const SAreaProbe& probe : kGroup2)
    if ((open & probe.closes) && map.AnyCodeAbove(c + (odd ? probe.odd : probe.even), 5)) open &= ~probe.closes;
  if (!open) return 0;
  for (const SWalkProbe& probe : kWalkProbes) {
    const int32_t p1 = c + (odd ? probe.startOdd : probe.startEven);
    const int32_t p2 = Step(probe.step, p1), p3 = Step(probe.step, p2), p4 = Step(probe.step, p3);
    // When the first two walk cells are bodies, the probe keeps its directions; otherwise a body
    // on the third or fourth cell closes them.
    if (map.IsBuildingBody(p1) && map.IsBuildingBody(p2)) continue;
    if (map.IsBuildingBody(p3) || map.IsBuildingBody(p4)) open &= ~probe.closes;
  }
  // A body on the first cell without one on the second also closes the probe's directions.
  for (const SWalkProbe& probe : kWalkProbes)
    if (map.IsBuildingBody(c + (odd ? probe.firstOdd : probe.firstEven)) &&
        !map.IsBuildingBody(c + (odd ? probe.secondOdd : probe.secondEven)))
      open &= ~probe.closes;
  return open;
}

int32_t FarmBlockWeight(const CHouseMap& map, int32_t row, int32_t column, uint8_t number) {
  // Starts two cells to the right and walks four legs of seven cells, 28 in all, counting large
  // bodies as E and bodies as F. Example: E 4, F 4 and number 6 (s = 2) give 6.
  int32_t i = CHouseMap::IndexOf(row, column) + 2;
  int32_t e = 0, f = 0;
  int32_t (*const steps[4])(int32_t) = {&CHouseMap::DownLeft, &CHouseMap::UpLeft, &CHouseMap::UpRight,
                                        &CHouseMap::DownRight};
  for (auto step : steps)
    for (int k = 0; k < 7; ++k) {
      const uint8_t code = map.GetCode(i);
      e += code == CHouseMap::kLargeBody;
      f += code == CHouseMap::kBody;
      i = step(i);
    }
  const uint8_t s = number & 3;
  for (const SWeight& row : kWeights)
    if (row.e == e && row.f == f) return row.w[s];
  return 0;
}

bool FindFarmSpotBeside(const CHouseMap& map, uint8_t& row, uint8_t& column) {
  const int32_t b = CHouseMap::IndexOf(row, column);
  const bool odd = (b & 1) != 0;
  const auto body = [&map](int32_t i) { return map.IsBuildingBody(i); };
  int32_t s = 0;
  // The first test picks s as 0 or 2, and the second picks index s + 1 or s; any other shape gives
  // false.
  if (body(b + (odd ? 1 : -225)) && body(b - 682))
    s = 0;
  else if (body(b + (odd ? 215 : -11)) && body(b + 672))
    s = 2;
  else
    return false;
  int32_t index = 0;
  if (body(b + 674) && body(b + (odd ? 227 : 1)))
    index = s + 1;
  else if (body(b - 684) && body(b + (odd ? -11 : -237)))
    index = s;
  else
    return false;
  static constexpr int32_t kCorners[4] = {-1580, 16, -12, 1584};
  static constexpr int32_t kSpots[4] = {-1356, 12, -12, 1356};
  // All 64 cells of an 8 × 8 block from the corner must lie in the map with a code of 5 or less.
  int32_t start = b + kCorners[index];
  for (int line = 0; line < 8; ++line) {
    int32_t i = start;
    for (int k = 0; k < 8; ++k) {
      if (!CHouseMap::InMap(i) || map.GetCode(i) > 5) return false;
      i = CHouseMap::UpLeft(i);
    }
    start = CHouseMap::DownLeft(start);
  }
  // row and column change only on success.
  const int32_t spot = b + kSpots[index];
  if (!CHouseMap::InMap(spot)) return false;
  row = static_cast<uint8_t>(spot / CHouseMap::kColumns);
  column = static_cast<uint8_t>(spot % CHouseMap::kColumns);
  return true;
}

bool CellOfWalk(int32_t x, int32_t y, uint8_t& row, uint8_t& column) {
  // Example: x 100 and y 50 give column 23 and row 100 − 12 = 88.
  const int32_t c = x + y - 127;
  const int32_t r = x - (c + 1) / 2;
  if (c < 0 || c >= CHouseMap::kColumns || r < 0 || r >= CHouseMap::kRows) return false;
  row = static_cast<uint8_t>(r);
  column = static_cast<uint8_t>(c);
  return true;
}

bool BlockBelow(const CHouseMap& map, uint8_t row, uint8_t column, uint8_t limit) {
  const int32_t x0 = CHouseMap::WalkX(row, column), y0 = CHouseMap::WalkY(row, column);
  // Checks the 36 walk cells from (x0, y0) back by up to 5 in each axis; one outside the map or at
  // the limit fails the test.
  for (int32_t dx = 0; dx < 6; ++dx)
    for (int32_t dy = 0; dy < 6; ++dy) {
      uint8_t r = 0, c = 0;
      if (!CellOfWalk(x0 - dx, y0 - dy, r, c) || map.GetCodeAt(r, c) >= limit) return false;
    }
  return true;
}
}  // namespace NFarmSpots
