/*
 * Holds the connected town-site source in one global pointer and supplies the default lookup by
 * position, which copies every site and returns the first exact match.
 */
#include "Simulation/Map/TownSites.h"

#include <algorithm>

namespace {
ITownSites* g_pSites = nullptr;
}

void SetTownSites(ITownSites* sites) { g_pSites = sites; }
ITownSites* GetTownSites() { return g_pSites; }

bool ITownSites::FindTownSiteAt(const CMapPos& pos, STownSite& out) const {
  std::vector<STownSite> sites;
  GetTownSites(sites);
  const auto found = std::find_if(sites.begin(), sites.end(), [&](const STownSite& site) { return site.pos == pos; });
  if (found == sites.end()) return false;
  out = *found;
  return true;
}
