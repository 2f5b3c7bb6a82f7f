#pragma once
// A nation's fleet that comes in from the edge of the chart (the homeland's supply convoys and
// the treasure fleets): its ships made one by one, the first founding the convoy at a chart
// edge position seen from the town it sails for, then sent there.

#include <cstdint>
#include <vector>

#include "Simulation/Templates/Handles.h"

namespace NSeaFleet {

struct SShip {
  uint8_t type = 0;
  bool battleShip = false;
};

// The convoy of the ships at a chart edge seen from the town, of the convoy type and nation;
// the unset handle when no ship could be made.
CConvoyHandle Launch(CStadtHandle town, const std::vector<SShip>& ships, int32_t convoyType, uint8_t nation);
// Sends the convoy to the town.
void SailFor(CConvoyHandle convoy, CStadtHandle town);

}  // namespace NSeaFleet
