#pragma once
// Contours for the pictures: circles, strokes, curves and simple transforms. Sine and cosine
// are our own (ExactMath.h) so that the pictures do not depend on the C library's rounding.

#include "Canvas.h"
#include "ExactMath.h"

double Smoothstep(double edge0, double edge1, double x);

std::vector<SPoint> Ellipse(double cx, double cy, double rx, double ry, int segments = 72);
std::vector<SPoint> Rect(double left, double top, double right, double bottom);
std::vector<SPoint> Rounded(double left, double top, double right, double bottom, double radius);
// A stroke from a to b with round ends: the shape of every line and limb we draw.
std::vector<SPoint> Capsule(SPoint a, SPoint b, double radius, int segmentsPerEnd = 12);
// A stroke that narrows from `radiusA` at a to `radiusB` at b.
std::vector<SPoint> TaperedStroke(SPoint a, SPoint b, double radiusA, double radiusB);
// Appends a cubic Bezier curve (without its first point) to `out`.
void AppendBezier(std::vector<SPoint>& out, SPoint p0, SPoint p1, SPoint p2, SPoint p3, int steps = 16);
// Moves every edge of a polygon outwards by `distance` (inwards when negative), with mitred
// corners; meant for small distances such as an outline around a shape.
std::vector<SPoint> Offset(const std::vector<SPoint>& contour, double distance);
// Rotates about the origin, then scales and moves.
std::vector<SPoint> Transformed(const std::vector<SPoint>& contour, double angle, double scale, SPoint offset);

// A small linear congruential generator: the same numbers on every platform.
class CRandom {
 public:
  explicit CRandom(unsigned long long seed) : m_state(seed) {}
  double Next() {  // [0, 1)
    m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return double(m_state >> 11) / double(1ULL << 53);
  }
  double Range(double low, double high) { return low + (high - low) * Next(); }

 private:
  unsigned long long m_state;
};
