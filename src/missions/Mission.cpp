/*
 * Binds each game-side mission to two tables in the Lua missions environment: its own instance
 * table, also stored under its handle in the global mission table, and the shared table of its
 * script. _CreateVTbl builds both and takes references to them. OnInit asks the script's OnInit
 * and then sends OnCreate. Call runs an event while the mission sits on a process-wide call stack,
 * and Destroy sends OnDestroy and removes the mission. Events find the running mission through
 * CalledMission, which reads the top of that stack, and counters on the script table track live
 * instances and timers.
 */
#include "missions/Mission.h"

#include <cstdio>
#include <deque>
#include <type_traits>

#include "kestrand/Exception.h"
#include "kestrand/LuaCast.h"
#include "kestrand/ScriptManager.h"
#include "missions/MissionCreateInfo.h"
#include "missions/MissionHandler.h"
#include "missions/MissionKeys.h"
#include "missions/MissionSeams.h"
#include "missions/ScriptEnvironment.h"
#include "missions/events/EventCreate.h"
#include "missions/events/EventDestroy.h"

using NKestrand::CLuaStackTop;
using NKestrand::CLuaState;
using NKestrand::GetTableVar;
using NKestrand::lua_cast;
namespace Keys = NMissionKeys;

namespace {
// One stack for all missions, in call order. The back is the mission whose handler runs now:
// CCallFrame pushes and pops it, and CalledMission reads it.
std::deque<CMissionHandle>& CallStack() {
  static std::deque<CMissionHandle> stack;
  return stack;
}

// Handles go to Lua as int32 numbers. GetOwner and GetTown cast such numbers back to uint32, so
// the bit pattern round-trips.
int32_t HandleNumber(CMissionHandle handle) { return static_cast<int32_t>(handle.GetValue()); }

// snprintf truncates messages longer than the 256-byte buffer. state.Error must not return, as the
// noreturn mark requires.
[[noreturn]] void WrongType(CLuaState& state, const char* format, auto key) {
  char text[256];
  std::snprintf(text, sizeof text, format, key);
  state.Error(text);
}

// Stores the value on top of the stack as table[key] and consumes it. It raises a script error
// when `table` is no table or the value's type is not `type`; otherwise it returns true.
template <class Key>
bool SetTableVar(CLuaState& state, int table, Key key, int type) {
  if (!state.IsTable(table) || state.Type(-1) != type) {
    if constexpr (std::is_same_v<Key, int>)
      WrongType(state, "CMission::_SetTableVar - variable '%d' is of wrong type!", key);
    else
      WrongType(state, "CMission::_SetTableVar - variable '%s' is of wrong type!", key ? key : "(null)");
  }
  // Made absolute first, because pushing the key and the copy shifts relative indices such as -1
  // or -2.
  table = state.AbsIndex(table);
  if constexpr (std::is_same_v<Key, int>)
    state.PushNumber(key);
  else
    state.PushString(key);
  // The stack now ends value, key, copy. SetTable takes the key and the copy, and Pop drops the
  // original value.
  state.PushValue(-2);
  state.SetTable(table);
  state.Pop(1);
  return true;
}
}  // namespace

// One running call of the mission: on the call stack and counted in the depth until it
// returns, by any way; the script stack is back where it was.
class CMission::CCallFrame {
 public:
  // Pushing and counting happen in the constructor and are undone in the destructor, so an
  // exception from the event still unwinds both. Frames nest, so pop_back removes this frame's own
  // entry.
  CCallFrame(CMission& mission, CLuaState& env) : m_mission(mission), m_top(env) {
    CallStack().push_back(mission.m_Self);
    ++mission.m_iCallDepth;
  }
  ~CCallFrame() {
    CallStack().pop_back();
    --m_mission.m_iCallDepth;
  }

 private:
  CMission& m_mission;
  CLuaStackTop m_top;
};

// Both refs start as kNoRef, so until _CreateVTbl runs, ReleaseTables has nothing to free and
// OnInit refuses.
CMission::CMission(CMissionHandle self) : m_Self(self), m_iInstanceRef(CLuaState::kNoRef), m_iScriptRef(CLuaState::kNoRef) {
  GetMissionsEnv();
}

CMission::~CMission() { ReleaseTables(); }

void CMission::ReleaseTables() {
  if (m_iInstanceRef == CLuaState::kNoRef && m_iScriptRef == CLuaState::kNoRef) return;
  if (CLuaState* env = NKestrand::ScriptManager().FindEnvironment(kMissionsEnvironment)) {
    env->Unref(m_iInstanceRef);
    env->Unref(m_iScriptRef);
  }
  // The refs are reset even when the environment is gone, so the same refs are never released
  // twice.
  m_iInstanceRef = m_iScriptRef = CLuaState::kNoRef;
}

// Pushes the instance table and gives its absolute index. The caller owns the pushed slot and must
// restore the stack, as the callers here do with CLuaStackTop.
int CMission::GetInstanceTable() {
  CLuaState& env = GetMissionsEnv();
  env.GetRef(m_iInstanceRef);
  return env.GetTop();
}

int CMission::GetScriptTable() {
  CLuaState& env = GetMissionsEnv();
  env.GetRef(m_iScriptRef);
  return env.GetTop();
}

int32_t CMission::ReadNumberField(const char* key) {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  GetTableVar(env, GetInstanceTable(), key, NKestrand::kLuaNumber);
  return lua_cast<int>(env, -1);
}

int32_t CMission::GetState() { return ReadNumberField(Keys::kState); }

// Owner and town live in the instance table as int32 numbers. _CreateVTbl writes a default
// CNPCHandle's value as the owner.
CNPCHandle CMission::GetOwner() {
  CNPCHandle owner;
  owner.Assign(static_cast<uint32_t>(ReadNumberField(Keys::kOwner)));
  return owner;
}

CStadtHandle CMission::GetTown() {
  CStadtHandle town;
  town.Assign(static_cast<uint32_t>(ReadNumberField(Keys::kTown)));
  return town;
}

std::string CMission::GetScriptName() {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  GetTableVar(env, GetInstanceTable(), Keys::kScript, NKestrand::kLuaString);
  return lua_cast<const char*>(env, -1);
}

// Unlike GetScriptName, a wrong shape gives false instead of an error: either no instance table or
// a script field that is not a string.
bool CMission::TryGetScriptName(std::string& out) {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  const int instance = GetInstanceTable();
  if (!env.IsTable(instance)) return false;
  env.PushString(Keys::kScript);
  env.GetTable(instance);
  if (env.Type(-1) != NKestrand::kLuaString) return false;
  out = env.ToString(-1);
  return true;
}

int CMission::PushMissionTable(CLuaState& state) { return state.PushGlobalTable(Keys::kMissionTable); }

// Sets the global mission table's entry for the handle to nil, and does nothing when that global
// is not a table. It takes the handle as an argument, which lets Destroy's removal call it by
// handle.
void CMission::ClearMissionEntry(CMissionHandle mission) {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  env.GetGlobal(Keys::kMissionTable);
  if (!env.IsTable(-1)) return;
  const int table = env.GetTop();
  env.PushNumber(HandleNumber(mission));
  env.PushNil();
  env.SetTable(table);
}

// Throws when the scripts table or the named script is missing, or when the mission table already
// has an entry for this handle, so one handle never gets two instance tables.
void CMission::_CreateVTbl(const CMissionCreateInfo& info) {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  const auto fail = [] { throw CException(0, "CMission::_CreateVTbl - Execution of function failed!"); };
  env.GetGlobal(Keys::kScriptTable);
  const int scripts = env.GetTop();
  if (!env.IsTable(scripts)) fail();
  env.PushString(info.GetScript());
  env.GetTable(scripts);
  const int script = env.GetTop();
  if (!env.IsTable(script)) fail();
  const int missions = PushMissionTable(env);
  env.PushNumber(HandleNumber(m_Self));
  env.GetTable(missions);
  if (!env.IsNil(-1)) fail();
  env.Pop(1);

  // The instance starts in MSTATE_OFFERING with the script name, the id, the town, a default owner
  // and kVersion.
  const int instance = env.PushNewTable();
  env.PushString(Keys::kScript);
  env.PushString(info.GetScript());
  env.PushString(Keys::kId);
  env.PushNumber(HandleNumber(m_Self));
  env.PushString(Keys::kState);
  env.PushNumber(MSTATE_OFFERING);
  env.PushString(Keys::kTown);
  env.PushNumber(static_cast<int32_t>(info.GetTown().GetValue()));
  env.PushString(Keys::kOwner);
  env.PushNumber(static_cast<int32_t>(CNPCHandle().GetValue()));
  env.PushString(Keys::kVersion);
  env.PushNumber(kVersion);
  env.SetFields(instance);

  env.PushNumber(HandleNumber(m_Self));
  env.PushValue(instance);
  env.SetTable(missions);
  // Frees refs from an earlier call before taking new ones. PushValue puts a copy of each table on
  // top for Ref to take.
  ReleaseTables();
  env.PushValue(instance);
  m_iInstanceRef = env.Ref();
  env.PushValue(script);
  m_iScriptRef = env.Ref();
}

// Calls script.OnInit(instance) with one result, read as an int. OnInit treats 0 as a refusal.
int32_t CMission::AskOnInit() {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  GetTableVar(env, GetScriptTable(), Keys::kOnInit, NKestrand::kLuaFunction);
  GetInstanceTable();
  env.Call(1, 1);
  return lua_cast<int>(env, -1);
}

bool CMission::OnInit(const CMissionCreateInfo&) {
  // Refuses a second init, and refuses a mission whose tables were never created.
  if (m_bInitialised || m_iInstanceRef == CLuaState::kNoRef || m_iScriptRef == CLuaState::kNoRef) return false;
  if (AskOnInit() == 0) return false;
  CEventCreate create;
  // An OnCreate that ends the mission has removed it: this is gone.
  if (Call(create) == MSTATE_ENDED) return false;
  // m_bInitialised is set last. A mission ended during OnCreate is therefore destroyed as
  // uninitialised, and its instance counter, never raised, is not lowered.
  AlterScriptCounter(Keys::kICount, 1);
  m_bInitialised = true;
  return true;
}

void CMission::AlterScriptCounter(const char* key, int32_t delta) {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  const int script = GetScriptTable();
  GetTableVar(env, script, key, NKestrand::kLuaNumber);
  const int32_t value = lua_cast<int>(env, -1);
  env.Pop(1);
  // Added in uint32 so that overflow wraps instead of being undefined: INT32_MAX + 1 becomes
  // INT32_MIN.
  env.PushNumber(static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta)));
  _SetTableVar(env, script, key, NKestrand::kLuaNumber);
}

// True only when the script table exists and its field `name` is a function.
bool CMission::HasHandler(const char* name) {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  const int script = GetScriptTable();
  if (!env.IsTable(script)) return false;
  env.PushString(name);
  env.GetTable(script);
  return env.IsFunction(-1);
}

int32_t CMission::Call(CMissionEvent& event) {
  CLuaState& env = GetMissionsEnv();
  int32_t state;
  {
    // The frame's scope closes before the state check, so m_iCallDepth no longer counts this call.
    CCallFrame frame(*this, env);
    if (!event.Work()) throw CException(0, "CMission::Call - Failed to execute event!");
    state = GetState();
  }
  // Only the outermost call destroys. A handler that ends the mission inside a nested Call sees
  // depth 1 and returns; the outer Call then sees depth 0. m_bDestroying allows a single
  // destruction, so Destroy's own OnDestroy call cannot start another.
  if (state == MSTATE_ENDED && m_iCallDepth == 0 && !m_bDestroying) {
    m_bDestroying = true;
    Destroy();
  }
  return state;
}

void CMission::Destroy() {
  // The handle is copied before removal starts, and CRemoval works only from this copy and the
  // handler reference.
  const CMissionHandle self = m_Self;
  CMissionHandler& handler = *GetMissionHandler();
  m_bDestroying = true;
  // A mission that never finished OnInit gets no OnDestroy and no counter change.
  if (!m_bInitialised) {
    handler.RemoveElement(self);
    return;
  }
  if (m_iCallDepth != 0) throw CException(0, "CMission::Destroy - Attempting to delete mission on call stack");
  // Whatever the script does from here on, the mission ends: its entry is cleared and the
  // element removed, also when OnDestroy raises.
  struct CRemoval {
    CMissionHandler& handler;
    CMissionHandle self;
    ~CRemoval() {
      try {
        ClearMissionEntry(self);
      } catch (...) {
      }
      handler.RemoveElement(self);
    }
  } removal{handler, self};
  // The counter is lowered and the town markers refreshed before OnDestroy runs.
  AlterScriptCounter(Keys::kICount, -1);
  if (IMissionTownView* view = GetMissionSeams().townView) view->RefreshMarkers(GetTown());
  // A script without OnDestroy simply ends.
  if (HasHandler(Keys::kOnDestroy)) {
    CEventDestroy destroy;
    Call(destroy);
  }
}

// Throws on an empty stack. The handler's lookup result for the top handle is returned as it is,
// and CallHandler tests it for null.
CMission* CMission::CalledMission() {
  const auto& stack = CallStack();
  if (stack.empty()) throw CException(0, "CMission::CalledMission - No mission on call stack!");
  return GetMissionHandler()->GetElement(stack.back());
}

size_t CMission::GetCallStackSize() { return CallStack().size(); }

// Lowers the TCount counter of the named script's table, with the same uint32 wrap as
// AlterScriptCounter.
void CMission::OnScriptTimer(const char* scriptName) {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  env.GetGlobal(Keys::kScriptTable);
  const int scripts = env.GetTop();
  if (env.IsTable(scripts)) {
    env.PushString(scriptName);
    env.GetTable(scripts);
  }
  // When the scripts global is no table, -1 is that value itself, so both missing cases reach this
  // exception.
  if (!env.IsTable(-1)) throw CException(0, "CMission::OnScriptTimer - Error executing function");
  const int script = env.GetTop();
  GetTableVar(env, script, Keys::kTCount, NKestrand::kLuaNumber);
  const int32_t count = lua_cast<int>(env, -1);
  env.Pop(1);
  env.PushNumber(static_cast<int32_t>(static_cast<uint32_t>(count) - 1u));
  _SetTableVar(env, script, Keys::kTCount, NKestrand::kLuaNumber);
}

// Stores the value on top of the stack under a string or an integer key and consumes it;
// SetTableVar does the work.
bool CMission::_SetTableVar(CLuaState& state, int table, const char* key, int type) {
  return SetTableVar(state, table, key, type);
}

bool CMission::_SetTableVar(CLuaState& state, int table, int key, int type) {
  return SetTableVar(state, table, key, type);
}
