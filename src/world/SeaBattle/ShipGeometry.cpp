/*
 * Builds the derived hull tables once, on first use, from the per-type rows of bow, shoulder,
 * stern and half width, and answers every geometry query from them. Tables() holds a
 * function-local static STables. Its constructor first fills each type's length, width and squared
 * radius, then the contact distance of every pair of types and the broad limit. Of,
 * ContactDistanceSq and Outline all read through Tables() and wrap the type modulo 18, so any byte
 * picks an existing row.
 */
#include "SeaBattle/ShipGeometry.h"

#include <algorithm>
#include <cmath>

namespace {
struct SRow {
  float bow, shoulder, stern, halfWidth;
};
// PINASSE .. KANONEN; the tower is round.
constexpr SRow kRows[NShipGeometry::kTypes] = {
    {70, 45, -60, 20},          {70, 55, -80, 22},       {78, 58, -75, 18.5f},   {80, 58, -83, 18},
    {86, 50, -85, 18.8f},       {88, 62, -90, 24},       {88, 63, -90, 27.5f},   {98, 65, -90.5f, 24},
    {90, 60, -92.5f, 22},       {95, 72, -100, 22.5f},   {96, 68, -96, 22},      {135, 90, -120, 33},
    {115, 75, -105, 28.5f},     {114.5f, 81, -115, 32},  {127, 80, -122, 33},    {130, 90, -125, 33},
    {96, 30, -99, 30},          {25.0416298f, 24.0416298f, -24.0416298f, 24.0416298f},
};

struct STables {
  SShipTypeGeometry types[NShipGeometry::kTypes];
  float contact[NShipGeometry::kTypes][NShipGeometry::kTypes];
  float broad = 0;

  STables() {
    for (uint8_t t = 0; t < NShipGeometry::kTypes; ++t) {
      const SRow& r = kRows[t];
      const float w2 = r.halfWidth * r.halfWidth;
      // The squared radius is that of the farthest corner from the origin: the bow tip on the
      // centre line, or a shoulder or stern corner at the half width. For row 0 this is max(4900,
      // 400 + 2025, 400 + 3600) = 4900, with length 130 and width 40.
      types[t] = {r.bow,          r.shoulder,        r.stern, r.halfWidth, r.bow - r.stern, 2 * r.halfWidth,
                  std::max({r.bow * r.bow, w2 + r.shoulder * r.shoulder, w2 + r.stern * r.stern})};
    }
    float largest = 0;
    for (uint8_t a = 0; a < NShipGeometry::kTypes; ++a)
      for (uint8_t b = 0; b < NShipGeometry::kTypes; ++b) {
        // Callers compare the squared sum of the two radii against a squared distance, so they
        // need no root. Row 0 against itself gives (70 + 70)² = 19600.
        const float d = std::sqrt(types[a].radiusSq) + std::sqrt(types[b].radiusSq);
        contact[a][b] = d * d;
        largest = std::max(largest, contact[a][b]);
      }
    broad = 2.5f * largest;
  }
};

const STables& Tables() {
  // The tables are built on the first call only; a function-local static is initialised once, even
  // when several threads reach it.
  static const STables tables;
  return tables;
}
}  // namespace

const SShipTypeGeometry& NShipGeometry::Of(uint8_t type) { return Tables().types[type % kTypes]; }

float NShipGeometry::ContactDistanceSq(uint8_t a, uint8_t b) { return Tables().contact[a % kTypes][b % kTypes]; }

float NShipGeometry::BroadLimitSq() { return Tables().broad; }

SHullOutline NShipGeometry::Outline(uint8_t type) {
  const SShipTypeGeometry& g = Of(type);
  SHullOutline o;
  const float xs[] = {0, g.halfWidth, g.halfWidth, -g.halfWidth, -g.halfWidth};
  const float ys[] = {g.bow, g.shoulder, g.stern, g.stern, g.shoulder};
  for (int i = 0; i < SHullOutline::kCorners; ++i) {
    o.x[i] = xs[i];
    o.y[i] = ys[i];
  }
  return o;
}
