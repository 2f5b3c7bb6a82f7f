/*
 * Keeps one town-sites pointer, set and read globally; null until set.
 */
#include "Simulation/Map/TownSites.h"

namespace {
ITownSites* g_pSites = nullptr;
}

void SetTownSites(ITownSites* sites) { g_pSites = sites; }
ITownSites* GetTownSites() { return g_pSites; }
