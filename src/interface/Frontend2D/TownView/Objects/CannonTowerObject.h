#pragma once
// A cannon tower of the harbour (type 39): the harbour battle sets its damage value through the
// town view (100 undamaged, 0 destroyed), which its bar shows.

#include <cstdint>

#include "Frontend2D/TownView/Objects/TownObject.h"

class CCannonTowerObject : public CTownObject {
 public:
  static constexpr int32_t kType = 39;

  float smokeTimer = 0.0f;
  uint8_t record = 0;
  float damage = 100.0f;
};
