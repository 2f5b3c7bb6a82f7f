/*
 * Builds the Missions script environment and supplies its two error handlers.
 * RegisterScriptEnvironment swaps in a fresh globals table and then fills it in a fixed order: the
 * libraries, the GLOBALS table, the available vocabulary rows, the constants, the nil-operation
 * tag methods and _ERRORMESSAGE. LuaErrorMessage turns a script error into a CException that
 * carries a readable report. LuaTmNilOp turns arithmetic or comparison on nil into a script error.
 */
#include "missions/ScriptEnvironment.h"

#include <string>

#include "kestrand/Exception.h"
#include "kestrand/LuaCast.h"
#include "kestrand/ScriptManager.h"
#include "missions/Mission.h"
#include "missions/MissionKeys.h"
#include "missions/ScriptVocabulary.h"

using NKestrand::CLuaState;

namespace {
const char* const kDashes32 = "--------------------------------\n";
// A runaway recursion has hundreds of thousands of levels: the report shows the outermost
// and the innermost ones.
constexpr int kReportOuterLevels = 10;
constexpr int kReportInnerLevels = 40;

void AppendLevel(std::string& report, const NKestrand::SLuaDebug& level) {
  report += "Called from (" + level.what + ") function ";
  report += level.name.empty() ? "'?^" : " '" + level.name + "'";
  report += " in " + level.shortSource + " defined in line ";
  report += level.lineDefined > 0 ? std::to_string(level.lineDefined) : "???";
  report += "\n";
}
}  // namespace

CLuaState& GetMissionsEnv() { return NKestrand::ScriptManager().OpenEnvironment(kMissionsEnvironment, kMissionsStackSize); }

void RegisterScriptEnvironment() {
  CLuaState& env = GetMissionsEnv();
  NKestrand::CLuaStackTop top(env);
  // The new table replaces the old globals before anything is installed, so names from an earlier
  // build do not survive and the libraries land in the new table.
  env.NewTable();
  env.SetGlobals();
  NKestrand::ScriptManager().InstallLibraries(env);
  env.NewTable();
  env.SetGlobal(NMissionKeys::kGlobals);
  // A row is skipped when it has no function or when its availability check fails at the moment of
  // this call.
  for (const SScriptRow& row : ScriptVocabulary())
    if (row.function && (!row.available || row.available())) env.RegisterScriptFunction(row.name, row.function);
  for (const SScriptConstant& constant : ScriptConstants()) {
    env.PushNumber(constant.value);
    env.SetGlobal(constant.name);
  }
  // Pushing a nil is how the nil type's tag is obtained; the pop puts the stack back as it was.
  env.PushNil();
  const int nilTag = env.Tag(-1);
  env.Pop(1);
  // Each handler is pushed with its event name, which LuaTmNilOp reads from the top of the stack
  // to name the failed operation.
  for (const char* event : {"add", "sub", "mul", "div", "lt"}) {
    env.PushFunction(LuaTmNilOp, event);
    env.SetTagMethod(nilTag, event);
  }
  env.PushFunction(LuaErrorMessage);
  env.SetGlobal(NMissionKeys::kErrorMessage);
}

int LuaErrorMessage(CLuaState* state) {
  std::string report = std::string("Error\n") + kDashes32;
  if (state->IsString(-1)) report += state->ToString(-1);
  if (CMission::GetCallStackSize() > 0) {
    std::string script;
    if (CMission* mission = CMission::CalledMission(); mission && mission->TryGetScriptName(script))
      report += "\nExecuted script: '" + script + "'\n";
  }
  const int levels = state->CountStackLevels();
  report += std::string("\nLUA callstack\n") + kDashes32;
  int nearestLua = -1;
  NKestrand::SLuaDebug info;
  // The walk runs from the outermost level down to 1. With 100000 levels, levels 99999 to 99990
  // are written, then level 99989 writes "... 99949 more levels ..." and jumps to 40, so levels 40
  // to 1 follow.
  for (int level = levels - 1; level >= 1; --level) {
    if (level == levels - 1 - kReportOuterLevels && level > kReportInnerLevels) {
      report += "... " + std::to_string(level - kReportInnerLevels) + " more levels ...\n";
      level = kReportInnerLevels + 1;
      continue;
    }
    if (!state->GetInfo(level, info)) continue;
    AppendLevel(report, info);
    // Because the walk descends, the last match is the innermost written Lua level. Its current
    // line fills the Source section.
    if (info.what == "Lua") nearestLua = level;
  }
  report += std::string("\nSource\n") + kDashes32;
  if (nearestLua >= 0 && state->GetInfo(nearestLua, info))
    report += info.shortSource + " in line " + std::to_string(info.currentLine);
  // The report leaves as a C++ exception, so this handler never returns to the script engine.
  throw CException(0, report);
}

int LuaTmNilOp(CLuaState* state) {
  if (!state->IsString(-1)) throw NKestrand::bad_lua_cast(-1);
  state->Error(std::string("LuaTmNilOp - Attempted operation ") + state->ToString(-1) +
               " on a nil value. Check spelling of user defined variables\n\n" + "LUA call stack\n" +
               std::string(37, '-') + "\n");
}
