#pragma once
// The program-wide signals of the battles that the sea chart follows: a battle shown on the
// chart and a battle that ended. The automatic battles emit them when they come; until then
// they stay silent.

#include <sigc++/sigc++.h>

#include "Simulation/Templates/Handles.h"

sigc::signal<void(CBattleHandle)>& GetBattleShownSignal();
sigc::signal<void(CBattleHandle)>& GetBattleEndedSignal();
