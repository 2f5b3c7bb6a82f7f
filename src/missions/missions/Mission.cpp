/*
 * Binds each mission to a Lua instance table and to its script's table in the missions
 * environment, keeping registry refs to both and listing each instance under its handle number in
 * a global mission table. _CreateVTbl builds an instance, and OnInit then asks the script's OnInit
 * and sends the create event. Every script event goes through Call, which keeps a shared call
 * stack and depth, reads the state back, and destroys the mission once it reads ended outside any
 * nested call. The file also fills text placeholders from instance fields and loads and filters
 * the script set from a data file and a configuration folder. It saves and restores an instance as
 * table text plus its pending countdowns; LoadScriptPath must run before MemoryRead.
 */
#include "missions/Mission.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <vector>
#include <deque>
#include <type_traits>

#include "Base/Refusals.h"
#include "Base/DateText.h"
#include "Base/ArchiveFile.h"
#include "Base/TextFormat.h"
#include "Simulation/Haendler.h"
#include "Simulation/Names.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldTexts.h"
#include "kestrand/Exception.h"
#include "kestrand/LuaCast.h"
#include "kestrand/Logging.h"
#include "kestrand/ScriptManager.h"
#include "Simulation/RTEventSystem.h"
#include "missions/MissionCountdown.h"
#include "missions/MissionCreateInfo.h"
#include "missions/MissionHandler.h"
#include "missions/MissionKeys.h"
#include "Simulation/MissionSeams.h"
#include "missions/ScriptEnvironment.h"
#include "missions/ScriptTableText.h"
#include "Simulation/Templates/MemStream.h"
#include "missions/events/EventCreate.h"
#include "missions/events/EventDestroy.h"
#include "plexa/StringManager.h"

using NKestrand::CLuaStackTop;
using NKestrand::CLuaState;
using NKestrand::GetTableVar;
using NKestrand::lua_cast;
namespace Keys = NMissionKeys;

namespace {
// Handles of the missions inside a Call, innermost at the back, shared by all missions;
// CalledMission reads the back.
std::deque<CMissionHandle>& CallStack() {
  static std::deque<CMissionHandle> stack;
  return stack;
}

// Handles are stored in the script tables as signed 32-bit numbers; the same conversion is used
// for every mission table key.
int32_t HandleNumber(CMissionHandle handle) { return static_cast<int32_t>(handle.GetValue()); }

// Formats the key into a 256-byte buffer, truncating longer messages, and raises a script error;
// being noreturn, callers go on as if it never returns.
[[noreturn]] void WrongType(CLuaState& state, const char* format, auto key) {
  char text[256];
  std::snprintf(text, sizeof text, format, key);
  state.Error(text);
}

// Stores the value on top of the stack as table[key] and pops it. It raises a script error unless
// `table` is a table and the value has type `type`.
template <class Key>
bool SetTableVar(CLuaState& state, int table, Key key, int type) {
  if (!state.IsTable(table) || state.Type(-1) != type) {
    if constexpr (std::is_same_v<Key, int>)
      WrongType(state, "CMission::_SetTableVar - variable '%d' is of wrong type!", key);
    else
      WrongType(state, "CMission::_SetTableVar - variable '%s' is of wrong type!", key ? key : "(null)");
  }
  // A relative index such as -2 would point at another slot once the key is pushed, so it is made
  // absolute first.
  table = state.AbsIndex(table);
  if constexpr (std::is_same_v<Key, int>)
    state.PushNumber(key);
  else
    state.PushString(key);
  // The stack is now value, key; a copy of the value goes above the key so SetTable consumes key
  // and copy, and Pop(1) removes the original.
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
  // m_top records the stack top here; as the last member it is destroyed after the destructor
  // body, so the stack is restored after the frame is popped.
  CCallFrame(CMission& mission, CLuaState& env) : m_mission(mission), m_top(env) {
    CallStack().push_back(mission.m_Self);
    ++mission.m_iCallDepth;
  }
  // Runs on exceptions too, so a throwing event.Work still leaves the call stack and m_iCallDepth
  // balanced.
  ~CCallFrame() {
    CallStack().pop_back();
    --m_mission.m_iCallDepth;
  }

 private:
  CMission& m_mission;
  CLuaStackTop m_top;
};

CMission::CMission(CMissionHandle self) : m_Self(self), m_iInstanceRef(CLuaState::kNoRef), m_iScriptRef(CLuaState::kNoRef) {
  GetMissionsEnv();
}

CMission::~CMission() { ReleaseTables(); }

// Both refs are dropped together. If the environment cannot be found they are not unreffed there,
// but they are still reset so they are never released twice.
void CMission::ReleaseTables() {
  if (m_iInstanceRef == CLuaState::kNoRef && m_iScriptRef == CLuaState::kNoRef) return;
  if (CLuaState* env = NKestrand::ScriptManager().FindEnvironment(kMissionsEnvironment)) {
    env->Unref(m_iInstanceRef);
    env->Unref(m_iScriptRef);
  }
  m_iInstanceRef = m_iScriptRef = CLuaState::kNoRef;
}

// Leaves the instance table on the stack and returns its absolute index; the caller must pop it,
// mostly through a CLuaStackTop.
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

// GetTableVar checks that the field is a number; the CLuaStackTop pops both the table and the
// value on return.
int32_t CMission::ReadNumberField(const char* key) {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  GetTableVar(env, GetInstanceTable(), key, NKestrand::kLuaNumber);
  return lua_cast<int>(env, -1);
}

int32_t CMission::GetState() { return ReadNumberField(Keys::kState); }

// The owner is stored as a signed number and reinterpreted as uint32 for the handle.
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

// Unlike GetScriptName it raises nothing: a missing instance table or a non-string script field
// gives false, so it can be used on error paths.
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

// Sets the handle's entry in the global mission table to nil; it does nothing when that global is
// not a table.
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

// Refuses (throws) when the scripts global is not a table, when the script named in info is
// absent, or when this handle already has an instance. It then fills the fixed fields, starting in
// state MSTATE_OFFERING with a default owner, registers the instance and takes both refs.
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
  // Any refs from an earlier creation are released before new ones are taken, so they do not leak.
  ReleaseTables();
  env.PushValue(instance);
  m_iInstanceRef = env.Ref();
  env.PushValue(script);
  m_iScriptRef = env.Ref();
}

// Calls the script's OnInit with the instance table as its only argument and returns the result as
// an int; zero means the script declines.
int32_t CMission::AskOnInit() {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  GetTableVar(env, GetScriptTable(), Keys::kOnInit, NKestrand::kLuaFunction);
  GetInstanceTable();
  env.Call(1, 1);
  return lua_cast<int>(env, -1);
}

bool CMission::OnInit(const CMissionCreateInfo&) {
  // Works once, and only after _CreateVTbl has set both refs.
  if (m_bInitialised || m_iInstanceRef == CLuaState::kNoRef || m_iScriptRef == CLuaState::kNoRef) return false;
  if (AskOnInit() == 0) return false;
  CEventCreate create;
  // An OnCreate that ends the mission has removed it: this is gone.
  if (Call(create) == MSTATE_ENDED) return false;
  // ICount counts the live instances of this script; Destroy takes the one added here back.
  AlterScriptCounter(Keys::kICount, 1);
  m_bInitialised = true;
  return true;
}

// The sum is computed in unsigned arithmetic so that it wraps instead of overflowing: 2147483647 +
// 1 stores -2147483648.
void CMission::AlterScriptCounter(const char* key, int32_t delta) {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  const int script = GetScriptTable();
  GetTableVar(env, script, key, NKestrand::kLuaNumber);
  const int32_t value = lua_cast<int>(env, -1);
  env.Pop(1);
  env.PushNumber(static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta)));
  _SetTableVar(env, script, key, NKestrand::kLuaNumber);
}

// True only when the script table holds a function under `name`.
bool CMission::HasHandler(const char* name) {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  const int script = GetScriptTable();
  if (!env.IsTable(script)) return false;
  env.PushString(name);
  env.GetTable(script);
  return env.IsFunction(-1);
}

int32_t CMission::Call(CMissionEventBase& event) {
  CLuaState& env = GetMissionsEnv();
  int32_t state;
  {
    // The frame's scope closes before the check below, so m_iCallDepth then counts only the outer
    // calls.
    CCallFrame frame(*this, env);
    if (!event.Work()) throw CException(0, "CMission::Call - Failed to execute event!");
    state = GetState();
  }
  // Only the outermost call destroys, and only once. For example, an OnCreate that sets
  // MSTATE_ENDED at depth 0 destroys the mission here, and the state ENDED is still returned to
  // OnInit.
  if (state == MSTATE_ENDED && m_iCallDepth == 0 && !m_bDestroying) {
    m_bDestroying = true;
    Destroy();
  }
  return state;
}

// Only CException and CScriptError are caught; they are logged and noted on the shared refusal,
// and false is returned. Other exceptions propagate.
bool CMission::RunReported(const std::string& what, const std::function<void()>& f) {
  std::string report;
  try {
    f();
    return true;
  } catch (const CException& e) {
    report = e.Text();
  } catch (const NKestrand::CScriptError& e) {
    report = e.Message();
  }
  NKestrand::Log().Printf(1, "%s failed, the call is skipped: %s\n", what.c_str(), report.c_str());
  static CRefusal s_Refusal("Missions", "a mission script failed");
  s_Refusal.Note([&] { return what + ": " + report; });
  return false;
}

bool CMission::CallReported(CMissionEventBase& event) {
  // The handle is copied because the call may destroy this object; afterwards the mission is found
  // again through the handler.
  const CMissionHandle self = m_Self;
  if (RunReported(Described(), [&] { Call(event); })) return true;
  // The mission may be gone (its OnDestroy failed); if not, a state of MSTATE_ENDED that the
  // handler set before it failed ends it as after a call that ran through.
  if (CMission* mission = GetMissionHandler()->GetElement(self)) mission->EndIfEnded();
  return false;
}

// Applies the same depth and destroying rules as Call but reads the state tolerantly: a missing
// table or a non-number state leaves the mission alone.
void CMission::EndIfEnded() {
  if (m_iCallDepth != 0 || m_bDestroying) return;
  {
    CLuaState& env = GetMissionsEnv();
    CLuaStackTop top(env);
    const int instance = GetInstanceTable();
    if (!env.IsTable(instance)) return;
    env.PushString(Keys::kState);
    env.GetTable(instance);
    if (env.Type(-1) != NKestrand::kLuaNumber || env.ToNumber(-1) != MSTATE_ENDED) return;
  }
  m_bDestroying = true;
  // m_bDestroying is already set, so any Call inside OnDestroy will not start a second Destroy;
  // errors are reported instead of thrown.
  RunReported(Described(), [this] { Destroy(); });
}

void CMission::Destroy() {
  const CMissionHandle self = m_Self;
  CMissionHandler& handler = *GetMissionHandler();
  // Set first so that the Call of OnDestroy below, which reads MSTATE_ENDED, does not enter
  // Destroy again.
  m_bDestroying = true;
  // A mission that never finished OnInit is removed without any script call and without touching
  // ICount.
  if (!m_bInitialised) {
    handler.RemoveElement(self);
    return;
  }
  if (m_iCallDepth != 0) throw CException(0, "CMission::Destroy - Attempting to delete mission on call stack");
  // Whatever the script does from here on, the mission ends: its entry is cleared and the
  // element removed, also when OnDestroy raises.
  struct CRemoval {
    // Keeps the handler and a copy of the handle rather than this, because RemoveElement in the
    // destructor may delete this object.
    CMissionHandler& handler;
    CMissionHandle self;
    ~CRemoval() {
      try {
        // Failures here are swallowed so RemoveElement always runs.
        ClearMissionEntry(self);
      } catch (...) {
      }
      handler.RemoveElement(self);
    }
  } removal{handler, self};
  AlterScriptCounter(Keys::kICount, -1);
  // The town view is optional; when present, the markers of the mission's town are refreshed
  // before OnDestroy runs.
  if (IMissionTownView* view = GetMissionSeams().townView) view->RefreshMarkers(GetTown());
  // A script without OnDestroy simply ends.
  if (HasHandler(Keys::kOnDestroy)) {
    CEventDestroy destroy;
    Call(destroy);
  }
}

CMission* CMission::CalledMission() {
  const auto& stack = CallStack();
  if (stack.empty()) throw CException(0, "CMission::CalledMission - No mission on call stack!");
  return GetMissionHandler()->GetElement(stack.back());
}

size_t CMission::GetCallStackSize() { return CallStack().size(); }

// Decrements the TCount of the named script with unsigned wraparound. When the scripts global is
// not a table, that value stays on top, so the single IsTable(-1) check also throws in that case.
void CMission::OnScriptTimer(const char* scriptName) {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  env.GetGlobal(Keys::kScriptTable);
  const int scripts = env.GetTop();
  if (env.IsTable(scripts)) {
    env.PushString(scriptName);
    env.GetTable(scripts);
  }
  if (!env.IsTable(-1)) throw CException(0, "CMission::OnScriptTimer - Error executing function");
  const int script = env.GetTop();
  GetTableVar(env, script, Keys::kTCount, NKestrand::kLuaNumber);
  const int32_t count = lua_cast<int>(env, -1);
  env.Pop(1);
  env.PushNumber(static_cast<int32_t>(static_cast<uint32_t>(count) - 1u));
  _SetTableVar(env, script, Keys::kTCount, NKestrand::kLuaNumber);
}

bool CMission::_SetTableVar(CLuaState& state, int table, const char* key, int type) {
  return SetTableVar(state, table, key, type);
}

bool CMission::_SetTableVar(CLuaState& state, int table, int key, int type) {
  return SetTableVar(state, table, key, type);
}

namespace {
// The typed handle of a number field of the instance table at `table`.
template <class Handle>
Handle HandleField(CLuaState& env, int table, const char* key) {
  GetTableVar(env, table, key, NKestrand::kLuaNumber);
  Handle handle;
  // The number is cast through uint32, so a negative stored value becomes a large handle value.
  handle.Assign(static_cast<uint32_t>(lua_cast<int>(env, -1)));
  env.Pop(1);
  return handle;
}

// Reads a number field and pops it, leaving the stack as it was.
int32_t NumberField(CLuaState& env, int table, const char* key) {
  GetTableVar(env, table, key, NKestrand::kLuaNumber);
  const int32_t value = lua_cast<int>(env, -1);
  env.Pop(1);
  return value;
}

// The sea regions of a position field {X, Y}.
SMapRegion RegionField(CLuaState& env, int table, const char* key) {
  CLuaStackTop top(env);
  GetTableVar(env, table, key, NKestrand::kLuaTable);
  const int position = env.GetTop();
  const int32_t x = NumberField(env, position, "X");
  const int32_t y = NumberField(env, position, "Y");
  // X and Y are truncated to int16 before the map regions are looked up.
  return GetMapPosDescrIdx(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

std::u16string FormatPlaceholder(CLuaState& env, int instance, char16_t letter, const char* key) {
  const CNames& names = GetNames();
  const auto nameOf = [&](uint32_t kind) { return names.GetText(kind, static_cast<uint32_t>(NumberField(env, instance, key))); };
  switch (letter) {
    case u'A': return TraderTitleName(HandleField<CHaendlerHandle>(env, instance, key));
    case u'B': return nameOf(CNames::kOfficerName);
    case u'C': return names.GetConvoyName(HandleField<CConvoyHandle>(env, instance, key));
    case u'D': {
      // The field holds a world time, which CalcDate turns into a calendar date.
      const SDate date = CWelt::CalcDate(static_cast<uint32_t>(NumberField(env, instance, key)));
      return FormatDate(date.day, date.month, date.year);
    }
    case u'F': return nameOf(CNames::kFirstName);
    case u'G': return nameOf(CNames::kGoods);
    case u'I': return GroupDigits(NumberField(env, instance, key));
    case u'L': return nameOf(CNames::kSurname);
    case u'M': return names.GetMapAreaText(RegionField(env, instance, key).region);
    case u'N': {
      CLuaStackTop top(env);
      GetTableVar(env, instance, key, NKestrand::kLuaTable);
      const int name = env.GetTop();
      GetTableVar(env, name, "FN", NKestrand::kLuaNumber);
      const unsigned first = lua_cast<unsigned int>(env, -1);
      GetTableVar(env, name, "LN", NKestrand::kLuaNumber);
      // LN is cut to 8 bits before the 255 test, so LN 511 also means "first name only"; for
      // example FN 3 with LN 255 gives just the text of first name 3.
      const uint8_t last = static_cast<uint8_t>(lua_cast<unsigned int>(env, -1));
      std::u16string text = names.GetText(CNames::kFirstName, first);
      if (last != 255) text += u' ' + names.GetText(CNames::kSurname, last);
      return text;
    }
    case u'P': return nameOf(CNames::kPirateName);
    case u'R': return nameOf(CNames::kRank);
    case u'S': return nameOf(CNames::kShipType);
    case u'T': return names.GetTownName(HandleField<CStadtHandle>(env, instance, key));
    case u'a': return FormatBarrelsInText(NumberField(env, instance, key));
    case u'd': return names.GetMapDirectionText(RegionField(env, instance, key).directionRegion);
    case u'g': return FormatGoldInText(NumberField(env, instance, key));
    case u'l': return names.GetMapPositionText(RegionField(env, instance, key).region, false);
    case u'n': return nameOf(CNames::kNation);
    case u'r': return names.GetMapPositionText(RegionField(env, instance, key).region, true);
    case u's': {
      // The field holds a trader handle; the text is that trader's rank and surname.
      const CHaendlerHandle handle = HandleField<CHaendlerHandle>(env, instance, key);
      const CHaendler* trader = handle.operator->();
      return names.GetText(CNames::kRank, trader->GetRank()) + u' ' + names.GetText(CNames::kSurname, trader->GetLastNameIndex());
    }
    default: return u"???";
  }
}
}  // namespace

// Example: in "Go to @T$town$!" the '@' at i has '$' at i+2, close is the second '$', the key is
// "town", and the town name replaces the whole placeholder; i then jumps to close. A trailing "@T"
// without a closing '$' is copied as it stands.
std::u16string CMission::FillPlaceholders(const std::u16string& text) {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  const int instance = GetInstanceTable();
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A placeholder is "@", a letter, "$", the field name and "$"; an at sign that begins no
    // complete one stays as it is.
    const size_t close = text[i] == u'@' && i + 2 < text.size() && text[i + 2] == u'$' ? text.find(u'$', i + 3)
                                                                                         : std::u16string::npos;
    if (close == std::u16string::npos) {
      out += text[i];
      continue;
    }
    std::string key;
    // Each key character keeps only the low byte of its char16_t.
    for (size_t k = i + 3; k < close; ++k) key += static_cast<char>(text[k] & 0xFF);
    out += FormatPlaceholder(env, instance, text[i + 1], key.c_str());
    i = close;
  }
  return out;
}

// When Find has no template for the key, GetText's result is used without placeholder filling;
// without a string manager the text is empty.
void CMission::FormatText(const char* key, std::u16string& out) {
  const std::u16string* text = NPlexa::g_pStringMgr ? NPlexa::g_pStringMgr->Find(key) : nullptr;
  if (!text) {
    out = NPlexa::g_pStringMgr ? NPlexa::g_pStringMgr->GetText(key) : std::u16string();
    return;
  }
  out = FillPlaceholders(*text);
}

// ---------------------------------------------------------------------------------------
// Script loading

namespace {
constexpr const char* kMissionData = "lua/data/missions.bin";
constexpr const char* kDefaultConfiguration = "lua/config/default/";

// The current configuration folder; LoadScriptPath replaces the initial value.
std::string& ScriptPath() {
  static std::string path = "lua/data/";
  return path;
}

// The strings of the list global `name` (keys 1, 2, ... up to the first that is no string);
// the global is nil afterwards.
std::set<std::string> TakeList(CLuaState& env, const char* name) {
  // Collects strings at keys 1, 2, ... and stops at the first non-string, so a gap ends the list;
  // duplicates collapse in the set. The global is cleared even when it was no table.
  CLuaStackTop top(env);
  std::set<std::string> out;
  env.GetGlobal(name);
  const int list = env.GetTop();
  if (env.IsTable(list)) {
    for (int32_t i = 1;; ++i) {
      env.PushNumber(i);
      env.GetTable(list);
      if (env.Type(-1) != NKestrand::kLuaString) break;
      out.insert(env.ToString(-1));
      env.Pop(1);
    }
  }
  env.PushNil();
  env.SetGlobal(name);
  return out;
}

// Marks the scripts that a kept script uses as kept, and theirs in turn.
void UpdateDependencies(CLuaState& env, int scripts, const std::string& name, std::map<std::string, bool>& keep) {
  // Uses a worklist instead of recursion. Each script is queued at most once, since its decision
  // is set to true before the push. A used name missing from the scripts table throws.
  std::vector<std::string> pending{name};
  while (!pending.empty()) {
    const std::string user = std::move(pending.back());
    pending.pop_back();
    CLuaStackTop top(env);
    GetTableVar(env, scripts, user.c_str(), NKestrand::kLuaTable);
    const int script = env.GetTop();
    env.PushString("USES");
    env.GetTable(script);
    const int uses = env.GetTop();
    // A script without a USES table has no dependencies.
    if (!env.IsTable(uses)) continue;
    for (int32_t i = 1;; ++i) {
      CLuaStackTop entry(env);
      env.PushNumber(i);
      env.GetTable(uses);
      if (env.Type(-1) != NKestrand::kLuaString) break;
      const std::string used = env.ToString(-1);
      env.PushString(used);
      env.GetTable(scripts);
      if (!env.IsTable(-1))
        throw CException(0, NKestrand::FormatString(
                                "_update_dependencies - Script '%s' required by '%s' not found!\nCheck spelling of USES in '%s' "
                                "and availability and contents of the file that should contain '%s' in the mission data directory.",
                                used.c_str(), user.c_str(), user.c_str(), used.c_str()));
      // A dependency already decided false (excluded, say) is turned to true here, so being used
      // overrides exclusion.
      bool& decision = keep.try_emplace(used, false).first->second;
      if (decision) continue;
      decision = true;
      pending.push_back(used);
    }
  }
}

// A configuration folder is a relative path inside the data: no "..", no absolute path.
bool IsSafeFolder(const std::string& folder) {
  // An empty folder is allowed; a leading '/', any ':', or any segment that is exactly ".." is
  // refused. For example, "a/../b" fails while "a/..b" passes.
  if (folder.empty()) return true;
  if (folder[0] == '/' || folder.find(':') != std::string::npos) return false;
  size_t start = 0;
  // Using <= also checks the segment after a trailing '/'; min turns find's npos into the string's
  // end.
  while (start <= folder.size()) {
    const size_t end = std::min(folder.find('/', start), folder.size());
    if (folder.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// Returns false only when the file cannot be opened. A negative length is treated as empty, and a
// short read throws.
bool ReadDataFile(const std::string& name, std::vector<char>& data) {
  CArchiveFile file;
  if (!file.Open(name.c_str())) return false;
  const int length = file.GetLength();
  data.resize(static_cast<size_t>(std::max(length, 0)));
  if (length > 0 && file.Read(data.data(), length) != length) throw CException(0, "unable to read '" + name + "'");
  return true;
}
}  // namespace

const std::string& CMission::GetScriptPath() { return ScriptPath(); }

// Resets the scripts global, runs the mission data that fills it, and then normalises and checks
// the folder. When include.ini is missing it returns false with every script kept. Otherwise a
// script is kept if its GROUP is in USE_GROUPS and it is not excluded, or if a kept script uses
// it; all others are removed.
bool CMission::LoadScriptPath(const std::string& folder) {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  env.NewTable();
  env.SetGlobal(Keys::kScriptTable);

  std::vector<char> data;
  if (!ReadDataFile(kMissionData, data))
    throw CException(0, NKestrand::FormatString("CMission::LoadScriptPath - unable to open mission data file '%s'", kMissionData));
  env.DoBuffer(data.data(), data.size(), kMissionData);

  std::string path = folder;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (!IsSafeFolder(path)) throw CException(0, "CMission::LoadScriptPath - invalid configuration path '" + folder + "'");
  if (path.empty())
    path = kDefaultConfiguration;
  else if (path.back() != '/')
    path += '/';
  // Stored before include.ini is read, so RunStartScripts uses the new folder even when the
  // include file is missing.
  ScriptPath() = path;

  const std::string include = path + "include.ini";
  if (!ReadDataFile(include, data)) return false;
  env.DoBuffer(data.data(), data.size(), include.c_str());
  const std::set<std::string> excluded = TakeList(env, "EXCLUDE");
  const std::set<std::string> groups = TakeList(env, "USE_GROUPS");

  // "void" starts as decided-not-kept, so it is removed at the end unless a kept script uses it.
  std::map<std::string, bool> keep{{"void", false}};
  env.GetGlobal(Keys::kScriptTable);
  const int scripts = env.GetTop();
  // Without a scripts table, nothing is filtered.
  if (!env.IsTable(scripts)) return true;
  for (const NKestrand::SScriptKey& key : env.SortedKeys(scripts)) {
    // A non-string key in the scripts table raises a script error.
    if (key.type != NKestrand::kLuaString) env.Error("Bad lua cast (const char*)\n");
    if (keep.count(key.text)) continue;
    if (excluded.count(key.text)) {
      keep[key.text] = false;
      continue;
    }
    CLuaStackTop entry(env);
    GetTableVar(env, scripts, key.text.c_str(), NKestrand::kLuaTable);
    GetTableVar(env, env.GetTop(), Keys::kGroup, NKestrand::kLuaString);
    const bool used = groups.count(env.ToString(-1)) != 0;
    keep[key.text] = used;
    if (used) UpdateDependencies(env, scripts, key.text, keep);
  }
  for (const auto& [name, kept] : keep) {
    if (kept) continue;
    env.PushString(name);
    env.PushNil();
    env.SetTable(scripts);
  }
  return true;
}

void CMission::RunStartScripts() {
  // mstart.ini is optional: when it cannot be opened, nothing runs.
  const std::string name = ScriptPath() + "mstart.ini";
  std::vector<char> data;
  if (!ReadDataFile(name, data)) return;
  GetMissionsEnv().DoBuffer(data.data(), data.size(), name.c_str());
}

// ---------------------------------------------------------------------------------------
// The mission record of a save

std::string CMission::Described() {
  std::string script;
  if (!TryGetScriptName(script)) script = "???";
  return "mission '" + script + "'";
}

// Pushes a new table holding only the non-nil fixed fields of the instance and removes the
// instance table it pushed, so the net effect is one new table on top. It also works when the
// instance ref gives no table.
void CMission::PushFixedFields() {
  CLuaState& env = GetMissionsEnv();
  const int instance = GetInstanceTable();
  env.NewTable();
  const int fixed = env.GetTop();
  for (const char* key : {Keys::kScript, Keys::kId, Keys::kState, Keys::kTown, Keys::kOwner, Keys::kVersion}) {
    env.PushString(key);
    if (env.IsTable(instance)) {
      env.PushString(key);
      env.GetTable(instance);
    } else {
      env.PushNil();
    }
    if (env.IsNil(-1))
      env.Pop(2);
    else
      env.SetTable(fixed);
  }
  env.Remove(instance);
}

// Lists this mission's waiting countdowns as {id, seconds}, up to kMaxSavedCountdowns in the order
// GetWaiting yields them; further ones are only counted and logged. The result starts with
// "\ncountdowns = ", the marker MemoryRead searches for, and is empty when there are none.
std::string CMission::CountdownText() {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  const int list = env.PushNewTable();
  int32_t count = 0;
  size_t left = 0;
  for (const auto& [seconds, element] : GetRTEventSystem().GetWaiting()) {
    const auto* countdown = dynamic_cast<const CMissionCountdown*>(element);
    if (!countdown || countdown->GetMission() != m_Self) continue;
    if (count == kMaxSavedCountdowns) {
      ++left;
      continue;
    }
    env.PushNumber(++count);
    const int entry = env.PushNewTable();
    env.PushNumber(1);
    env.PushNumber(countdown->GetId());
    env.PushNumber(2);
    env.PushNumber(seconds);
    env.SetFields(entry);
    env.SetTable(list);
  }
  if (left)
    NKestrand::Log().Printf(1, "%s: %zu countdowns beyond the first %d are left out of the save\n", Described().c_str(),
                            left, kMaxSavedCountdowns);
  return count ? "\ncountdowns = " + CScriptTableText::Write(env, list) : std::string();
}

void CMission::MemoryWrite(MemStream& stream) {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  m_Self.MemoryWrite(stream);
  std::string text;
  // If the instance text exceeds the size limit, only the fixed fields are written, with no limit.
  if (!CScriptTableText::Write(env, GetInstanceTable(), text)) {
    NKestrand::Log().Printf(1, "%s: its data would take more than %zu bytes of the save; only its fixed fields are saved\n",
                            Described().c_str(), CScriptTableText::kMaxSize);
    PushFixedFields();
    CScriptTableText::Write(env, -1, text, SIZE_MAX);
  }
  stream.WriteString(" vtb = " + text + CountdownText());
}

// Reads entries until the first nil. An entry past kMaxSavedCountdowns, a non-table entry or a
// non-number field throws; negative seconds are clamped to 0. The pairs wait in m_SavedCountdowns
// until ScheduleSavedCountdowns.
void CMission::ReadCountdowns(std::string_view text) {
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  CScriptTableText::Read(env, text, "countdowns = ");
  const int list = env.GetTop();
  const auto damaged = [] { throw CException(0, "CMission::MemoryRead - a saved countdown is damaged"); };
  for (int32_t i = 1;; ++i) {
    CLuaStackTop entry(env);
    env.PushNumber(i);
    env.GetTable(list);
    if (env.IsNil(-1)) break;
    if (i > kMaxSavedCountdowns || !env.IsTable(-1)) damaged();
    const int countdown = env.GetTop();
    int32_t values[2];
    for (int32_t k = 0; k < 2; ++k) {
      env.PushNumber(k + 1);
      env.GetTable(countdown);
      if (env.Type(-1) != NKestrand::kLuaNumber) damaged();
      values[k] = env.ToNumber(-1);
    }
    m_SavedCountdowns.emplace_back(values[0], std::max(values[1], 0));
  }
}

void CMission::ScheduleSavedCountdowns() {
  // Each pending pair becomes a new countdown for this mission; the list is then cleared, so a
  // second call schedules nothing.
  for (const auto& [id, seconds] : m_SavedCountdowns)
    GetRTEventSystem().Add(new CMissionCountdown(m_Self.GetValue(), id), seconds);
  m_SavedCountdowns.clear();
}

void CMission::MemoryRead(MemStream& stream, uint32_t) {
  m_Self.MemoryRead(stream);
  // The mission counts as uninitialised until the whole record is read, so a throw below leaves it
  // so.
  m_bInitialised = false;
  m_SavedCountdowns.clear();
  const std::string record = stream.ReadString();
  // A table text has no line that begins with a letter, so the countdowns' part is found as
  // it stands; saves without countdowns (older ones too) have none.
  const size_t countdowns = record.find("\ncountdowns = ");
  const std::string_view text = std::string_view(record).substr(0, countdowns);
  CLuaState& env = GetMissionsEnv();
  CLuaStackTop top(env);
  env.GetGlobal(Keys::kScriptTable);
  const int scripts = env.GetTop();
  // The scripts must already be loaded (LoadScriptPath) before any mission is read.
  if (!env.IsTable(scripts)) throw CException(0, "CMission::MemoryRead - scripts must be loaded prior to missions!");
  const int missions = PushMissionTable(env);
  // Skipping the newline makes the part start with "countdowns = ", the prefix ReadCountdowns
  // expects.
  if (countdowns != std::string::npos) ReadCountdowns(std::string_view(record).substr(countdowns + 1));
  CScriptTableText::Read(env, text, " vtb = ");
  const int instance = env.GetTop();
  env.PushString(Keys::kScript);
  env.GetTable(instance);
  const bool named = env.Type(-1) == NKestrand::kLuaString;
  const std::string script = named ? env.ToString(-1) : "???";
  // GetTable replaces the script name on top with scripts[name].
  if (named) env.GetTable(scripts);
  if (!named || !env.IsTable(-1))
    throw CException(0, NKestrand::FormatString("CMission::MemoryRead - failed to load script '%s'!", script.c_str()));
  const int scriptTable = env.GetTop();
  // One instance per handle.
  env.PushNumber(HandleNumber(m_Self));
  env.GetTable(missions);
  // A second instance under the same handle is refused, as in _CreateVTbl.
  if (!env.IsNil(-1)) throw CException(0, "CMission::MemoryRead - a mission handle is saved twice");
  env.Pop(1);
  ReleaseTables();
  env.PushValue(instance);
  m_iInstanceRef = env.Ref();
  env.PushValue(scriptTable);
  m_iScriptRef = env.Ref();
  // Restores this instance's share of ICount, which Destroy later takes back.
  AlterScriptCounter(Keys::kICount, 1);
  env.PushNumber(HandleNumber(m_Self));
  env.PushValue(instance);
  env.SetTable(missions);
  m_bInitialised = true;
}
