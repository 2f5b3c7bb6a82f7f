#pragma once
// A cannon tower of the harbour (type 39): the harbour battle sets its damage value through the
// town view (100 undamaged, 0 destroyed), which its bar shows. The tower itself is a model of
// the 3D harbour scene.

#include <cstdint>

#include "Frontend2D/TownView/Objects/TownObjectClasses.h"

class CCannonTowerObject : public CAnimatedTownObject {
 public:
  static constexpr int32_t kType = 39;

  CCannonTowerObject() : CAnimatedTownObject(*FindTownTypeClass(kType)) { type = kType; }
  int32_t SubVariant() const override { return record; }
  // No sprite: the tower's nodes in the 3D harbour scene show it whole, or its scaffolding
  // (below half built) or ruin while it is being built, with its progress bar.
  void Draw(CLightningView& view, int column, int row) override;
  void DrawOverlays(CLightningView&, int, int) override {}

  float smokeTimer = 0.0f;
  uint8_t record = 0;
  float damage = 100.0f;
};
