/*
 * Builds and queries a piecewise-linear curve. Add keeps the points in strictly rising x. Evaluate
 * interpolates between the two points around x and holds the end values outside them. Integrate
 * adds the flat areas outside the points to each segment's trapezoid, whose height it takes from
 * Evaluate at the segment's middle.
 */
#include "Simulation/LinearCurve.h"

#include <algorithm>

bool CLinearCurve::Add(double x, double y) {
  if (!m_aPoints.empty() && !(x > m_aPoints.back().x)) return false;
  // Capacity grows by kGrowStep points at a time instead of by the vector's own growth.
  if (m_aPoints.size() == m_aPoints.capacity()) m_aPoints.reserve(m_aPoints.capacity() + kGrowStep);
  m_aPoints.push_back({x, y});
  return true;
}

bool CLinearCurve::GetPoint(size_t index, SPoint& point) const {
  if (index >= m_aPoints.size()) return false;
  point = m_aPoints[index];
  return true;
}

double CLinearCurve::Evaluate(double x) const {
  if (m_aPoints.empty()) return 0.0;
  if (x <= m_aPoints.front().x) return m_aPoints.front().y;
  if (x >= m_aPoints.back().x) return m_aPoints.back().y;
  // Walks back from the last point. Since x lies strictly between the first and last x, it stops
  // at the segment with p.x <= x < q.x. Example: for points (0,0) and (10,20) and x = 4, k = 0, t
  // = 0.4 and the result is 8.
  size_t k = m_aPoints.size() - 1;
  while (m_aPoints[k].x > x) --k;
  const SPoint& p = m_aPoints[k];
  const SPoint& q = m_aPoints[k + 1];
  const double t = (x - p.x) / (q.x - p.x);
  return (1.0 - t) * p.y + t * q.y;
}

double CLinearCurve::Integrate(double a, double b) const {
  if (m_aPoints.empty() || !(a < b)) return 0.0;
  const SPoint& first = m_aPoints.front();
  const SPoint& last = m_aPoints.back();
  double area = 0.0;
  // Example: with the first point at (0,5), a = -3 and b = 2, this adds 3 * 5 = 15.
  if (a < first.x) area += (std::min(b, first.x) - a) * first.y;
  if (b > last.x) area += (b - std::max(a, last.x)) * last.y;
  // Each segment's piece inside [a, b] is a trapezoid: its middle value times its width.
  for (size_t k = m_aPoints.size() - 1; k-- > 0;) {
    const double l = std::max(a, m_aPoints[k].x);
    const double u = std::min(b, m_aPoints[k + 1].x);
    if (l < u) area += Evaluate((l + u) / 2.0) * (u - l);
  }
  return area;
}
