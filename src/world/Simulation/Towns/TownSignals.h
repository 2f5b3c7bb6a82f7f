#pragma once
// The program-wide signals of the towns, made on first use and kept until exit. Listeners
// (the sea chart, the town view, the information pages) run inside the emitting call.

#include <sigc++/sigc++.h>

#include "Simulation/Templates/Handles.h"

// A town changed in a way its markers and pages show.
sigc::signal<void(CStadtHandle)>& GetTownChangedSignal();
// A town was founded during play.
sigc::signal<void(CStadtHandle)>& GetTownFoundedSignal();
// The town view reported a click on a building: kind, house handle value.
sigc::signal<void(int, int)>& GetBuildingClickedSignal();
// A pirates' island became known to the player, or was destroyed (their emitters come with
// the islands; until then they stay silent).
sigc::signal<void(CIslandHandle)>& GetIslandDiscoveredSignal();
sigc::signal<void(CIslandHandle)>& GetIslandDestroyedSignal();
