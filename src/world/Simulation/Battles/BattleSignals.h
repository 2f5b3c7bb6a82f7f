#pragma once
// The program-wide signals of the battles that the sea chart follows: a battle that came into
// the player's sight or left it, and a battle that ended. Made on first use, kept until exit.

#include <sigc++/sigc++.h>

#include "Simulation/Templates/Handles.h"

sigc::signal<void(CBattleHandle)>& GetBattleShownSignal();
sigc::signal<void(CBattleHandle)>& GetBattleHiddenSignal();
sigc::signal<void(CBattleHandle)>& GetBattleEndedSignal();
