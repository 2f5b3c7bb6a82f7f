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
template <class F>
inline bool Walk(int32_t ax, int32_t ay, int32_t bx, int32_t by, F&& blocked) {
  const int32_t dx = bx - ax, dy = by - ay;
  const bool steep = std::abs(dx) < std::abs(dy);
  const int32_t n = steep ? std::abs(dy) : std::abs(dx);
  if (n < 2) return true;
  const int64_t s = (int64_t{steep ? dx : dy} * 65536) / n;
  const int32_t step = (steep ? dy : dx) > 0 ? 1 : -1;
  int64_t minor = int64_t{steep ? ax : ay} * 65536 + 0x8000;
  int32_t major = steep ? ay : ax;
  for (int32_t i = 1; i < n; ++i) {
    major += step;
    const int32_t before = static_cast<int32_t>(minor >> 16);
    minor += s;
    const int32_t now = static_cast<int32_t>(minor >> 16);
    if (steep ? blocked(now, major, before, major) : blocked(major, now, major, before)) return false;
  }
  return true;
}

}  // namespace NNavLine
