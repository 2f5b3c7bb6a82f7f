#pragma once
// The Global_ functions with which missions put convoys and ships into the world and take them
// out again: trader, pirate, mission and military convoys with their outfit, single ships (also
// for sale in a shipyard), a nation's number of military convoys, and queries over all convoys.

#include "kestrand/LuaState.h"

int LUAGlobal_CreateTraderConvoy(NKestrand::CLuaState* state);
int LUAGlobal_CreatePirateConvoy(NKestrand::CLuaState* state);
int LUAGlobal_CreateMissionConvoy(NKestrand::CLuaState* state);
int LUAGlobal_CreateMilitaryConvoy(NKestrand::CLuaState* state);
int LUAGlobal_SetMilConvoys(NKestrand::CLuaState* state);
int LUAGlobal_DeleteConvoy(NKestrand::CLuaState* state);
int LUAGlobal_ConvoyExists(NKestrand::CLuaState* state);
int LUAGlobal_GetConvoyList(NKestrand::CLuaState* state);
int LUAGlobal_CreateShip(NKestrand::CLuaState* state);
int LUAGlobal_CreateShipyardShip(NKestrand::CLuaState* state);
int LUAGlobal_DeleteShip(NKestrand::CLuaState* state);
int LUAGlobal_GetShipTypeCount(NKestrand::CLuaState* state);
int LUAGlobal_RandomEscortShipType(NKestrand::CLuaState* state);
int LUAGlobal_RandomTransportShipType(NKestrand::CLuaState* state);
