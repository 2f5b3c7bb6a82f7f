#include "SeaBattle/WaveMotion.h"

#include <cmath>

namespace {
struct SVec {
  float x, y, z;
};
SVec Cross(const SVec& a, const SVec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// The unit vector, or false when it has no length to divide by.
bool Normalise(SVec& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(length > 0) || !std::isfinite(length)) return false;
  v = {v.x / length, v.y / length, v.z / length};
  return true;
}
}  // namespace

float NWaveMotion::WaveHeight(float x, float y, int32_t time) {
  constexpr float k = 0.0061359233f;
  const int32_t t = time % 10000000;
  const float T = static_cast<float>(t);
  const float H = static_cast<float>(t >> 1);
  const float sum = 0.4f * std::sin((2 * T + 12.8f * x) * k) + 1.2f * std::sin((0.8f * x + T + 3.2f * y) * k) +
                    std::sin((0.4f * x + 6.4f * y - H) * k) + std::sin((12.8f * x - 12.8f * y + T) * k) +
                    std::sin((6.4f * x - 3.2f * y - H) * k) + std::sin((6.4f * y + 6.4f * x - H) * k) +
                    std::sin((12.8f * y - T) * k);
  return sum * 0.15151516f;
}

namespace {
// The attitude through the heights h0..h2 (already scaled by the amplitude) under the points.
CMatrix4 Attitude(NWaveMotion::SSeaPoint p0, NWaveMotion::SSeaPoint p1, NWaveMotion::SSeaPoint p2, float h0, float h1,
                  float h2, float heightScale) {
  const SVec centre{(p0.x + p1.x + p2.x) * 0.33333f, (h0 + h1 + h2) * 0.33333f, (p0.y + p1.y + p2.y) * 0.33333f};
  SVec u{p1.x - p0.x, (h1 - h0) * heightScale, p1.y - p0.y};
  const SVec v{p2.x - p0.x, (h2 - h0) * heightScale, p2.y - p0.y};
  SVec n = Cross(u, v);
  SVec w = Cross(n, u);
  if (!Normalise(n) || !Normalise(u) || !Normalise(w)) return CMatrix4::Translation(centre.x, centre.y, centre.z);
  // The axes as columns, inverted: for these orthonormal axes that is the transpose, the axes
  // as rows.
  const float columns[12] = {w.x, n.x, u.x, w.y, n.y, u.y, w.z, n.z, u.z, 0, 0, 0};
  return CMatrix4::Affine(columns).InverseAffine().MultiplyAffine(CMatrix4::Translation(centre.x, centre.y, centre.z));
}
}  // namespace

CMatrix4 NWaveMotion::WaveAttitude(SSeaPoint p0, SSeaPoint p1, SSeaPoint p2, float heightScale, int32_t time,
                                   int32_t amplitude) {
  const float a = static_cast<float>(amplitude) * 2.5f;
  return Attitude(p0, p1, p2, WaveHeight(p0.x, p0.y, time) * a, WaveHeight(p1.x, p1.y, time) * a,
                  WaveHeight(p2.x, p2.y, time) * a, heightScale);
}

void NWaveMotion::WaveAndFlatAttitudes(SSeaPoint p0, SSeaPoint p1, SSeaPoint p2, float heightScale, int32_t time,
                                       CMatrix4& waves, CMatrix4& flat) {
  const float h0 = WaveHeight(p0.x, p0.y, time), h1 = WaveHeight(p1.x, p1.y, time), h2 = WaveHeight(p2.x, p2.y, time);
  // Amplitude 1 scales by 2.5, amplitude 0 by 0 (which keeps a height's sign, or its NaN).
  waves = Attitude(p0, p1, p2, h0 * 2.5f, h1 * 2.5f, h2 * 2.5f, heightScale);
  flat = Attitude(p0, p1, p2, h0 * 0.0f, h1 * 0.0f, h2 * 0.0f, heightScale);
}
