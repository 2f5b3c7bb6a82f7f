#pragma once
// The Global_ functions that steer the running game around the world simulation: saving the
// game and small data files, ending the game, recording a finished scenario, the game speed,
// what the interface shows, sounds and spoken lines, messages and the world-wide game switches.

#include <cstdint>
#include <string>

#include "kestrand/LuaState.h"

int LUAGlobal_SaveGame(NKestrand::CLuaState* state);
int LUAGlobal_SaveData(NKestrand::CLuaState* state);
int LUAGlobal_EndGame(NKestrand::CLuaState* state);
int LUAGlobal_FinishScenario(NKestrand::CLuaState* state);
int LUAGlobal_SetGameSpeed(NKestrand::CLuaState* state);
int LUAGlobal_GetGameSpeed(NKestrand::CLuaState* state);
int LUAGlobal_GetView(NKestrand::CLuaState* state);
// The town of the town view while it is shown, -1 otherwise.
int LUAGlobal_GetViewTown(NKestrand::CLuaState* state);
int LUAGlobal_IsMenuOpen(NKestrand::CLuaState* state);
int LUAGlobal_GetSelectedConvoy(NKestrand::CLuaState* state);
int LUAGlobal_GetSelectedShip(NKestrand::CLuaState* state);
int LUAGlobal_ClearConvoyShipSelection(NKestrand::CLuaState* state);
int LUAGlobal_PlaySample(NKestrand::CLuaState* state);
int LUAGlobal_StopSamples(NKestrand::CLuaState* state);
int LUAGlobal_PlayVoice(NKestrand::CLuaState* state);
int LUAGlobal_AddMessage(NKestrand::CLuaState* state);
int LUAGlobal_AddSpecialMessage(NKestrand::CLuaState* state);
int LUAGlobal_ClearMessageSystem(NKestrand::CLuaState* state);
int LUAGlobal_LockMessageSystem(NKestrand::CLuaState* state);
int LUAGlobal_EnablePirates(NKestrand::CLuaState* state);
int LUAGlobal_EnablePiratesCreation(NKestrand::CLuaState* state);
int LUAGlobal_EnablePlagues(NKestrand::CLuaState* state);
int LUAGlobal_EnableLevelUpMessage(NKestrand::CLuaState* state);

// The key of the scrambled script data files: each value, its bytes reversed, less `subtract`,
// XORed with `mask`. Read from "Data/ScriptData.ini" [Scramble] Subtract and Xor.
struct SScriptDataKey {
  uint32_t subtract;
  uint32_t mask;
};
SScriptDataKey GetScriptDataKey();
uint32_t ScrambleScriptValue(uint32_t value, const SScriptDataKey& key);
// Whether a script may write a data file of that name: a plain save name that is no file of
// the game itself (a save game, the options).
bool IsScriptDataName(const std::string& name);
