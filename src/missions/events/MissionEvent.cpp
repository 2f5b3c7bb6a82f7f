/*
 * Implements the handler call shared by all mission events, made against the mission on top of the
 * call stack.
 */
#include "missions/events/MissionEvent.h"

#include "kestrand/LuaCast.h"
#include "missions/Mission.h"
#include "missions/ScriptEnvironment.h"

using NKestrand::CLuaState;

bool CMissionEvent::CallHandler(const char* name, EMissing missing, int results) {
  CMission* mission = CMission::CalledMission();
  if (!mission) return false;
  CLuaState& env = GetMissionsEnv();
  NKestrand::CLuaStackTop top(env);
  const int script = mission->GetScriptTable();
  if (missing == EMissing::kScriptError) {
    NKestrand::GetTableVar(env, script, name, NKestrand::kLuaFunction);
  } else {
    env.PushString(name);
    if (env.IsTable(script))
      env.GetTable(script);
    else
      env.PushNil();
    // With no handler function, the result is true for kNoEffect and false for kCallFails.
    if (!env.IsFunction(-1)) return missing == EMissing::kNoEffect;
  }
  mission->GetInstanceTable();
  const int arguments = PushArguments(env);
  env.Call(1 + arguments, results);
  // The results lie at the top of the stack: with top 10 and 3 results, the first is at 8.
  ReadResults(env, env.GetTop() - results + 1);
  return true;
}
