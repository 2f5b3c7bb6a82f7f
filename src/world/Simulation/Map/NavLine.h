#pragma once
// The sea chart's straight-line rule between two navigation cells, as a walk over the cells
// strictly between them. The route search and the tool that generates the navigation data
// both use this one walk, so that a line the generator accepts is a line the game accepts.
//
// The major axis advances in whole cells; the minor one in 16.16 fixed point from the
// start cell's middle, by the step s = trunc(d × 65536 / n). On the i-th cell the minor
// position is start + i × s; the walk also hands over the cell at start + (i − 1) × s on the
// same major line, since the rule only blocks where both are land.

#include <cstdint>
#include <cstdlib>

namespace NNavLine {

// blocked(x, y, x2, y2): the current cell and the cell of the previous minor position on
// the same major line. The walk stops at the first true and then gives false.
//
// clear(x, y) may speed the walk up: a number c ≥ 1 says that every cell the walk can reach
// in its next c − 1 steps from (x, y) is water. A step moves the cell by one on the major
// axis and at most one on the minor axis (|s| ≤ 65536), so those cells lie in a cone ahead of
// it, within c − 1 cells on both axes; being water, they cannot block: the walk jumps c steps.
// 0 makes it test the cell, as the plain walk does.
// fromEnd walks the same cells from b's end back to a's: the answer is the same, since any
// blocked cell blocks; clear must then answer for the steps back toward a. A caller whose
// lines are most likely blocked near b starts there.
template <class F, class C>
inline bool Walk(int32_t ax, int32_t ay, int32_t bx, int32_t by, F&& blocked, C&& clear, bool fromEnd = false) {
  const int32_t dx = bx - ax, dy = by - ay;
  const bool steep = std::abs(dx) < std::abs(dy);
  const int32_t n = steep ? std::abs(dy) : std::abs(dx);
  if (n < 2) return true;
  const int32_t d = steep ? dx : dy;
  // In 32 bits where the product fits, a cheaper division with the same quotient.
  const int64_t s = d > -32768 && d < 32768 ? int64_t{d * 65536 / n} : int64_t{d} * 65536 / n;
  const int32_t step = (steep ? dy : dx) > 0 ? 1 : -1;
  const int64_t minor0 = int64_t{steep ? ax : ay} * 65536 + 0x8000;
  const int32_t major0 = steep ? ay : ax;
  const int32_t way = fromEnd ? -1 : 1;
  for (int32_t i = fromEnd ? n - 1 : 1; i > 0 && i < n;) {
    const int32_t major = major0 + i * step;
    const int32_t now = static_cast<int32_t>((minor0 + i * s) >> 16);
    const int32_t water = steep ? clear(now, major) : clear(major, now);
    if (water > 0) {
      i += water * way;
      continue;
    }
    const int32_t before = static_cast<int32_t>((minor0 + (i - 1) * s) >> 16);
    if (steep ? blocked(now, major, before, major) : blocked(major, now, major, before)) return false;
    i += way;
  }
  return true;
}

template <class F>
inline bool Walk(int32_t ax, int32_t ay, int32_t bx, int32_t by, F&& blocked) {
  return Walk(ax, ay, bx, by, blocked, [](int32_t, int32_t) { return 0; });
}

}  // namespace NNavLine
