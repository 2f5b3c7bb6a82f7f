#pragma once
// The Global_ functions that place a mission's action on the sea chart: free sea positions on
// a circle, on a route or at the edge, travel times, region indexes, the A-points (hiding places
// that missions reserve) and the sea markers that report to a mission.

#include "kestrand/LuaState.h"

int LUAGlobal_FindPosOnCircle(NKestrand::CLuaState* state);
int LUAGlobal_CalcRoutePoint(NKestrand::CLuaState* state);
int LUAGlobal_CalcEuropePoint(NKestrand::CLuaState* state);
int LUAGlobal_GetTravelTime(NKestrand::CLuaState* state);
int LUAGlobal_FindSMPosOnSea(NKestrand::CLuaState* state);
int LUAGlobal_GetAPointPos(NKestrand::CLuaState* state);
int LUAGlobal_IsAPointUsed(NKestrand::CLuaState* state);
int LUAGlobal_LockAPoint(NKestrand::CLuaState* state);
int LUAGlobal_GetRandomAPoint(NKestrand::CLuaState* state);
int LUAGlobal_GetPosDescrIdx(NKestrand::CLuaState* state);
int LUAGlobal_GetDirDescrIdx(NKestrand::CLuaState* state);
int LUAGlobal_CreateSeaMarker(NKestrand::CLuaState* state);
int LUAGlobal_CreateTrigger(NKestrand::CLuaState* state);
int LUAGlobal_CreatePiratePosMarker(NKestrand::CLuaState* state);
int LUAGlobal_DeleteSeaMarker(NKestrand::CLuaState* state);
