#pragma once
// The 2D geometry of the chart's route markers, made from a list of map positions:
// CRouteShape gives three parallel polylines (a line three pixels wide) and CRouteOutline a
// band of any half-width as triangles (two per leg, the legs joined where their edges meet),
// each with the bounding rectangle of what it made and the origin it was moved from.

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "Simulation/Map/PosList.h"
#include "plexa/Geometry.h"

// The two lines are parallel and share no end point.
class CExceptionNoIntersection : public std::runtime_error {
 public:
  CExceptionNoIntersection() : std::runtime_error("IntersectLines - the lines do not meet") {}
};

// A vertex of the screen (20 bytes): position, depth 0, reciprocal w 1, colour.
struct SScreenVertex {
  float x = 0, y = 0, z = 0, rhw = 1.0f;
  uint32_t colour = 0xFFFFFFFFu;
};

// Where the line through p1 and p2 meets the line through q1 and q2 (lines, not segments),
// each coordinate truncated toward zero (and held within 32 bits first). Parallel lines meet
// in a shared end point (p1 = q1, p1 = q2, p2 = q1, p2 = q2, tested in that order); without
// one this throws CExceptionNoIntersection.
NPlexa::CPoint IntersectLines(const NPlexa::CPoint& p1, const NPlexa::CPoint& p2, const NPlexa::CPoint& q1,
                              const NPlexa::CPoint& q2);

// The four corners of the band of half-width w around the leg a to b: a + w n, b + w n,
// b - w n, a - w n with n the leg's unit normal to the left (y grows downwards), each
// truncated toward zero. A leg of no length gives its point four times.
void OffsetSegment(const NPlexa::CPoint& a, const NPlexa::CPoint& b, int w, NPlexa::CPoint corners[4]);

// The route with its corners rounded (the navigation data's corner rounding on every inner
// position; the neighbours are always the positions given). Fewer than three positions are
// copied as they are.
void RoundRoutePositions(const CPosList& source, CPosList& destination);

// What both kinds of route geometry give: the origin they were moved from and the bounding
// rectangle of what they made (top and left 0), both from the last Build.
class CRouteGeometry {
 public:
  virtual void SetPositions(const CPosList& positions) = 0;
  virtual void GetOrigin(NPlexa::CPoint& origin) const { origin = m_origin; }
  virtual const NPlexa::CPoint* GetOriginRef() const { return &m_origin; }
  virtual void GetRect(NPlexa::CRect& rect) const { rect = m_rect; }
  virtual const NPlexa::CRect* GetRectRef() const { return &m_rect; }
  virtual void Round() = 0;
  virtual void Build() = 0;
  virtual ~CRouteGeometry() = default;

 protected:
  NPlexa::CPoint m_origin;
  NPlexa::CRect m_rect;
};

class CRouteShape : public CRouteGeometry {
 public:
  void SetPositions(const CPosList& positions) override;
  void Round() override;
  // Line 1 is the route, lines 0 and 2 lie one pixel beside it (below and above a rather
  // horizontal leg, right and left of a steeper one), two points a leg, all moved so that the
  // smallest x and y are 0.
  void Build() override;

  int GetPointCount() const { return m_count; }
  // min(n, point count) points of lines 0, 1 and 2 into the three buffers; nothing for a
  // negative n or before the first Build.
  void CopyLines(NPlexa::CPoint* line0, NPlexa::CPoint* line1, NPlexa::CPoint* line2, int n) const;
  const NPlexa::CPoint* Line(int i) const { return m_lines[i].get(); }
  const CPosList& Positions() const { return m_positions; }

 private:
  CPosList m_positions;
  std::unique_ptr<NPlexa::CPoint[]> m_lines[3];
  int m_count = 0;
};

class CRouteOutline : public CRouteGeometry {
 public:
  // Each keeps the positions and half-width 1 and builds nothing yet.
  CRouteOutline() = default;
  CRouteOutline(int count, const CMapPos* positions);
  explicit CRouteOutline(const CPosList& positions);

  void SetPositions(const CPosList& positions) override;
  void Round() override;
  // Four vertices and two triangles a leg, the legs joined at the meeting points of their
  // edges (a pair of edges that do not meet keeps its corners), all moved by minus the
  // bounding box's top-left corner.
  void Build() override;

  void SetHalfWidth(uint8_t halfWidth);
  uint8_t GetHalfWidth() const { return m_halfWidth; }
  // n vertices (or indices) when 0 < n < the count, otherwise all; the number copied.
  int CopyVertices(SScreenVertex* destination, int n) const;
  int CopyIndices(uint16_t* destination, int n) const;
  const SScreenVertex* GetVertices() const { return m_vertices.get(); }
  const uint16_t* GetIndices() const { return m_indices.get(); }
  int GetVertexCount() const { return m_vertexCount; }
  int GetIndexCount() const { return m_indexCount; }
  // Frees both arrays and empties the positions.
  void Clear();

 private:
  CPosList m_positions;
  std::unique_ptr<SScreenVertex[]> m_vertices;
  int m_vertexCount = 0;
  std::unique_ptr<uint16_t[]> m_indices;
  int m_indexCount = 0;
  uint8_t m_halfWidth = 1;
};
