#pragma once
// The Town_ script functions: a town's nation, people, position, goods, prices, production,
// conditions (plague, strike, luxury shortage, stay-away), buildings and harbour, and the
// calling mission's event filter on the town. A town argument is reached with strict access.

#include "kestrand/LuaState.h"

// (town) → its nation 0-3, or the colonial nation it last belonged to.
int LUATown_GetNation(NKestrand::CLuaState* state);
int LUATown_GetPopulation(NKestrand::CLuaState* state);
int LUATown_InstallEventFilter(NKestrand::CLuaState* state);
int LUATown_UnInstallEventFilter(NKestrand::CLuaState* state);
// (town, goods) → whole barrels of the goods (goods taken as a byte, 20 and above refused).
int LUATown_GetGoodsAmount(NKestrand::CLuaState* state);
int LUATown_GetGoodsAmountKg(NKestrand::CLuaState* state);
int LUATown_GetXAmount(NKestrand::CLuaState* state);
int LUATown_SetLuxuryShortage(NKestrand::CLuaState* state);
int LUATown_EndLuxuryShortage(NKestrand::CLuaState* state);
// (town) → the first trading office of the town's chain, -1 when it has none.
int LUATown_GetFirstOffice(NKestrand::CLuaState* state);
int LUATown_IsGovernorTown(NKestrand::CLuaState* state);
// (town, mode) → businesses per goods 0-15 of the computer traders (1), the player (2) or all.
int LUATown_GetProductionCount(NKestrand::CLuaState* state);
int LUATown_AlterGoodsAmount(NKestrand::CLuaState* state);
// (town, goods, amount) → amount taken as a signed 16-bit number of internal units.
int LUATown_AlterGoodsAmountKg(NKestrand::CLuaState* state);
int LUATown_GetHarbourShips(NKestrand::CLuaState* state);
// (town) → completed cannon towers, counted up to 10.
int LUATown_GetHarbourCannons(NKestrand::CLuaState* state);
int LUATown_GetALQ(NKestrand::CLuaState* state);
// (town) → inhabitants less soldiers, as an unsigned 16-bit number.
int LUATown_GetWorkers(NKestrand::CLuaState* state);
int LUATown_IsPlayerTown(NKestrand::CLuaState* state);
int LUATown_HasBuilding(NKestrand::CLuaState* state);
// (town) → float: the quality of life the town is heading for.
int LUATown_GetELQ(NKestrand::CLuaState* state);
int LUATown_IsPlague(NKestrand::CLuaState* state);
int LUATown_GetSettlersNeeded(NKestrand::CLuaState* state);
int LUATown_GetPos(NKestrand::CLuaState* state);
int LUATown_GetShipList(NKestrand::CLuaState* state);
int LUATown_GetPosIdx(NKestrand::CLuaState* state);
int LUATown_SetStayAway(NKestrand::CLuaState* state);
int LUATown_AlterALQ(NKestrand::CLuaState* state);
// (town, nation) → the town moves to the nation; a governor's seat or a town founded during
// play is refused before the nation is read.
int LUATown_SetNation(NKestrand::CLuaState* state);
int LUATown_GetWealth(NKestrand::CLuaState* state);
int LUATown_CanProduce(NKestrand::CLuaState* state);
int LUATown_IsPlagueRecovery(NKestrand::CLuaState* state);
int LUATown_IsRecovery(NKestrand::CLuaState* state);
int LUATown_SetPlagueProtection(NKestrand::CLuaState* state);
int LUATown_SetPlague(NKestrand::CLuaState* state);
int LUATown_GetAIEfficiency(NKestrand::CLuaState* state);
int LUATown_GetWorkersNeeded(NKestrand::CLuaState* state);
int LUATown_IsKown(NKestrand::CLuaState* state);
int LUATown_GetMiniRegion(NKestrand::CLuaState* state);
int LUATown_GetLocalTrader(NKestrand::CLuaState* state);
// (town) → the governor's character, -1 when the town is no governor's seat or has none.
int LUATown_GetGovernor(NKestrand::CLuaState* state);
// (town) → whether the town's tavern has a free place.
int LUATown_IsTavernFree(NKestrand::CLuaState* state);
// (town) → every captain for hire of the town is destroyed.
int LUATown_DeleteTavernCaptains(NKestrand::CLuaState* state);
// (town, goods) → float: the unit price of buying at the current stock, without a trader's
// surcharge; goods is read first, and a town value of another kind fails the checked
// assignment.
int LUATown_GetGoodsPrice(NKestrand::CLuaState* state);
// (town, percent) → that share of the inhabitants leave (percent unsigned, at most 100).
int LUATown_RemoveCitizens(NKestrand::CLuaState* state);
int LUATown_DestroyStock(NKestrand::CLuaState* state);
int LUATown_FoodPoisoning(NKestrand::CLuaState* state);
int LUATown_IsStarvation(NKestrand::CLuaState* state);
int LUATown_SetStrike(NKestrand::CLuaState* state);
int LUATown_EndStrike(NKestrand::CLuaState* state);
int LUATown_IsStrike(NKestrand::CLuaState* state);
// (town, delta) → the town's sailors and the player's count for the town (a delta of 0 is the
// town's daily drift and leaves the player's count); towns from 64 on keep no player count.
int LUATown_AlterSailors(NKestrand::CLuaState* state);
int LUATown_GetSailors(NKestrand::CLuaState* state);
int LUATown_AlterWeapAmmoAmount(NKestrand::CLuaState* state);
