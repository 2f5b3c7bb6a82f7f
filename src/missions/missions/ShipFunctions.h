#pragma once
// The Ship_ and Captain_ functions: a single ship of the ship pool (type, owner, convoy, the
// crew and cannon places of its type, the battle-ship mark) and a captain (name, skills).
// Ships and captains are reached with strict access.

#include "kestrand/LuaState.h"

int LUAShip_IsBattleShip(NKestrand::CLuaState* state);
int LUAShip_GetOwner(NKestrand::CLuaState* state);
int LUAShip_GetConvoy(NKestrand::CLuaState* state);
int LUAShip_GetType(NKestrand::CLuaState* state);
int LUAShip_GetMaxCrew(NKestrand::CLuaState* state);
int LUAShip_SetBattleShip(NKestrand::CLuaState* state);
int LUAShip_GetMaxCannons(NKestrand::CLuaState* state);
int LUACaptain_GetSkill(NKestrand::CLuaState* state);
int LUACaptain_AlterSkill(NKestrand::CLuaState* state);
int LUACaptain_GetName(NKestrand::CLuaState* state);
