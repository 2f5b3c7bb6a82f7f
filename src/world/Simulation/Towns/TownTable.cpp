// The towns are one of the world's object tables; the table is made here, where the town
// class is complete, when the program's components start. The sea navigation learns from it
// where the towns lie: each town's slot in the town-route cache and the distance table is its
// index in the table.

#include <ostream>

#include "Simulation/Map/TownSites.h"
#include "Simulation/Templates/SimuArrayFixed.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "kestrand/Core.h"

namespace {
class CTownTableSites : public ITownSites {
 public:
  void GetTownSites(std::vector<STownSite>& out) const override {
    out.clear();
    GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
      STownSite site;
      if (Site(handle, site)) out.push_back(site);
    });
  }
  bool GetTownSite(CStadtHandle town, STownSite& out) const override { return Site(town, out); }
  bool FindTownSiteAt(const CMapPos& pos, STownSite& out) const override {
    bool found = false;
    GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
      const CStadt* town = handle.Get();
      found = town && town->GetPos() == pos && Site(handle, out);
      return !found;
    });
    return found;
  }

 private:
  static bool Site(CStadtHandle handle, STownSite& out) {
    const CStadt* town = handle.Get();
    if (!town) return false;
    out.town = handle;
    out.slot = static_cast<uint16_t>(handle.GetIndex() & 0xFF);
    out.pos = town->GetPos();
    return true;
  }
};

CTownTableSites g_Sites;

const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) {
      GetWelt().Towns().Install<SimuArrayFixed<CStadt, CStadtHandle>>();
      SetTownSites(&g_Sites);
    },
    [] {
      SetTownSites(nullptr);
      GetWelt().Towns().Uninstall();
    },
    "TownTable: Application");
}  // namespace
