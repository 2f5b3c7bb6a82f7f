#pragma once
// The script environment "Missions": where it comes from, how its globals are built, and the
// two handlers every script error and every arithmetic on nil end in.

#include "kestrand/LuaState.h"

inline constexpr const char* kMissionsEnvironment = "Missions";
inline constexpr int kMissionsStackSize = 2048;

// The environment, made with its stack size on first use.
NKestrand::CLuaState& GetMissionsEnv();

// Rebuilds the environment's globals from nothing: a fresh globals table with the installed
// libraries, GLOBALS, the script functions whose family is there, the constants, the
// nil-operation handler and _ERRORMESSAGE.
void RegisterScriptEnvironment();

// The error report (installed as _ERRORMESSAGE): the message, the mission being called, the
// script call stack and the source line, thrown as a CException.
int LuaErrorMessage(NKestrand::CLuaState* state);
// Arithmetic or order with a nil operand: a script error naming the operation.
int LuaTmNilOp(NKestrand::CLuaState* state);
