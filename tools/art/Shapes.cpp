/*
 * Turns shapes into closed polygons: lists of points for the canvas to fill, with every curve
 * sampled into straight edges using Cos and Sin. Each builder returns a new vector except
 * AppendBezier, which extends the caller's vector so that several curves chain into one contour,
 * as the shipyard's heart and shield do. Transformed and Offset take a finished contour and return
 * a moved or widened copy, and nothing keeps state between calls.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>

// Eases x along 3t² - 2t³ after clamping t to 0 to 1. For example, Smoothstep(0, 10, 2.5) gives t
// = 0.25 and a result of 0.15625.
double Smoothstep(double edge0, double edge1, double x) {
  double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

std::vector<SPoint> Ellipse(double cx, double cy, double rx, double ry, int segments) {
  std::vector<SPoint> out;
  // The points lie at equal angles from 0, the last one short of 2π, so the polygon closes by
  // itself; zero segments gives an empty list.
  for (int i = 0; i < segments; ++i) {
    double t = 2.0 * kPi * i / segments;
    out.push_back({cx + rx * Cos(t), cy + ry * Sin(t)});
  }
  return out;
}

std::vector<SPoint> Rect(double l, double t, double r, double b) { return {{l, t}, {r, t}, {r, b}, {l, b}}; }

std::vector<SPoint> Rounded(double l, double t, double r, double b, double radius) {
  std::vector<SPoint> out;
  // The corner centres go clockwise on screen from the top right. Each corner adds a quarter arc
  // of 7 points, 28 in all, and the straight sides are the edges joining the arcs.
  const SPoint corners[4] = {{r - radius, t + radius}, {r - radius, b - radius}, {l + radius, b - radius}, {l + radius, t + radius}};
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i <= 6; ++i) {
      const double a = -kPi / 2 + (c + i / 6.0) * kPi / 2;
      out.push_back({corners[c].x + radius * Cos(a), corners[c].y + radius * Sin(a)});
    }
  return out;
}

std::vector<SPoint> TaperedStroke(SPoint a, SPoint b, double radiusA, double radiusB) {
  double dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
  if (len <= 0) return Ellipse(a.x, a.y, radiusA, radiusA, 16);
  double nx = -dy / len, ny = dx / len;
  return {{a.x + nx * radiusA, a.y + ny * radiusA},
          {b.x + nx * radiusB, b.y + ny * radiusB},
          {b.x - nx * radiusB, b.y - ny * radiusB},
          {a.x - nx * radiusA, a.y - ny * radiusA}};
}

std::vector<SPoint> Capsule(SPoint a, SPoint b, double radius, int segmentsPerEnd) {
  double dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
  // At zero length the x axis stands in as the direction, so the two half circles still close into
  // one circle at a.
  double ux = len > 0 ? dx / len : 1.0, uy = len > 0 ? dy / len : 0.0;
  std::vector<SPoint> out;
  auto arc = [&](SPoint c, double sx, double sy) {
    // Half circle around c, starting at the normal (sx, sy) and turning through the end.
    for (int i = 0; i <= segmentsPerEnd; ++i) {
      double t = kPi * i / segmentsPerEnd, co = Cos(t), si = Sin(t);
      double vx = sx * co - sy * si, vy = sx * si + sy * co;
      out.push_back({c.x + vx * radius, c.y + vy * radius});
    }
  };
  // The arc round b starts at the normal (uy, -ux) and turns through +u, and the arc round a turns
  // through -u. This gives 2 × (segmentsPerEnd + 1) points.
  arc(b, uy, -ux);
  arc(a, -uy, ux);
  return out;
}

void AppendBezier(std::vector<SPoint>& out, SPoint p0, SPoint p1, SPoint p2, SPoint p3, int steps) {
  for (int i = 1; i <= steps; ++i) {
    // t runs from 1 / steps to exactly 1, so p0 is skipped and the last point is p3, and the next
    // curve can start at p3 without a repeated point.
    double t = double(i) / steps, u = 1.0 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
}

std::vector<SPoint> Transformed(const std::vector<SPoint>& contour, double angle, double scale, SPoint offset) {
  double co = Cos(angle), si = Sin(angle);
  std::vector<SPoint> out;
  out.reserve(contour.size());
  for (const SPoint& p : contour)
    out.push_back({offset.x + scale * (p.x * co - p.y * si), offset.y + scale * (p.x * si + p.y * co)});
  return out;
}

std::vector<SPoint> Offset(const std::vector<SPoint>& contour, double distance) {
  const size_t n = contour.size();
  double area = 0;
  // This shoelace sum is twice the signed area, and its sign gives the winding.
  for (size_t i = 0; i < n; ++i) area += contour[i].x * contour[(i + 1) % n].y - contour[(i + 1) % n].x * contour[i].y;
  // Outward normal of an edge depends on the winding direction of the contour.
  const double side = area > 0 ? 1.0 : -1.0;
  auto normal = [&](const SPoint& p, const SPoint& q) {
    double dx = q.x - p.x, dy = q.y - p.y, len = std::sqrt(dx * dx + dy * dy);
    return len > 0 ? SPoint{side * dy / len, -side * dx / len} : SPoint{0, 0};
  };
  std::vector<SPoint> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const SPoint& prev = contour[(i + n - 1) % n];
    const SPoint& cur = contour[i];
    const SPoint& next = contour[(i + 1) % n];
    SPoint n1 = normal(prev, cur), n2 = normal(cur, next);
    // Mitre limited so that very sharp corners do not shoot far out.
    double denom = std::max(1.0 + n1.x * n2.x + n1.y * n2.y, 0.25);
    out.push_back({cur.x + distance * (n1.x + n2.x) / denom, cur.y + distance * (n1.y + n2.y) / denom});
  }
  return out;
}
