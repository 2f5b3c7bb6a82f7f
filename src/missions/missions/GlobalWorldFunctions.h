#pragma once
// The Global_ functions every mission needs of the world at large: the player, the world time
// and end dates, random numbers, integer helpers, names, and the relations and timers of the
// four nations.

#include "kestrand/LuaState.h"

int LUAGlobal_GetPlayer(NKestrand::CLuaState* state);
int LUAGlobal_GetWorldTime(NKestrand::CLuaState* state);
// (days) → the last tick of the day that lies that many days ahead (now + 1 at the least).
int LUAGlobal_CalcEndDate(NKestrand::CLuaState* state);
// (n) → the world generator's next number modulo n; 0 for n = 0, without drawing.
int LUAGlobal_RandomNumber(NKestrand::CLuaState* state);
// (n) → the first number of a generator seeded with the millisecond clock, modulo n.
int LUAGlobal_Rand(NKestrand::CLuaState* state);
int LUAGlobal_Modulo(NKestrand::CLuaState* state);
int LUAGlobal_RoundValue(NKestrand::CLuaState* state);
// (integer or float) → its square root: of the integer taken as unsigned, rounded down.
int LUAGlobal_Sqrt(NKestrand::CLuaState* state);
// (nation) → {FN, LN}: a new first and last name of the nation.
int LUAGlobal_CreateName(NKestrand::CLuaState* state);
int LUAGlobal_GetRandomPirateName(NKestrand::CLuaState* state);
int LUAGlobal_IsWar(NKestrand::CLuaState* state);
int LUAGlobal_SetRelations(NKestrand::CLuaState* state);
int LUAGlobal_GetRelationChangeDate(NKestrand::CLuaState* state);
int LUAGlobal_GetLastBuccActionDate(NKestrand::CLuaState* state);
// The player's wife kidnapped and released (strict: the player and his wife must exist).
int LUAGlobal_KidnapWife(NKestrand::CLuaState* state);
int LUAGlobal_ReleaseWife(NKestrand::CLuaState* state);
int LUAGlobal_SetNextMilitaryControl(NKestrand::CLuaState* state);
