/*
 * These are the Global_ script functions a running mission calls. Each reads its arguments from
 * the top of the Lua stack, with the last argument at -1, and finds the calling mission through
 * the global arguments where it needs one. The work then goes to the game-time event system, the
 * real-time queue, the world's event source, the question store or the mission handler. Bad input
 * is raised with the state's Error as a script error, so it unwinds into the mission call that ran
 * the script.
 */
#include "missions/MissionGlobalFunctions.h"

#include <memory>
#include <string>

#include "Base/Refusals.h"
#include "Simulation/Events/EventMission.h"
#include "Simulation/Events/EventRTTimer.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/RTEventSystem.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/LuaCast.h"
#include "kestrand/Logging.h"
#include "missions/GlobalArguments.h"
#include "missions/Mission.h"
#include "missions/MissionCountdown.h"
#include "missions/MissionCreateInfo.h"
#include "missions/MissionHandler.h"
#include "missions/MissionKeys.h"
#include "missions/MissionPopups.h"

using NKestrand::CLuaState;
using NKestrand::lua_cast;

namespace {
// The mission whose handler is running, as NGlobalArgs gives it for this state.
CMission& Caller(CLuaState& state) { return NGlobalArgs::CallingMission(state); }
using NGlobalArgs::PushHandle;

// Without a question store the question is dropped; the owner travels as the mission handle's raw
// value.
void AskQuestion(int32_t type, CMissionHandle mission, uint32_t first, uint32_t second) {
  if (IWorldQuestions* questions = GetWorldServices().questions)
    questions->AddQuestion(type, mission.GetValue(), first, second);
}

// Up to three numbers of the table at keys 1 to 3, read without a check: the first value that
// is no number ends the reading.
int ReadThree(CLuaState& state, int table, int32_t out[3]) {
  // A non-table gives a count of zero and leaves out untouched, so the caller's defaults stay.
  if (!state.IsTable(table)) return 0;
  // Made absolute because the pushes below would shift a relative position.
  table = state.AbsIndex(table);
  int count = 0;
  for (; count < 3; ++count) {
    // The stack top is restored at the end of each round, on the break as well.
    NKestrand::CLuaStackTop top(state);
    state.PushNumber(count + 1);
    state.GetTable(table);
    // Integers and floats both count; with {5, "x", 7} only 5 is read and the count is 1.
    if (state.Type(-1) != NKestrand::kLuaNumber && state.Type(-1) != NKestrand::kLuaFloat) break;
    out[count] = state.ToNumber(-1);
  }
  return count;
}
// True only when SCRIPT_TABLE is a table holding a table under the name; the stack top is restored
// on return.
bool IsLoadedScript(CLuaState& state, const std::string& name) {
  NKestrand::CLuaStackTop top(state);
  state.GetGlobal(NMissionKeys::kScriptTable);
  if (!state.IsTable(-1)) return false;
  state.PushString(name);
  state.GetTable(-2);
  return state.IsTable(-1);
}
}  // namespace

int LUAGlobal_CreateMission(CLuaState* L) {
  CLuaState& state = *L;
  // The script name is at -2 and the town at -1; the town number goes through Assign, so a value
  // of another kind leaves the unset town handle.
  const std::string script = lua_cast<const char*>(state, -2);
  CStadtHandle town;
  town.Assign(static_cast<uint32_t>(state.ToNumber(-1)));
  // A script that is not loaded could only fail in its OnInit: it makes no mission at all.
  if (!IsLoadedScript(state, script)) {
    NKestrand::Log().Printf(1, "LUAGlobal_CreateMission - no script '%s'\n", script.c_str());
    // One refusal object serves every call; each refusal notes the script name.
    static CRefusal s_Refusal("ScriptFunctions", "Global_CreateMission got no loaded script");
    s_Refusal.Note([&] { return std::string(script); });
    // The script receives the invalid mission handle.
    return PushHandle(state, CMissionHandle().GetValue());
  }
  // The player is the trader of a mission that a script creates.
  const CMissionCreateInfo info(town, GetPlayerHandle(), script);
  // The new mission's OnInit or OnCreate may fail: it is reported and removed, and the caller
  // goes on as after a refusal.
  CMissionHandle created;
  // On failure, created keeps its default, the invalid handle, and that is what the script
  // receives.
  CMission::RunReported("mission '" + script + "'", [&] { created = GetMissionHandler()->CreateMission(info); });
  return PushHandle(state, created.GetValue());
}

int LUAGlobal_CreateTimer(CLuaState* L) {
  CLuaState& state = *L;
  CMission& mission = Caller(state);
  const uint32_t time = lua_cast<unsigned int>(state, -1);
  // A time at or before the current game time is a script error: with game time 1000, 1000 fails
  // and 1001 passes.
  if (GetWelt().GetGameTime() >= time) state.Error("LUAGlobal_CreateTimer - Invalid timer value!");
  return PushHandle(state, CEventMission::Create(mission.GetHandle(), mission.GetScriptName(), time).GetValue());
}

int LUAGlobal_DeleteTimer(CLuaState* L) {
  CLuaState& state = *L;
  const CMissionHandle caller = Caller(state).GetHandle();
  CEventHandle handle;
  // The script passes the handle as a signed number; its bits go into Assign unchanged.
  handle.Assign(static_cast<uint32_t>(lua_cast<int>(state, -1)));
  CEventSystem& events = GetEventSystem();
  CEventBase* event = events.GetElement(handle);
  bool allowed = false;
  // A game-time mission timer may be deleted only by its own mission, while a play-time timer may
  // be deleted by any mission. Any other event, and a handle that resolves to nothing, is a script
  // error.
  if (event && event->GetType() == CEventMission::kClass)
    allowed = static_cast<CEventMission*>(event)->GetMission() == caller;
  else if (event && event->GetType() == CEventRTTimer::kClass)
    allowed = true;
  if (!allowed) state.Error("LUAGlobal_DeleteEvent - Error executing function!");
  // The removed event is owned here and freed when the function returns.
  std::unique_ptr<CEventBase> removed(events.RemoveElement(handle));
  return 0;
}

int LUAGlobal_CreateRTTimer(CLuaState* L) {
  CLuaState& state = *L;
  // The delay is at -2 and the interval at -1; the due time is play time plus delay, so 3600
  // seconds played and a delay of 60 give 3660.
  const uint32_t interval = lua_cast<unsigned int>(state, -1);
  const uint32_t delay = lua_cast<unsigned int>(state, -2);
  CMission& mission = Caller(state);
  const uint32_t due = GetSynchronisation().GetPlayTimeSeconds() + delay;
  return PushHandle(state,
                    CEventRTTimer::Create(mission.GetHandle(), mission.GetScriptName(), due, interval).GetValue());
}

int LUAGlobal_CreateCountdown(CLuaState* L) {
  CLuaState& state = *L;
  // The id is at -2 and the delay at -1. The countdown keeps only the mission's handle, so a
  // mission that ends before the delay passes gets no call.
  const int32_t delay = lua_cast<int>(state, -1);
  const int32_t id = lua_cast<int>(state, -2);
  const CMissionHandle mission = Caller(state).GetHandle();
  GetRTEventSystem().Add(new CMissionCountdown(mission.GetValue(), id), delay);
  return 0;
}

int LUAGlobal_InstallEventFilter(CLuaState* L) {
  CLuaState& state = *L;
  const CMissionHandle mission = Caller(state).GetHandle();
  // The mask goes on as the unsigned bits of the script's number, and the filter is kept for the
  // calling mission.
  GetWelt().GetEventSource().InstallEventFilter(static_cast<uint32_t>(lua_cast<int>(state, -1)), mission);
  return 0;
}

int LUAGlobal_UnInstallEventFilter(CLuaState* L) {
  CLuaState& state = *L;
  const CMissionHandle mission = Caller(state).GetHandle();
  GetWelt().GetEventSource().UnInstallEventFilter(static_cast<uint32_t>(lua_cast<int>(state, -1)), mission);
  return 0;
}

int LUAGlobal_ThrowException(CLuaState* L) {
  CLuaState& state = *L;
  // A missing or non-string argument still raises, with a fixed text in place of the user's.
  const char* text = state.Type(-1) == NKestrand::kLuaString ? state.ToString(-1) : "<missing user string>";
  state.Error(std::string("LUA Script Exception - ") + text);
}

int LUAGlobal_CreatePopup(CLuaState* L) {
  // A plain popup carries no numbers; the mission's own handlers give its texts and take the
  // answer.
  AskQuestion(kQuestionMissionPopup, Caller(*L).GetHandle(), 0, 0);
  return 0;
}

int LUAGlobal_CreateGoodsPopup(CLuaState* L) {
  CLuaState& state = *L;
  const CMissionHandle mission = Caller(state).GetHandle();
  // Defaults for the slots the tables do not fill: no good (-1) and an amount of 0.
  int32_t goods[3] = {-1, -1, -1};
  int32_t amounts[3] = {0, 0, 0};
  // The goods table is the second-last argument and the amounts table the last.
  ReadThree(state, state.GetTop() - 1, goods);
  ReadThree(state, state.GetTop(), amounts);
  // EncodePopupGoods packs the three goods and three amounts into the question's two numbers.
  const auto [first, second] = EncodePopupGoods(goods, amounts);
  AskQuestion(kQuestionMissionGoodsPopup, mission, static_cast<uint32_t>(first), static_cast<uint32_t>(second));
  return 0;
}
