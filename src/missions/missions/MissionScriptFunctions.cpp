#include "missions/MissionScriptFunctions.h"

#include <cmath>
#include <string>

#include "Simulation/MissionSeams.h"
#include "Simulation/Welt.h"
#include "kestrand/Exception.h"
#include "kestrand/LuaCast.h"
#include "missions/Mission.h"
#include "missions/MissionKeys.h"
#include "plexa/StringManager.h"

using NKestrand::CLuaStackTop;
using NKestrand::CLuaState;
using NKestrand::GetTableVar;
using NKestrand::kLuaNumber;
using NKestrand::lua_cast;
namespace Keys = NMissionKeys;

namespace {
// Message kinds of a mission's end.
constexpr int32_t kMessageAchieved = 2;
constexpr int32_t kMessageFailed = 3;

// Pushes the calling mission's instance or script table (nil when the mission is gone).
int PushCallerTable(CLuaState& state, CMission* mission, bool instance) {
  if (!mission) {
    state.PushNil();
    return state.GetTop();
  }
  return instance ? mission->GetInstanceTable() : mission->GetScriptTable();
}

// What strict access to the player's trader meets when there is no player.
[[noreturn]] void PlayerMissing() {
  const CHaendlerHandle none;
  throw CException(0, NKestrand::FormatString("%s::operator->() - object pointer is 0 at (%u || %u)",
                                              CHaendlerHandle::kClassName, unsigned{none.GetIndex()},
                                              unsigned{none.GetSerial()}));
}

int32_t WrappingAdd(int32_t value, int32_t delta) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta));
}
}  // namespace

int LUAScript_Register(CLuaState* L) {
  CLuaState& state = *L;
  // The last three values of the call, stored as they are; missing ones are nil.
  const int top = state.GetTop();
  const auto pushArgument = [&](int k) {
    const int position = top - 3 + k;
    if (position >= 1)
      state.PushValue(position);
    else
      state.PushNil();
  };
  const int name = top - 2;
  if (name < 1 || state.IsNil(name) || (state.IsFloat(name) && std::isnan(state.ToFloat(name))))
    state.Error("Script_Register - a script needs a name");

  const int scripts = state.PushGlobalTable(Keys::kScriptTable);
  const int script = state.PushNewTable();
  state.PushString(Keys::kType);
  pushArgument(3);
  state.PushString(Keys::kTCount);
  state.PushNumber(0);
  state.PushString(Keys::kGroup);
  pushArgument(2);
  state.PushString(Keys::kMCount);
  state.PushNumber(1);
  state.PushString(Keys::kICount);
  state.PushNumber(0);
  state.SetFields(script);
  pushArgument(1);
  state.PushValue(script);
  state.SetTable(scripts);
  return 1;
}

int LUAScript_SetTimer(CLuaState* L) {
  CLuaState& state = *L;
  const int delay = lua_cast<int>(state, -1);
  // A timer not in the future would never run out: T_COUNT would keep the script from being
  // offered until the next load.
  if (delay <= 0) state.Error("LUAScript_SetTimer - Invalid timer value!");
  CMission* mission = CMission::CalledMission();
  IMissionScriptTimers* timers = GetMissionSeams().scriptTimers;
  if (!timers) state.Error("Script_SetTimer - script timers are not available");
  CLuaStackTop top(state);
  // Both fields are read before anything changes.
  const int script = PushCallerTable(state, mission, false);
  GetTableVar(state, script, Keys::kTCount, kLuaNumber);
  const int32_t count = lua_cast<int>(state, -1);
  GetTableVar(state, PushCallerTable(state, mission, true), Keys::kScript, NKestrand::kLuaString);
  const std::string name = lua_cast<const char*>(state, -1);
  state.PushNumber(WrappingAdd(count, 1));
  CMission::_SetTableVar(state, script, Keys::kTCount, kLuaNumber);
  timers->ScheduleScriptTimer(name, GetWelt().GetGameTime() + static_cast<uint32_t>(delay));
  return 0;
}

int LUAMission_Accept(CLuaState* L) {
  CLuaState& state = *L;
  CMission* mission = CMission::CalledMission();
  IMissionPlayer* player = GetMissionSeams().player;
  if (!player || !player->HasPlayer()) PlayerMissing();
  CLuaStackTop top(state);
  const int instance = PushCallerTable(state, mission, true);
  state.PushNumber(CMission::MSTATE_RUNNING);
  CMission::_SetTableVar(state, instance, Keys::kState, kLuaNumber);
  uint16_t accepted = 0, achieved = 0;
  if (player->GetMissionCounts(accepted, achieved)) player->SetMissionCounts(static_cast<uint16_t>(accepted + 1), achieved);
  return 0;
}

int LUAMission_Complete(CLuaState* L) {
  CLuaState& state = *L;
  CMission* mission = CMission::CalledMission();
  // Both arguments are checked before anything changes.
  const bool success = lua_cast<int>(state, -2) != 0;
  CLetterHandle log;
  log.Assign(static_cast<uint32_t>(lua_cast<int>(state, -1)));
  SMissionSeams& seams = GetMissionSeams();
  if (!seams.player || !seams.player->HasPlayer()) return 0;
  {
    // The state first: a state global that is no number changes nothing else.
    CLuaStackTop top(state);
    const int instance = PushCallerTable(state, mission, true);
    state.GetGlobal(success ? "MSTATE_ACHIEVED" : "MSTATE_FAILED");
    CMission::_SetTableVar(state, instance, Keys::kState, kLuaNumber);
  }
  uint16_t accepted = 0, achieved = 0;
  // An achieved mission never counts beyond the accepted ones.
  if (success && seams.player->GetMissionCounts(accepted, achieved) && achieved < accepted)
    seams.player->SetMissionCounts(accepted, static_cast<uint16_t>(achieved + 1));
  if (seams.messages) seams.messages->AddMessage(success ? kMessageAchieved : kMessageFailed, -1, -1, -1);
  if (seams.log)
    seams.log->CloseLogEntry(log, NPlexa::g_pStringMgr->GetText(success ? "ID_MISSION_ACHIEVED" : "ID_MISSION_FAILED"));
  return 0;
}
