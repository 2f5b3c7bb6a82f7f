#pragma once
// The houses of the town the town view shows, each with its object on its own cell of the view's
// grid (the house map's row is the view's column). Left out: farm fields (they lie as tiles),
// trees and towers (they stand in the 3D harbour as well) and houses without an object.

#include <string>
#include <vector>

#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/TownViewGrid.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/Stadt.h"

namespace play {

struct SHouseCells {
  int houses = 0, stalls = 0;
  // "house of type T at R,C shows O" for every house whose cell shows another object or none.
  std::vector<std::string> misplaced;
};

inline SHouseCells CheckHouseCells(CLightningView& view, CTownViewGrid& grid, const CStadt& town) {
  SHouseCells cells;
  town.GetHouseList().ForEach([&](const CHouse& house) {
    const uint8_t object = NBuildings::GetObjectOfType(house.GetType());
    if (house.IsFarmField() || object == 0 || object == 5 || object == 39) return;
    ++cells.houses;
    if (object == 41) ++cells.stalls;
    const SPlacedObject* node = grid.ObjectAtCell(view, house.GetRow(), house.GetColumn());
    if (!node || node->type != object)
      cells.misplaced.push_back("house of type " + std::to_string(house.GetType()) + " at " +
                                std::to_string(house.GetRow()) + "," + std::to_string(house.GetColumn()) +
                                " shows " + std::to_string(node ? int(node->type) : -1));
  });
  return cells;
}

}  // namespace play
