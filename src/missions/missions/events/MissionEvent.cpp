/*
 * Runs a mission event against the called mission's script. CallHandler finds the handler, pushes
 * the instance table and the event's arguments, calls it and hands the results to ReadResults.
 * FormatList and FormatKey turn script keys into text through that same mission.
 */
#include "missions/events/MissionEvent.h"

#include "kestrand/LuaCast.h"
#include "missions/Mission.h"
#include "missions/ScriptEnvironment.h"

using NKestrand::CLuaState;

bool CMissionEvent::CallHandler(const char* name, EMissing missing, int results) {
  CMission* mission = CMission::CalledMission();
  // With no mission on the call stack nothing is called and false is returned, whatever `missing`
  // says.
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
    // kNoEffect gives true and kCallFails gives false; the pushed value is left for the stack
    // guard to remove.
    if (!env.IsFunction(-1)) return missing == EMissing::kNoEffect;
  }
  mission->GetInstanceTable();
  const int arguments = PushArguments(env);
  // The count is 1 + arguments because the instance table is the handler's first argument.
  env.Call(1 + arguments, results);
  // Example: with 3 results and a stack top of 10, first is 8, so the results sit at 8, 9 and 10.
  ReadResults(env, env.GetTop() - results + 1);
  return true;
}

std::u16string CMissionEvent::FormatKey(const char* key) {
  std::u16string text;
  if (CMission* mission = CMission::CalledMission()) mission->FormatText(key, text);
  return text;
}

std::vector<std::u16string> CMissionEvent::FormatList(CLuaState& state, int list) {
  std::vector<std::u16string> texts;
  if (!state.IsTable(list)) return texts;
  // The index is made absolute because pushing the key would shift a negative index.
  list = state.AbsIndex(list);
  for (int32_t i = 1;; ++i) {
    NKestrand::CLuaStackTop top(state);
    state.PushNumber(i);
    state.GetTable(list);
    // Example: the list {"A", "B", 5, "C"} gives two texts; a hole or any value that is not a
    // string ends the list.
    if (state.Type(-1) != NKestrand::kLuaString) break;
    texts.push_back(FormatKey(state.ToString(-1)));
  }
  return texts;
}
