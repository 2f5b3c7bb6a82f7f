#pragma once
// The procedural sea the ships rock on: a fixed sum of sine waves gives the water height at a
// point and a time, and a ship's drawn attitude follows the plane through the heights under
// three points of its hull. Only what is drawn depends on it; positions, collisions and shots
// do not. The town view's harbour ships use the same two functions.

#include <cstdint>

#include "Base/Matrix4.h"

namespace NWaveMotion {
// The water height at sea point (x, y) at the time, within −1..1; the sea repeats every
// 10,000,000 time units.
float WaveHeight(float x, float y, int32_t time);

struct SSeaPoint {
  float x, y;
};
// The attitude through the water heights (× the amplitude × 2.5, the height differences × the
// height scale) under three points: rows the side, up and forward axes, translation the centre
// in (x, height, y). Points that span no plane give the upright attitude at their centre.
CMatrix4 WaveAttitude(SSeaPoint p0, SSeaPoint p1, SSeaPoint p2, float heightScale, int32_t time, int32_t amplitude);
// The attitudes at amplitude 1 and 0 under the same points, each as WaveAttitude gives it, the
// water heights taken once for both.
void WaveAndFlatAttitudes(SSeaPoint p0, SSeaPoint p1, SSeaPoint p2, float heightScale, int32_t time, CMatrix4& waves,
                          CMatrix4& flat);
}  // namespace NWaveMotion
