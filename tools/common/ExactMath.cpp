#include "ExactMath.h"

#include <cmath>

double Sin(double x) {
  // Reduce to [-pi, pi], then the Taylor series (error below 1e-9 there).
  x -= 2.0 * kPi * std::floor(x / (2.0 * kPi) + 0.5);
  double term = x, sum = x, x2 = x * x;
  for (int n = 1; n <= 10; ++n) {
    term *= -x2 / double((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

double Cos(double x) { return Sin(x + kPi / 2.0); }

namespace {
// atan for |t| <= 1: halve the angle three times (atan t = 2 atan(t / (1 + sqrt(1 + t^2)))),
// then the series, which converges fast below tan(pi / 32).
double Atan(double t) {
  for (int i = 0; i < 3; ++i) t = t / (1.0 + std::sqrt(1.0 + t * t));
  double term = t, sum = t, t2 = t * t;
  for (int n = 1; n <= 12; ++n) {
    term *= -t2;
    sum += term / double(2 * n + 1);
  }
  return 8.0 * sum;
}
}  // namespace

double Atan2(double y, double x) {
  if (x == 0.0 && y == 0.0) return 0.0;
  if (std::fabs(x) >= std::fabs(y)) {
    const double a = Atan(y / x);
    if (x > 0.0) return a;
    return y >= 0.0 ? a + kPi : a - kPi;
  }
  const double a = Atan(x / y);
  return y > 0.0 ? kPi / 2.0 - a : -kPi / 2.0 - a;
}
