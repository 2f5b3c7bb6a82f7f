/*
 * Computes route drawings in whole pixels. IntersectLines and OffsetSegment provide the line
 * maths, and RoundRoutePositions replaces inner corners with rounded ones. CRouteShape builds
 * three polylines one pixel apart, two points per leg. CRouteOutline builds a band of one quad per
 * leg, four vertices and six 16-bit indices each, and joins neighbouring quads at the meeting
 * points of their edges. Both rebuild on every change of positions and store points relative to
 * the top-left of their bounds, with m_rect as the bounds' size.
 */
#include "Frontend2D/Drawables/RouteGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "Simulation/Map/NavData.h"

namespace {
// A real coordinate as a whole one: held within 32 bits, then truncated toward zero (lines
// that are nearly parallel meet far away).
int32_t Truncate(double v) {
  // A NaN compares unequal to itself and becomes 0.
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

NPlexa::CPoint ToPoint(const CMapPos& p) { return NPlexa::CPoint{p.x, p.y}; }

// The smallest and largest x and y of the points seen.
struct SBounds {
  // The bounds start inverted, so the first Take sets all four values and Empty is true until a
  // point is taken.
  int32_t left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  void Take(const NPlexa::CPoint& p) {
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    right = std::max(right, p.x);
    bottom = std::max(bottom, p.y);
  }
  bool Empty() const { return left > right; }
};

// Legs a band can be made of: its indices are 16 bits wide.
constexpr int kMaxOutlineLegs = 65536 / 4;
}  // namespace

NPlexa::CPoint IntersectLines(const NPlexa::CPoint& p1, const NPlexa::CPoint& p2, const NPlexa::CPoint& q1,
                              const NPlexa::CPoint& q2) {
  // Differences and products are computed in 64 bits, so 32-bit coordinates cannot overflow.
  const int64_t px = int64_t(p2.x) - p1.x, py = int64_t(p2.y) - p1.y;
  const int64_t qx = int64_t(q2.x) - q1.x, qy = int64_t(q2.y) - q1.y;
  // d is the cross product of the two directions; it is 0 for parallel lines or for a line of no
  // length.
  const int64_t d = qy * px - qx * py;
  if (d != 0) {
    // u is the position along p. Example: p (0,0)-(10,0) and q (5,-5)-(5,5) give d = 100 and u =
    // 50 / 100 = 0.5, so the lines meet at (5,0).
    const double u = double(qx * (int64_t(p1.y) - q1.y) - qy * (int64_t(p1.x) - q1.x)) / double(d);
    return NPlexa::CPoint{Truncate(double(p1.x) + u * double(px)), Truncate(double(p1.y) + u * double(py))};
  }
  // Parallel lines meet only at a shared end point; without one, this throws.
  if (p1 == q1 || p1 == q2) return p1;
  if (p2 == q1 || p2 == q2) return p2;
  throw CExceptionNoIntersection();
}

void OffsetSegment(const NPlexa::CPoint& a, const NPlexa::CPoint& b, int w, NPlexa::CPoint corners[4]) {
  // (b.y - a.y, a.x - b.x) is the leg turned a quarter, scaled below to w. Example: a (0,0), b
  // (10,0) and w 3 give the corners (0,-3), (10,-3), (10,3) and (0,3).
  const double dx = double(b.y) - a.y, dy = double(a.x) - b.x;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0.0) {
    // A leg of no length (a closed route repeats its first position) has no direction.
    corners[0] = corners[1] = corners[2] = corners[3] = a;
    return;
  }
  const double nx = dx / length * w, ny = dy / length * w;
  corners[0] = NPlexa::CPoint{Truncate(a.x + nx), Truncate(a.y + ny)};
  corners[1] = NPlexa::CPoint{Truncate(b.x + nx), Truncate(b.y + ny)};
  corners[2] = NPlexa::CPoint{Truncate(b.x - nx), Truncate(b.y - ny)};
  corners[3] = NPlexa::CPoint{Truncate(a.x - nx), Truncate(a.y - ny)};
}

void RoundRoutePositions(const CPosList& source, CPosList& destination) {
  const uint16_t n = source.GetCount();
  // Fewer than three positions have no inner corner to round.
  if (n < 3) {
    destination = source;
    return;
  }
  destination.Clear();
  destination.Append(source[0]);
  // The first and last positions are kept, and each inner one gives its rounded corner from its
  // two neighbours.
  for (uint16_t k = 1; k + 1 < n; ++k) CNavData::AppendRoundedCorner(destination, source[k - 1], source[k], source[k + 1]);
  destination.Append(source[n - 1]);
}

// --- CRouteShape --------------------------------------------------------------------------

void CRouteShape::SetPositions(const CPosList& positions) {
  m_positions = positions;
  Build();
}

void CRouteShape::Round() {
  CPosList rounded;
  RoundRoutePositions(m_positions, rounded);
  SetPositions(rounded);
}

void CRouteShape::Build() {
  // The arrays are reset before the early return, so a route of fewer than two positions leaves no
  // lines.
  for (auto& line : m_lines) line.reset();
  m_count = 0;
  m_origin = NPlexa::CPoint{};
  m_rect = NPlexa::CRect{};
  const int legs = int(m_positions.GetCount()) - 1;
  if (legs < 1) return;
  // Legs share no points, so each line is a list of separate segments, two points each.
  m_count = 2 * legs;
  for (auto& line : m_lines) line = std::make_unique<NPlexa::CPoint[]>(size_t(m_count));
  SBounds bounds;
  for (int i = 0; i < legs; ++i) {
    const NPlexa::CPoint s = ToPoint(m_positions[uint16_t(i)]), e = ToPoint(m_positions[uint16_t(i + 1)]);
    // Mostly horizontal legs spread the three lines in y; all others, exact diagonals included,
    // spread them in x.
    const bool horizontal = std::abs(e.x - s.x) > std::abs(e.y - s.y);
    const NPlexa::CPoint side = horizontal ? NPlexa::CPoint{0, 1} : NPlexa::CPoint{1, 0};
    const NPlexa::CPoint points[3][2] = {{s + side, e + side}, {s, e}, {s - side, e - side}};
    for (int l = 0; l < 3; ++l)
      for (int k = 0; k < 2; ++k) {
        m_lines[l][size_t(2 * i + k)] = points[l][k];
        bounds.Take(points[l][k]);
      }
  }
  m_origin = NPlexa::CPoint{bounds.left, bounds.top};
  // The rectangle runs from 0,0 to the bounds' height and width, matching the points made relative
  // below.
  m_rect = NPlexa::CRect{0, 0, bounds.bottom - bounds.top, bounds.right - bounds.left};
  for (auto& line : m_lines)
    for (int i = 0; i < m_count; ++i) line[size_t(i)] = line[size_t(i)] - m_origin;
}

void CRouteShape::CopyLines(NPlexa::CPoint* line0, NPlexa::CPoint* line1, NPlexa::CPoint* line2, int n) const {
  if (n < 0 || !m_lines[0]) return;
  // At most m_count points are copied, and null outputs are skipped.
  const size_t count = size_t(std::min(n, m_count));
  NPlexa::CPoint* out[3] = {line0, line1, line2};
  for (int l = 0; l < 3; ++l)
    if (out[l]) std::copy(m_lines[l].get(), m_lines[l].get() + count, out[l]);
}

// --- CRouteOutline ------------------------------------------------------------------------

CRouteOutline::CRouteOutline(int count, const CMapPos* positions) {
  // The count is held to 65535 so it fits in 16 bits. Neither constructor builds, so the outline
  // is empty until SetPositions, Round or SetHalfWidth.
  if (count > 0 && positions) m_positions.CopyFrom(positions, uint16_t(std::min(count, 65535)));
}

CRouteOutline::CRouteOutline(const CPosList& positions) : m_positions(positions) {}

void CRouteOutline::SetPositions(const CPosList& positions) {
  m_positions = positions;
  Build();
}

void CRouteOutline::Round() {
  CPosList rounded;
  RoundRoutePositions(m_positions, rounded);
  SetPositions(rounded);
}

void CRouteOutline::SetHalfWidth(uint8_t halfWidth) {
  m_halfWidth = halfWidth;
  Build();
}

void CRouteOutline::Clear() {
  m_vertices.reset();
  m_indices.reset();
  m_vertexCount = m_indexCount = 0;
  // The positions go too, so a later SetHalfWidth builds nothing.
  m_positions.Clear();
}

void CRouteOutline::Build() {
  m_vertices.reset();
  m_indices.reset();
  m_vertexCount = m_indexCount = 0;
  m_origin = NPlexa::CPoint{};
  m_rect = NPlexa::CRect{};
  // 16384 legs of four vertices make 65536 vertices, whose highest index, 65535, still fits in 16
  // bits.
  const int legs = std::min(int(m_positions.GetCount()) - 1, kMaxOutlineLegs);
  if (legs < 1) return;
  m_vertexCount = 4 * legs;
  m_indexCount = 6 * legs;
  m_vertices = std::make_unique<SScreenVertex[]>(size_t(m_vertexCount));
  m_indices = std::make_unique<uint16_t[]>(size_t(m_indexCount));
  // Corners in whole pixels while the legs are joined; 4t = A+, 4t+1 = A-, 4t+2 = B+, 4t+3 = B-.
  std::vector<NPlexa::CPoint> v(static_cast<size_t>(m_vertexCount));
  SBounds bounds;
  for (int t = 0; t < legs; ++t) {
    NPlexa::CPoint c[4];
    OffsetSegment(ToPoint(m_positions[uint16_t(t)]), ToPoint(m_positions[uint16_t(t + 1)]), m_halfWidth, c);
    const size_t b = size_t(4 * t);
    v[b] = c[0];
    v[b + 1] = c[3];
    v[b + 2] = c[1];
    v[b + 3] = c[2];
    for (const NPlexa::CPoint& p : c) bounds.Take(p);
    const uint16_t i = uint16_t(4 * t);
    // The triangles (A+, A-, B+) and (A-, B+, B-) cover the leg's quad.
    const uint16_t tri[6] = {i, uint16_t(i + 1), uint16_t(i + 2), uint16_t(i + 1), uint16_t(i + 2), uint16_t(i + 3)};
    std::memcpy(&m_indices[size_t(6 * t)], tri, sizeof tri);
  }
  for (int t = 1; t < legs; ++t) {
    const size_t b = size_t(4 * t);
    // The plus edges, then the minus edges, of the previous leg and this one.
    for (size_t side = 0; side < 2; ++side) {
      try {
        // Both the end of the previous leg and the start of this one are moved to the meeting
        // point, so the quads join without a gap or an overlap. Example: legs (0,0)-(10,0) and
        // (10,0)-(10,10) with half-width 2 have plus edges (0,-2)-(10,-2) and (12,0)-(12,10),
        // which meet at (12,-2).
        const NPlexa::CPoint meet = IntersectLines(v[b - 4 + side], v[b - 2 + side], v[b + side], v[b + 2 + side]);
        v[b + side] = meet;
        v[b - 2 + side] = meet;
      } catch (const CExceptionNoIntersection&) {
        // Parallel edges without a shared end keep their corners.
      }
    }
  }
  m_origin = NPlexa::CPoint{bounds.left, bounds.top};
  m_rect = NPlexa::CRect{0, 0, bounds.bottom - bounds.top, bounds.right - bounds.left};
  for (int i = 0; i < m_vertexCount; ++i) {
    SScreenVertex& out = m_vertices[size_t(i)];
    // The subtraction is done in 64 bits before the conversion to float.
    out.x = float(int64_t(v[size_t(i)].x) - m_origin.x);
    out.y = float(int64_t(v[size_t(i)].y) - m_origin.y);
  }
}

int CRouteOutline::CopyVertices(SScreenVertex* destination, int n) const {
  if (!destination || !m_vertices) return 0;
  // An n that is zero, negative or not below the count copies every vertex; the destination must
  // hold the count returned.
  const int count = (n > 0 && n < m_vertexCount) ? n : m_vertexCount;
  std::copy(m_vertices.get(), m_vertices.get() + count, destination);
  return count;
}

int CRouteOutline::CopyIndices(uint16_t* destination, int n) const {
  if (!destination || !m_indices) return 0;
  // The same rule as for the vertices: an n out of range copies every index.
  const int count = (n > 0 && n < m_indexCount) ? n : m_indexCount;
  std::copy(m_indices.get(), m_indices.get() + count, destination);
  return count;
}
