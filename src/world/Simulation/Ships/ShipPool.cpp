// The ship pool is one of the world's tables; it is made here, where the ship record is
// complete, when the program's components start.

#include <ostream>

#include "Simulation/Ships/Schiff.h"
#include "Simulation/Welt.h"
#include "kestrand/Core.h"

namespace {
const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) { GetWelt().Ships().Install<CShipPool>(); }, [] { GetWelt().Ships().Uninstall(); },
    "ShipPool: Application");
}  // namespace
