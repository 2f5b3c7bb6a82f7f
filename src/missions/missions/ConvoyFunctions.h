#pragma once
// The Convoy_ functions with which a mission reads and commands one convoy: its owner, type,
// place, ships, crew, cargo and arms; its crew, cargo, arms, morale, name, flags and ships;
// its course and mission task; the mission packets it carries; and the mission events it
// raises. Every convoy argument is reached with strict access. A convoy held by a battle takes
// no course or task (the flag results are 0), as the player's orders do not.

#include "kestrand/LuaState.h"

int LUAConvoy_AddPacket(NKestrand::CLuaState* state);
int LUAConvoy_AddSailors(NKestrand::CLuaState* state);
int LUAConvoy_GetMaxSailors(NKestrand::CLuaState* state);
int LUAConvoy_GetOwner(NKestrand::CLuaState* state);
int LUAConvoy_GetSailors(NKestrand::CLuaState* state);
int LUAConvoy_InstallEventFilter(NKestrand::CLuaState* state);
int LUAConvoy_MoveToTown(NKestrand::CLuaState* state);
int LUAConvoy_MoveToXY(NKestrand::CLuaState* state);
int LUAConvoy_RemovePacket(NKestrand::CLuaState* state);
int LUAConvoy_SetMorale(NKestrand::CLuaState* state);
int LUAConvoy_UnInstallEventFilter(NKestrand::CLuaState* state);
int LUAConvoy_SetName(NKestrand::CLuaState* state);
int LUAConvoy_AlterGoodsAmount(NKestrand::CLuaState* state);
int LUAConvoy_GetGoodsAmount(NKestrand::CLuaState* state);
int LUAConvoy_GetNumShips(NKestrand::CLuaState* state);
int LUAConvoy_GetTown(NKestrand::CLuaState* state);
int LUAConvoy_GetDestTown(NKestrand::CLuaState* state);
int LUAConvoy_SetMTaskAttack(NKestrand::CLuaState* state);
int LUAConvoy_SetMTaskCircle(NKestrand::CLuaState* state);
int LUAConvoy_SetMTaskStay(NKestrand::CLuaState* state);
int LUAConvoy_GetWeapAmmoAmount(NKestrand::CLuaState* state);
int LUAConvoy_IsVisible(NKestrand::CLuaState* state);
int LUAConvoy_GetShipList(NKestrand::CLuaState* state);
int LUAConvoy_SetFlag(NKestrand::CLuaState* state);
int LUAConvoy_GetMaxCannons(NKestrand::CLuaState* state);
int LUAConvoy_GetCondition(NKestrand::CLuaState* state);
int LUAConvoy_AddShips(NKestrand::CLuaState* state);
int LUAConvoy_AlterWeapAmmoAmount(NKestrand::CLuaState* state);
int LUAConvoy_GetType(NKestrand::CLuaState* state);
int LUAConvoy_GetNation(NKestrand::CLuaState* state);
int LUAConvoy_GetOwnerIsland(NKestrand::CLuaState* state);
int LUAConvoy_GetDestIsland(NKestrand::CLuaState* state);
int LUAConvoy_GetState(NKestrand::CLuaState* state);
int LUAConvoy_GetDest(NKestrand::CLuaState* state);
int LUAConvoy_GetNextTFTown(NKestrand::CLuaState* state);
int LUAConvoy_GetStartTown(NKestrand::CLuaState* state);
int LUAConvoy_GetRemainingCapacity(NKestrand::CLuaState* state);
int LUAConvoy_AddSingleShip(NKestrand::CLuaState* state);
int LUAConvoy_GetPos(NKestrand::CLuaState* state);
int LUAConvoy_GetMaxSpeed(NKestrand::CLuaState* state);
int LUAConvoy_SetMTaskNone(NKestrand::CLuaState* state);
int LUAConvoy_GetCaptain(NKestrand::CLuaState* state);
int LUAConvoy_SetArms(NKestrand::CLuaState* state);
int LUAConvoy_TestPacket(NKestrand::CLuaState* state);
int LUAConvoy_GetCapacity(NKestrand::CLuaState* state);
int LUAConvoy_ClearFlag(NKestrand::CLuaState* state);
