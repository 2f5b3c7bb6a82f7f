#pragma once
// The Script_ and Mission_ families of the script interface: a mission script declares itself
// and its cool-down timers, and a running mission reports its acceptance and its end.

#include "kestrand/LuaState.h"

// Script_Register (name, group, type) → the new script table in SCRIPT_TABLE.
int LUAScript_Register(NKestrand::CLuaState* state);
// Script_SetTimer (delay in ticks): T_COUNT + 1 and a script timer due delay ticks from now.
int LUAScript_SetTimer(NKestrand::CLuaState* state);
// Mission_Accept (): one more accepted mission for the player, STATE running.
int LUAMission_Accept(NKestrand::CLuaState* state);
// Mission_Complete (success, log): STATE achieved or failed, the player's count, a message,
// and the mission's logbook entry closed.
int LUAMission_Complete(NKestrand::CLuaState* state);
