#pragma once
// A random town of a list, drawn with the synchronisation object's generator (not the
// world's), as the scripts' town choice and the convoys' choices of a town to visit need it.

#include <vector>

#include "Simulation/Templates/Handles.h"

// The element at the generator's next number modulo the count; the unset town handle for an
// empty list (nothing is drawn then).
CStadtHandle PickRandomTown(const std::vector<CStadtHandle>& towns);
