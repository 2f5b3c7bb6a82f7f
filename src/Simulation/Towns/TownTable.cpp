// The towns are one of the world's object tables; the table is made here, where the town
// class is complete, when the program's components start.

#include <ostream>

#include "Simulation/Templates/SimuArrayFixed.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "kestrand/Core.h"

namespace {
const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) { GetWelt().Towns().Install<SimuArrayFixed<CStadt, CStadtHandle>>(); },
    [] { GetWelt().Towns().Uninstall(); }, "TownTable: Application");
}  // namespace
