#pragma once
// The Global_ functions with which missions choose towns and islands, read the supply of goods
// over groups of towns, create buildings and goods changes in towns, and size their rewards by
// the player's rank.

#include "kestrand/LuaState.h"

int LUAGlobal_GetTownHandleFromPos(NKestrand::CLuaState* state);
int LUAGlobal_GetFirstTown(NKestrand::CLuaState* state);
int LUAGlobal_GetNextTown(NKestrand::CLuaState* state);
int LUAGlobal_RandomTown(NKestrand::CLuaState* state);
int LUAGlobal_DiscoverTown(NKestrand::CLuaState* state);
int LUAGlobal_FindNearestTownWithWarehouse(NKestrand::CLuaState* state);
int LUAGlobal_CreateBuilding(NKestrand::CLuaState* state);
// (town, goods, amount, threshold index) → the handle of the goods event.
int LUAGlobal_CreateTownGoodsEvent(NKestrand::CLuaState* state);
int LUAGlobal_GetSWP(NKestrand::CLuaState* state);
int LUAGlobal_CalcStandardReward(NKestrand::CLuaState* state);
int LUAGlobal_RewardBase(NKestrand::CLuaState* state);
int LUAGlobal_CalcStandardGoodsReward(NKestrand::CLuaState* state);
int LUAGlobal_GetSupplyDegree(NKestrand::CLuaState* state);
int LUAGlobal_GetDailyConsumption(NKestrand::CLuaState* state);
int LUAGlobal_GetStockInDays(NKestrand::CLuaState* state);
int LUAGlobal_IslandExists(NKestrand::CLuaState* state);
int LUAGlobal_IsIslandActive(NKestrand::CLuaState* state);
int LUAGlobal_GetIslandList(NKestrand::CLuaState* state);
int LUAGlobal_GetRandomIsland(NKestrand::CLuaState* state);
int LUAGlobal_CreatePiratesIsland(NKestrand::CLuaState* state);
