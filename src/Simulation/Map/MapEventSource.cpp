/*
 * Holds the one connected event-source factory in a file-local pointer, null until set.
 */
#include "Simulation/Map/MapEventSource.h"

namespace {
FMapEventSourceFactory g_factory = nullptr;
}

void SetMapEventSourceFactory(FMapEventSourceFactory factory) { g_factory = factory; }
FMapEventSourceFactory GetMapEventSourceFactory() { return g_factory; }
