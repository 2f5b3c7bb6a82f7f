#pragma once
// The SeaMarker_, Island_ and MapLetter_ functions: the sea markers a mission places on the
// chart, the pirates' islands, and the treasure-map letters. Each object is reached with
// strict access.

#include "kestrand/LuaState.h"

int LUASeaMarker_GetPos(NKestrand::CLuaState* state);
int LUASeaMarker_SetPirateData(NKestrand::CLuaState* state);
int LUASeaMarker_AutoExtendLifeSpan(NKestrand::CLuaState* state);
int LUASeaMarker_SetFX(NKestrand::CLuaState* state);
int LUASeaMarker_SetVisibilityRadius(NKestrand::CLuaState* state);
int LUASeaMarker_InstallEventFilter(NKestrand::CLuaState* state);
int LUAMapLetter_AddRandomPiece(NKestrand::CLuaState* state);
int LUAIsland_GetNameIndex(NKestrand::CLuaState* state);
int LUAIsland_Discover(NKestrand::CLuaState* state);
int LUAIsland_SetCannons(NKestrand::CLuaState* state);
int LUAIsland_DestroyAllConvoys(NKestrand::CLuaState* state);
int LUAIsland_IsKnown(NKestrand::CLuaState* state);
int LUAIsland_GetConvoyList(NKestrand::CLuaState* state);
int LUAIsland_GetPos(NKestrand::CLuaState* state);
int LUAIsland_IsActive(NKestrand::CLuaState* state);
int LUAIsland_SetNameIndex(NKestrand::CLuaState* state);
int LUAIsland_SetDelayStrength(NKestrand::CLuaState* state);
int LUAIsland_SetDiscoveryProbability(NKestrand::CLuaState* state);
int LUAIsland_AddStrength(NKestrand::CLuaState* state);
int LUAIsland_EnableAutoDiscovery(NKestrand::CLuaState* state);
int LUAIsland_GetShipList(NKestrand::CLuaState* state);
int LUAIsland_DisableFencing(NKestrand::CLuaState* state);
int LUAIsland_GetNumConvoys(NKestrand::CLuaState* state);
int LUAIsland_SetStrength(NKestrand::CLuaState* state);
