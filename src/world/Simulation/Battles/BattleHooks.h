#pragma once
// Battles that battles below them start: the played ocean battle a choice battle starts when
// the player fights, and the harbour battle of a player's sea-side attack. The battle services
// set them; while a hook is empty the battle does not start.

#include <functional>

#include "Simulation/Templates/Handles.h"

struct SBattleHooks {
  // The played ocean battle of two convoys (attacker first) under a parent battle or none.
  std::function<CBattleHandle(CConvoyHandle, CConvoyHandle, CBattleHandle)> newShipBattle;
  // The harbour battle of a convoy lying in the town it attacks from the sea side.
  std::function<void(CConvoyHandle)> newHarbourBattle;
};

SBattleHooks& GetBattleHooks();
