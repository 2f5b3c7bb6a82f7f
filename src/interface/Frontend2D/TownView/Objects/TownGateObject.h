#pragma once
// A town gate piece (type 45): besides its variant it flashes when the mouse hovers over it or
// clicks it in a land battle (the view drives the flash), and carries the strength the land
// battle gives it.

#include "Frontend2D/TownView/Objects/TownObject.h"

class CTownGateObject : public CTownObject {
 public:
  static constexpr int32_t kType = 45;
  enum EFlash : int32_t { kFlashNone = 0, kFlashHover = 1, kFlashClick = 2 };

  int32_t SubVariant() const override { return (variant >> 1) & 7; }
  void SetStrength(int32_t value) { strength = value; }
  int32_t GetStrength() const { return strength; }

  int32_t flash = kFlashNone;
  float flashTimer = 0.0f;  // seconds
  int32_t variant = 0;
  int32_t strength = 0;
};
