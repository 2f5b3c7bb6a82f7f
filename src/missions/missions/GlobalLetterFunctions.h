#pragma once
// The Global_ functions with which a mission tells the player about itself: logbook entries
// and letters that it writes and rewrites, gold amounts added to them, treasure maps and
// position letters, and the removal of chronicle entries it no longer wants shown.

#include "kestrand/LuaState.h"

int LUAGlobal_CreateLog(NKestrand::CLuaState* state);
int LUAGlobal_CreateHiddenLog(NKestrand::CLuaState* state);
int LUAGlobal_CreateLetter(NKestrand::CLuaState* state);
int LUAGlobal_AddLogText(NKestrand::CLuaState* state);
int LUAGlobal_AddLogGold(NKestrand::CLuaState* state);
int LUAGlobal_ChangeLog(NKestrand::CLuaState* state);
int LUAGlobal_DeleteLog(NKestrand::CLuaState* state);
int LUAGlobal_ClearChronicles(NKestrand::CLuaState* state);
int LUAGlobal_CreateMapLetter(NKestrand::CLuaState* state);
int LUAGlobal_CreatePosMapLetter(NKestrand::CLuaState* state);
int LUAGlobal_DeleteMapLetter(NKestrand::CLuaState* state);
int LUAGlobal_FindTreasure(NKestrand::CLuaState* state);
