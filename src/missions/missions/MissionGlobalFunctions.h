#pragma once
// The Global_ functions with which a running mission controls itself: further missions,
// game-time, play-time and countdown timers, the world's event filters, script exceptions and
// pop-up questions.

#include <cstdint>

#include "kestrand/LuaState.h"

// Global_CreateMission (script, town) → mission handle (0x5FFFF when OnInit refuses).
int LUAGlobal_CreateMission(NKestrand::CLuaState* state);
// Global_CreateTimer (world time) → event handle; the time must lie after now.
int LUAGlobal_CreateTimer(NKestrand::CLuaState* state);
// Global_DeleteTimer (event handle): the caller's own game-time timer or any play-time timer.
int LUAGlobal_DeleteTimer(NKestrand::CLuaState* state);
// Global_CreateRTTimer (delay in seconds of play time, check interval in ticks) → event handle.
int LUAGlobal_CreateRTTimer(NKestrand::CLuaState* state);
// Global_CreateCountdown (id, delay in seconds of play time).
int LUAGlobal_CreateCountdown(NKestrand::CLuaState* state);
// Global_InstallEventFilter (mask) / Global_UnInstallEventFilter (mask) on the world's source.
int LUAGlobal_InstallEventFilter(NKestrand::CLuaState* state);
int LUAGlobal_UnInstallEventFilter(NKestrand::CLuaState* state);
// Global_ThrowException (text): always a script error.
int LUAGlobal_ThrowException(NKestrand::CLuaState* state);
// Global_CreatePopup () and Global_CreateGoodsPopup (goods, amounts): a mission question.
int LUAGlobal_CreatePopup(NKestrand::CLuaState* state);
int LUAGlobal_CreateGoodsPopup(NKestrand::CLuaState* state);

// The question types of the mission questions.
inline constexpr int32_t kQuestionMissionPopup = 21;
inline constexpr int32_t kQuestionMissionGoodsPopup = 23;
