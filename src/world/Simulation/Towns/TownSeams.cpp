/*
 * Keeps one global seam record, replaced whole by SetTownSeams. Each accessor checks its pointer
 * and throws CException naming the seam when it is null, so a missing connection fails at first
 * use.
 */
#include "Simulation/Towns/TownSeams.h"

#include "kestrand/Exception.h"

namespace {
STownSeams s_Seams;

template <class T>
T& Connected(T* seam, const char* name) {
  if (!seam) throw CException(0, NKestrand::FormatString("TownSeams - %s not connected", name));
  return *seam;
}
}  // namespace

void SetTownSeams(const STownSeams& seams) { s_Seams = seams; }
const STownSeams& GetTownSeams() { return s_Seams; }
ITownWorld& TownWorld() { return Connected(s_Seams.world, "world"); }
ITownNews& TownNews() { return Connected(s_Seams.news, "news"); }
ITownNpcs& TownNpcs() { return Connected(s_Seams.npcs, "npcs"); }
ITownConvoys& TownConvoys() { return Connected(s_Seams.convoys, "convoys"); }
ITownOffices& TownOffices() { return Connected(s_Seams.offices, "offices"); }
ITownBuildings& TownBuildings() { return Connected(s_Seams.buildings, "buildings"); }
ITownHarbour& TownHarbour() { return Connected(s_Seams.harbour, "harbour"); }
