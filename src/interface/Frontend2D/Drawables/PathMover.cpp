/*
 * Builds a path as a list of screen points and walks it over time. AppendLine, AppendSwing and
 * Wiggle fill or reshape m_points before Start, and Start arms the walk. Step, called each frame,
 * turns the time since the last advance into a whole number of points, clamps at the last point
 * and reports through the moved, triggered and finished signals. Reset returns to the empty,
 * stopped state and disconnects every slot.
 */
#include "Frontend2D/Drawables/PathMover.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "win/Time.h"

void CPathMover::Reset() {
  m_running = false;
  m_lastTime = 0;
  m_index = 0;
  m_triggerIndex = kNoTrigger;
  // Clearing the signals drops every connected slot, so the owner must connect again after each
  // Reset.
  m_finished.clear();
  m_moved.clear();
  m_triggered.clear();
  m_points.clear();
}

void CPathMover::AppendLine(const NPlexa::CPoint& from, const NPlexa::CPoint& to) {
  // Vertical and horizontal lines step one pixel at a time and push both ends: (0,0) to (0,-3)
  // adds 4 points, and equal ends add one.
  if (from.x == to.x) {
    const int step = to.y >= from.y ? 1 : -1;
    for (int y = from.y;; y += step) {
      m_points.push_back(NPlexa::CPoint{from.x, y});
      if (y == to.y) break;
    }
    return;
  }
  if (from.y == to.y) {
    const int step = to.x >= from.x ? 1 : -1;
    for (int x = from.x;; x += step) {
      m_points.push_back(NPlexa::CPoint{x, from.y});
      if (x == to.x) break;
    }
    return;
  }
  // Bresenham from the left end.
  const bool reversed = from.x > to.x;
  const NPlexa::CPoint a = reversed ? to : from, b = reversed ? from : to;
  // The line is always walked with x rising; dy is the size of the rise and ystep carries its
  // sign.
  const int dx = b.x - a.x, dy = std::abs(b.y - a.y), ystep = b.y > a.y ? 1 : -1;
  std::vector<NPlexa::CPoint> line;
  line.reserve(size_t(std::max(dx, dy)) + 1);
  // Shallow lines take one point per x, dx + 1 in all; steep lines take one point per y, dy + 1 in
  // all, stopping on b.y.
  if (dx >= dy) {
    int d = 2 * (dy - dx), y = a.y;
    for (int x = a.x; x <= b.x; ++x) {
      line.push_back(NPlexa::CPoint{x, y});
      if (d < 0) {
        d += 2 * dy;
      } else {
        d += 2 * (dy - dx);
        y += ystep;
      }
    }
  } else {
    int d = 2 * (dx - dy), x = a.x;
    for (int y = a.y;; y += ystep) {
      line.push_back(NPlexa::CPoint{x, y});
      if (y == b.y) break;
      if (d < 0) {
        d += 2 * dx;
      } else {
        d += 2 * (dx - dy);
        ++x;
      }
    }
  }
  // A line walked left to right already runs from `from` to `to`, so it goes to the end of the
  // path.
  if (!reversed) {
    m_points.insert(m_points.end(), line.begin(), line.end());
    return;
  }
  // Each point to the front in turn: the line stands at the path's start, from `from` to `to`.
  m_points.insert(m_points.begin(), line.begin(), line.end());
  std::reverse(m_points.begin(), m_points.begin() + std::ptrdiff_t(line.size()));
}

void CPathMover::AppendSwing(const NPlexa::CPoint& base, int startAngle, int endAngle, int step, int amplitude) {
  // A step of 0 or less would never reach the end.
  step = std::max(step, 1);
  // A 64-bit angle keeps `+= step` from overflowing near the int limit. A start angle past the end
  // adds no points.
  for (int64_t a = startAngle; a <= endAngle; a += step) {
    const double s = std::sin(double(a) * 3.1415926535 / 180.0) * amplitude;
    // trunc rounds toward zero, so the swing reaches equally far on either side of the base; the
    // sine is subtracted from base.y.
    m_points.push_back(NPlexa::CPoint{base.x, base.y - static_cast<int>(std::trunc(s))});
  }
}

void CPathMover::Wiggle(int amplitude, int percent) {
  percent = std::clamp(percent, 0, 100);
  // At 100 % the zig-zag turns at every point (a period of 0 would divide by zero).
  const int period = std::max(100 - percent, 1);
  // upper and lower are the bounds the offset bounces between. Every fifth turn at the upper bound
  // narrows both by one while upper is above 1.
  int offset = 0, direction = 1, count = 0, upper = amplitude, lower = -amplitude;
  for (size_t i = 0; i < m_points.size(); ++i) {
    // Each point takes the offset held before this index's update, so point 0 is never shifted.
    // With amplitude 2 and percent 100 the shifts run 0, 1, 2, 1, 0, -1, -2, -1, 0.
    m_points[i].x += offset;
    // Only every period-th point updates the offset, so a lower percent holds each shift over a
    // longer run: at 90 % it changes every tenth point.
    if (int64_t(i) % period != 0) continue;
    if (offset < upper) {
      if (offset <= lower) {
        direction = 1;
        ++offset;
      } else {
        offset += direction;
      }
    } else {
      ++count;
      direction = -1;
      if (count % 5 == 0 && upper > 1) {
        --upper;
        ++lower;
      }
      --offset;
    }
  }
}

void CPathMover::Start(uint32_t speed) {
  m_speed = speed;
  // An empty path emits finished synchronously inside Start and stays stopped.
  if (m_points.empty()) {
    m_running = false;
    m_finished.emit();
    return;
  }
  m_running = true;
}

void CPathMover::Step() {
  if (!m_running) return;
  const uint32_t now = win::timeGetTime();
  // The first Step after Reset only records the time: x comes out 0 and it returns.
  if (m_lastTime == 0) m_lastTime = now;
  // Points to advance are the milliseconds elapsed times points per second over 1000. At 60 points
  // per second, 25 ms is 1.5 and rounds up to 2. 5 ms is 0.3, so Step returns without touching
  // m_lastTime and the time keeps adding up.
  const double x = double(now - m_lastTime) * double(m_speed) * 0.001;
  double whole = std::trunc(x);
  if (x - whole >= 0.5) whole += 1.0;
  if (whole <= 0.0) return;
  const uint64_t last = m_points.size() - 1;
  // The index never passes the last point, however much time has gone by.
  m_index = uint32_t(std::min<double>(double(m_index) + whole, double(last)));
  // This fires on every advance at or past the trigger index, not only the first, and is skipped
  // when no slot is connected.
  if (!m_triggered.empty() && m_index >= m_triggerIndex) m_triggered.emit();
  if (m_index >= m_points.size()) return;  // a slot emptied the path
  m_moved.emit(m_points[m_index]);
  m_lastTime = now;
  // Moved is emitted for the last point before finished, and reaching that point stops the walk.
  if (m_index >= m_points.size() - 1 || m_points.empty()) {
    m_running = false;
    m_finished.emit();
  }
}
