// The route markers' geometry: meeting points of lines, offset legs, the three-line shape and
// the joined band of triangles.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Frontend2D/Drawables/RouteGeometry.h"

using NPlexa::CPoint;
using NPlexa::CRect;

namespace {
CPosList Route(std::initializer_list<CMapPos> positions) {
  CPosList list;
  for (const CMapPos& p : positions) list.Append(p);
  return list;
}

CPoint Vertex(const CRouteOutline& outline, int i) {
  return CPoint{int(outline.GetVertices()[i].x), int(outline.GetVertices()[i].y)};
}
}  // namespace

TEST(RouteGeometry, IntersectLinesMeetsLinesNotSegments) {
  struct SCase {
    CPoint p1, p2, q1, q2, expected;
  };
  const SCase cases[] = {
      {{0, 0}, {10, 0}, {5, -5}, {5, 5}, {5, 0}},
      {{0, 0}, {10, 0}, {10, 0}, {20, 0}, {10, 0}},    // parallel, a shared end
      {{0, 0}, {10, 0}, {-5, 5}, {-5, 9}, {-5, 0}},    // beyond both segments
      {{0, 0}, {7, 3}, {0, 3}, {7, 0}, {3, 1}},        // 3.5, 1.5 truncated toward zero
      {{0, 0}, {-7, -3}, {0, -3}, {-7, 0}, {-3, -1}},  // toward zero on the negative side too
      // Products beyond 32 bits are exact; a meeting point beyond 32 bits is held at the edge.
      {{0, 0}, {100000, 100000}, {0, 100000}, {100000, 0}, {50000, 50000}},
      {{0, 0}, {1, 1}, {0, 2}, {2000000000, 2000000001}, {INT_MAX, INT_MAX}},
  };
  for (const SCase& c : cases) {
    const CPoint at = IntersectLines(c.p1, c.p2, c.q1, c.q2);
    EXPECT_EQ(at, c.expected) << c.p2.x << "," << c.q2.x;
  }
  EXPECT_THROW(IntersectLines({0, 0}, {10, 0}, {0, 5}, {10, 5}), CExceptionNoIntersection);
}

TEST(RouteGeometry, OffsetSegmentTurnsLeftOnAScreenAndALegOfNoLengthStaysAPoint) {
  CPoint c[4];
  OffsetSegment({0, 0}, {10, 0}, 1, c);
  EXPECT_EQ(c[0], (CPoint{0, -1}));
  EXPECT_EQ(c[1], (CPoint{10, -1}));
  EXPECT_EQ(c[2], (CPoint{10, 1}));
  EXPECT_EQ(c[3], (CPoint{0, 1}));
  OffsetSegment({0, 0}, {0, 10}, 3, c);
  EXPECT_EQ(c[0], (CPoint{3, 0}));
  EXPECT_EQ(c[3], (CPoint{-3, 0}));
  OffsetSegment({4, 5}, {4, 5}, 3, c);
  for (const CPoint& p : c) EXPECT_EQ(p, (CPoint{4, 5}));
}

TEST(RouteGeometry, TheShapeOffsetsSteepLegsAndTiesInXAndFlatOnesInY) {
  CRouteShape shape;
  shape.SetPositions(Route({{100, 100}, {110, 110}, {130, 112}}));
  ASSERT_EQ(shape.GetPointCount(), 4);
  CPoint origin;
  shape.GetOrigin(origin);
  EXPECT_EQ(origin, (CPoint{99, 100}));
  CRect rect;
  shape.GetRect(rect);
  EXPECT_EQ(rect, (CRect{0, 0, 13, 31}));
  std::vector<CPoint> l0(4), l1(4), l2(4);
  shape.CopyLines(l0.data(), l1.data(), l2.data(), 10);
  // Leg 1 (|dx| = |dy|) is offset in x, leg 2 (mostly across) in y.
  EXPECT_EQ(l1[0], (CPoint{1, 0}));
  EXPECT_EQ(l0[0], (CPoint{2, 0}));
  EXPECT_EQ(l2[1], (CPoint{10, 10}));
  EXPECT_EQ(l0[2], (CPoint{11, 11}));
  EXPECT_EQ(l2[3], (CPoint{31, 11}));
  // A negative count copies nothing; one position makes no lines.
  std::vector<CPoint> untouched(4, CPoint{-9, -9});
  shape.CopyLines(untouched.data(), untouched.data(), untouched.data(), -1);
  EXPECT_EQ(untouched[0], (CPoint{-9, -9}));
  shape.SetPositions(Route({{5, 5}}));
  EXPECT_EQ(shape.GetPointCount(), 0);
  shape.GetRect(rect);
  EXPECT_EQ(rect, CRect{});
}

TEST(RouteGeometry, TheOutlineJoinsItsLegsAndAStraightRouteStaysStraight) {
  CRouteOutline outline(Route({{0, 0}, {10, 0}, {20, 0}}));
  EXPECT_EQ(outline.GetVertexCount(), 0);  // built only when asked
  outline.SetHalfWidth(2);
  ASSERT_EQ(outline.GetVertexCount(), 8);
  ASSERT_EQ(outline.GetIndexCount(), 12);
  CRect rect;
  outline.GetRect(rect);
  EXPECT_EQ(rect, (CRect{0, 0, 4, 20}));
  // The two legs meet at the shared corners: the band stays straight.
  EXPECT_EQ(Vertex(outline, 2), (CPoint{10, 0}));
  EXPECT_EQ(Vertex(outline, 4), (CPoint{10, 0}));
  EXPECT_EQ(Vertex(outline, 3), (CPoint{10, 4}));
  const std::vector<uint16_t> indices(outline.GetIndices(), outline.GetIndices() + 12);
  EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7}));

  // A right-angled turn: the outer and inner edges meet at the mitre points.
  outline.SetPositions(Route({{0, 0}, {10, 0}, {10, 10}}));
  CPoint origin;
  outline.GetOrigin(origin);
  EXPECT_EQ(origin, (CPoint{0, -2}));
  EXPECT_EQ(Vertex(outline, 2), (CPoint{12, 0}));  // the plus edges meet at (12, -2)
  EXPECT_EQ(Vertex(outline, 4), (CPoint{12, 0}));
  EXPECT_EQ(Vertex(outline, 3), (CPoint{8, 4}));   // the minus edges at (8, 2)
  EXPECT_EQ(Vertex(outline, 5), (CPoint{8, 4}));

  SScreenVertex some[3];
  EXPECT_EQ(outline.CopyVertices(some, 3), 3);
  std::vector<SScreenVertex> all(8);
  EXPECT_EQ(outline.CopyVertices(all.data(), 0), 8);
  EXPECT_EQ(all[7].rhw, 1.0f);
  EXPECT_EQ(all[7].colour, 0xFFFFFFFFu);
  std::vector<uint16_t> idx(12);
  EXPECT_EQ(outline.CopyIndices(idx.data(), 99), 12);
  outline.Clear();
  EXPECT_EQ(outline.GetVertexCount(), 0);
}

TEST(RouteGeometry, AClosedLoopThatRepeatsAPositionBuildsWithoutNaN) {
  // The repeated position is a leg of no length: its corners lie on the point, and the joins
  // round it find no direction to meet in and keep their corners.
  CRouteOutline outline(Route({{0, 0}, {10, 0}, {10, 0}, {0, 0}}));
  outline.Build();
  ASSERT_EQ(outline.GetVertexCount(), 12);
  for (int i = 0; i < 12; ++i) {
    const SScreenVertex& v = outline.GetVertices()[i];
    EXPECT_TRUE(v.x == v.x && v.y == v.y) << i;
    EXPECT_LE(std::abs(v.x), 20.0f);
  }
}

TEST(RouteGeometry, RoundingKeepsShortRoutesAndBothEnds) {
  CPosList out;
  RoundRoutePositions(Route({{0, 0}, {50, 0}}), out);
  ASSERT_EQ(out.GetCount(), 2);
  RoundRoutePositions(Route({{0, 0}, {100, 0}, {100, 100}}), out);
  ASSERT_GE(out.GetCount(), 4);  // the corner became an arc
  EXPECT_EQ(out[0], (CMapPos{0, 0}));
  EXPECT_EQ(out.Back(), (CMapPos{100, 100}));
  CRouteShape shape;
  shape.SetPositions(Route({{0, 0}, {100, 0}, {100, 100}}));
  shape.Round();
  EXPECT_EQ(shape.Positions().GetCount(), out.GetCount());
}
