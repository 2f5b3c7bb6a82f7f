#pragma once
// The NPC_ functions of the characters' names, town, nation, flags and portrait. NPC_GetName,
// NPC_GetTown and NPC_SetTown look the character up through the world's NPC services;
// NPC_GetNation, NPC_SetName and NPC_SetNation look it up in the NPC handler. A missing
// character is the function's own bad-handle error with the value's slot and serial.
// NPC_SetFlag, NPC_ClearFlag and NPC_SetPortrait use strict access (the handle's own text).

#include "kestrand/LuaState.h"

// (npc) → the name table {FN, LN} of the character's name indexes (255 for none).
int LUANPC_GetName(NKestrand::CLuaState* state);
// (npc) → the character's town.
int LUANPC_GetTown(NKestrand::CLuaState* state);
// (npc, town) → the character moves to the town (a value of another kind is the unset town);
// the town is read before a missing character fails.
int LUANPC_SetTown(NKestrand::CLuaState* state);
// Registered, reads nothing and does nothing.
int LUANPC_SetGoldStep(NKestrand::CLuaState* state);
// (npc) → the character's nation byte.
int LUANPC_GetNation(NKestrand::CLuaState* state);
// (npc, {FN, LN}) → both name indexes, the low 8 bits of each; the table is read after the
// character was found.
int LUANPC_SetName(NKestrand::CLuaState* state);
// (npc, nation) → the nation when it is 0 to 3 (any other value, also one whose low byte is,
// changes nothing); the character is found before the nation is read.
int LUANPC_SetNation(NKestrand::CLuaState* state);
// (npc, bits) → the bits set in, or cleared from, the character's flags.
int LUANPC_SetFlag(NKestrand::CLuaState* state);
int LUANPC_ClearFlag(NKestrand::CLuaState* state);
// (npc, portrait) → the portrait index (low 8 bits), both read unsigned.
int LUANPC_SetPortrait(NKestrand::CLuaState* state);

// The mission figures and captains the scripts make and steer.
// (town, end time) → a market (or tavern) figure of the calling mission; an end time not after
// now is "...invalid timer value!", a value that names no town "...Bad town handle".
int LUAGlobal_CreateMarketNPC(NKestrand::CLuaState* state);
int LUAGlobal_CreateTavernNPC(NKestrand::CLuaState* state);
// (town, names or anything else, nation, skill points) → the character of a new tavern captain.
int LUAGlobal_CreateCaptainNPC(NKestrand::CLuaState* state);
// (npc) → a market or tavern figure leaves; any other character is a bad handle.
int LUANPC_ForceToLeave(NKestrand::CLuaState* state);
// (npc, goods, amount), (npc, direction), (npc, goods, parameter): a market figure's request;
// another kind fails before the further arguments are read.
int LUANPC_AddGoods(NKestrand::CLuaState* state);
int LUANPC_SetTransferDir(NKestrand::CLuaState* state);
int LUANPC_SetUnlimitedTransfer(NKestrand::CLuaState* state);
// (npc, time) → a tavern figure's deadline moves to the time or later; the time is checked
// first, other kinds ignore the call.
int LUANPC_SetTimer(NKestrand::CLuaState* state);
