#pragma once
// The NPC_ functions that the characters' services answer now (their name and town, and the
// gold step that does nothing). A character is looked up by its handle through the world's NPC
// services; a missing one, and every one while no characters exist, is the function's own
// bad-handle error with the value's slot and serial.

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
