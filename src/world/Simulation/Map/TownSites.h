#pragma once
// What the sea navigation needs of the towns: where each lies on the chart and which slot of
// the town-route cache and of the distance table it takes. The town table connects itself
// here; until it does, the chart has no towns (no position is a town's, no town route is
// cached and the distance table is computed empty).

#include <cstdint>
#include <vector>

#include "Simulation/Map/MapPos.h"
#include "Simulation/Templates/Handles.h"

// The highest slot a town can take: the route cache's dimension and the distance table's size
// are bytes.
inline constexpr uint16_t kMaxTownSlot = 254;

struct STownSite {
  CStadtHandle town;
  uint16_t slot = 0;
  CMapPos pos;  // the town's integer map position
};

class ITownSites {
 public:
  virtual ~ITownSites() = default;
  // Every existing town, in the town table's order.
  virtual void GetTownSites(std::vector<STownSite>& out) const = 0;
  // False when the handle names no existing town.
  virtual bool GetTownSite(CStadtHandle town, STownSite& out) const = 0;
  // The first town, in the table's order, lying exactly at the map position; false when none
  // does. Route look-ups ask this on every call, so a town table should answer it without
  // copying its sites as this plain form does.
  virtual bool FindTownSiteAt(const CMapPos& pos, STownSite& out) const;
};

// nullptr disconnects.
void SetTownSites(ITownSites* sites);
ITownSites* GetTownSites();
