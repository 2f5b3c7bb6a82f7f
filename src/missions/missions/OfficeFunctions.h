#pragma once
// The Office_ and House_ script functions: a trading office's owner, goods, businesses,
// houses, warehouses and workers and the chain of offices in its town; the building type and
// owner of one house of a town. An office argument is reached with strict access.

#include "kestrand/LuaState.h"

int LUAOffice_GetOwner(NKestrand::CLuaState* state);
// (office) → the next office of its town's chain, -1 at the end or when that one is gone.
int LUAOffice_GetNextTownOffice(NKestrand::CLuaState* state);
// (office, goods) → whole barrels; goods above 19 is an error, a negative one reads its low byte.
int LUAOffice_GetGoodsAmount(NKestrand::CLuaState* state);
int LUAOffice_GetGoodsAmountKg(NKestrand::CLuaState* state);
int LUAOffice_GetDailyProduction(NKestrand::CLuaState* state);
int LUAOffice_GetDailyRawMaterials(NKestrand::CLuaState* state);
// (office, goods, amount) → barrels added without a price, or removed (the sign is that of the
// low 16 bits).
int LUAOffice_AlterGoodsAmount(NKestrand::CLuaState* state);
// (office, goods, amount) → internal units (16 bits) added at the price 0, or removed.
int LUAOffice_AlterGoodsAmountKg(NKestrand::CLuaState* state);
// (office, type or -1, only existing) → businesses of the first matching entry, plus its houses
// under construction of that type when only existing is 0.
int LUAOffice_GetNumFactories(NKestrand::CLuaState* state);
int LUAOffice_GetNumWorkers(NKestrand::CLuaState* state);
int LUAOffice_GetNumHouses(NKestrand::CLuaState* state);
int LUAOffice_GetNumWarehouses(NKestrand::CLuaState* state);

// (house, town) → the house's building type; a house not in the town's table fails.
int LUAHouse_GetType(NKestrand::CLuaState* state);
// (house, town) → the owner of the office that owns the house.
int LUAHouse_GetOwner(NKestrand::CLuaState* state);
