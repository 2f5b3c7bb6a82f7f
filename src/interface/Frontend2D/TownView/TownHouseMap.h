#pragma once
// The view's adapter over the visited town's building part: the house map's cells (the house
// map's row is the view's column, its column the view's row), its building clicks, site checks
// and the player's building, the marks over the buildings and the entry cell.

#include "Frontend2D/TownView/TownViewSeams.h"

class CTownHouseMap : public ITownViewHouseMap {
 public:
  bool HasHouseMap(CLightningView& view) override;
  uint8_t CellKind(CLightningView& view, int32_t column, int32_t row) override;
  bool OnBuildingClicked(CLightningView& view, int32_t column, int32_t row, int32_t type) override;
  bool IsBuildBlocked(CLightningView& view, int32_t column, int32_t row, int32_t type) override;
  void ConstructBuilding(CLightningView& view, int32_t type, int32_t column, int32_t row) override;
  void DrawMarks(CLightningView& view, bool first, bool second, bool third) override;
  void RefreshPlayerOffice(CLightningView& view) override;
  bool GetBattleCell(CLightningView& view, int32_t& column, int32_t& row) override;
};

// The house map the view asks: the registered one, else its own adapter.
ITownViewHouseMap& TownViewHouseMap();
