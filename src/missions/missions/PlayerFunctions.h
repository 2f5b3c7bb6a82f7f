#pragma once
// The Player_, Nation_ and Trader_ script functions: the human player's money, wealth, rank,
// reputation, letters of marque, flags, annexation counters, name, convoys, offices, licences,
// buildings and trade counters; the four colonial nations' strength, towns and luxury
// shortage; any trader's convoys.

#include "kestrand/LuaState.h"

int LUAPlayer_AlterGold(NKestrand::CLuaState* state);
// () → the money on the player's account; a script error without a player.
int LUAPlayer_GetGold(NKestrand::CLuaState* state);
int LUAPlayer_GetWealth(NKestrand::CLuaState* state);
// Recomputes the wealth (a rank rise runs OnPlayerLevelUp inside the call) and refreshes the
// current sample of the player's statistics.
int LUAPlayer_UpdateWealth(NKestrand::CLuaState* state);
int LUAPlayer_GetRank(NKestrand::CLuaState* state);
// (rank) → the highest wealth set to the rank's threshold; a rank above 16 changes nothing.
int LUAPlayer_SetRank(NKestrand::CLuaState* state);
int LUAPlayer_GetReputation(NKestrand::CLuaState* state);
int LUAPlayer_GetRepLevel(NKestrand::CLuaState* state);
// (nation, delta) → delta taken as a signed byte, the result kept within 0 and 100.
int LUAPlayer_AlterReputation(NKestrand::CLuaState* state);
int LUAPlayer_HasLoM(NKestrand::CLuaState* state);
int LUAPlayer_SetLoM(NKestrand::CLuaState* state);
int LUAPlayer_SetFlag(NKestrand::CLuaState* state);
int LUAPlayer_ClearFlag(NKestrand::CLuaState* state);
// (nation, target) → whether the first scheduled annexation timer is that one.
int LUAPlayer_HasAnnexMission(NKestrand::CLuaState* state);
int LUAPlayer_SetAnnexCounter(NKestrand::CLuaState* state);
int LUAPlayer_GetName(NKestrand::CLuaState* state);
// () → the wife's character while it exists, else -1.
int LUAPlayer_GetWife(NKestrand::CLuaState* state);
int LUAPlayer_GetConvoyList(NKestrand::CLuaState* state);
int LUAPlayer_GetOffice(NKestrand::CLuaState* state);
int LUAPlayer_HasLicence(NKestrand::CLuaState* state);
int LUAPlayer_SetLicence(NKestrand::CLuaState* state);
int LUAPlayer_GetNumBuildings(NKestrand::CLuaState* state);
// (town) → float: the trade counter as a percentage of its limit.
int LUAPlayer_GetTradeCounter(NKestrand::CLuaState* state);
// (town, percent) → the counter set to that share of its limit (percent a float).
int LUAPlayer_SetTradeCounter(NKestrand::CLuaState* state);

int LUANation_GetStrength(NKestrand::CLuaState* state);
int LUANation_GetNumTowns(NKestrand::CLuaState* state);
int LUANation_SetLuxuryShortage(NKestrand::CLuaState* state);

int LUATrader_GetConvoyList(NKestrand::CLuaState* state);
