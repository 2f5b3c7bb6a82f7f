#pragma once
// A piecewise-linear curve through points of strictly increasing x, constant before its
// first point and after its last, with interpolation and integration.

#include <cstddef>
#include <vector>

class CLinearCurve {
 public:
  struct SPoint {
    double x;
    double y;
  };
  static constexpr size_t kGrowStep = 10;

  explicit CLinearCurve(size_t capacity = 0) { m_aPoints.reserve(capacity); }

  // Appends a point; refused (false) when x is not greater than the last point's x.
  bool Add(double x, double y);
  double Evaluate(double x) const;
  // The area under the curve from a to b; 0 when a is not below b.
  double Integrate(double a, double b) const;

  size_t GetCount() const { return m_aPoints.size(); }
  size_t GetCapacity() const { return m_aPoints.capacity(); }
  // False when the index is not below the count.
  bool GetPoint(size_t index, SPoint& point) const;
  void Clear() { std::vector<SPoint>().swap(m_aPoints); }

 private:
  std::vector<SPoint> m_aPoints;
};
