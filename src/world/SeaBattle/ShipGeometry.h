#pragma once
// The hull of each of the 18 ship types in arena units: its extents along the ship (bow,
// shoulder, stern; the stern negative) and across it (half width), and what the battle derives
// from them once: length, width, the squared radius, the contact distance of every pair of
// types and the broad collision limit. A ship's hull outline is the pentagon of its type in
// ship coordinates (lateral x, lengthwise y).

#include <cstdint>

struct SShipTypeGeometry {
  float bow, shoulder, stern, halfWidth;
  float length, width, radiusSq;
};

struct SHullOutline {
  static constexpr int kCorners = 5;
  float x[kCorners] = {};
  float y[kCorners] = {};
};

namespace NShipGeometry {
inline constexpr uint8_t kTypes = 18;
inline constexpr uint8_t kTowerType = 17;

// The row of a type 0..17 (a larger number wraps; the loaders refuse one first).
const SShipTypeGeometry& Of(uint8_t type);
// (sqrt(radiusSq a) + sqrt(radiusSq b))², and 2.5 × the largest of them.
float ContactDistanceSq(uint8_t a, uint8_t b);
float BroadLimitSq();
// Corners from the bow round the starboard side: (0, bow), (w, shoulder), (w, stern),
// (-w, stern), (-w, shoulder).
SHullOutline Outline(uint8_t type);
}  // namespace NShipGeometry
