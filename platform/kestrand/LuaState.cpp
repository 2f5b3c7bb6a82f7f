#include "kestrand/LuaState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "kestrand/Exception.h"

namespace NKestrand {
namespace {

using Clock = std::chrono::steady_clock;

// Instructions between two looks at the budget and the clock. Any hook makes Lua 5.4 check
// every instruction, so a short interval costs little more than a long one, and it bounds
// what runs between two looks at the clock.
constexpr int kHookInterval = 100;

// What one state keeps besides Lua's own data (reached through the state's extra space).
struct SScriptEnv {
  lua_State* L = nullptr;
  size_t used = 0;
  size_t limit = kScriptMemoryLimit;
  int64_t budget = kScriptInstructionBudget;
  int64_t count = 0;
  int interval = kHookInterval;
  std::chrono::milliseconds timeLimit = kScriptTimeLimit;
  Clock::time_point deadline;
  bool timeSpent = false;
  // The last memory refusal was a string longer than kScriptStringLimit.
  bool stringRefused = false;
  // Calls from the program into the script that are running, and whether the innermost
  // running code is a native function (true) or script code (false).
  int entryDepth = 0;
  bool inNative = false;
  bool closing = false;
  // A C++ exception of a native function, thrown again once the pcall has returned.
  std::exception_ptr held;
  // The report handler, as the program installed it: scripts cannot replace it.
  ScriptFunction report = nullptr;

  bool ScriptRuns() const { return entryDepth > 0 && !inNative; }
};

// The error value that stands for a held C++ exception. Scripts cannot make light user data,
// so they cannot forge it.
char g_marker;

SScriptEnv& EnvOf(lua_State* L) { return **static_cast<SScriptEnv**>(lua_getextraspace(L)); }

bool IntegralFloat(double d) { return std::isfinite(d) && d == std::trunc(d); }

int32_t Low32(double d) {
  double m = std::fmod(d, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(m));
}

void CountHook(lua_State* L, lua_Debug*);

// From the next instruction on the hook runs at every instruction and raises.
void StopScript(SScriptEnv& env) {
  env.interval = 1;
  if (env.L) lua_sethook(env.L, CountHook, LUA_MASKCOUNT, 1);
}

// Counts work against the running call; false (and the script stopped) once the budget or the
// time is spent.
bool Charge(SScriptEnv& env, int64_t instructions) {
  env.count += instructions;
  if (env.count > env.budget) {
    StopScript(env);
    return false;
  }
  return true;
}

bool TimeSpent(SScriptEnv& env) {
  if (!env.timeSpent && Clock::now() > env.deadline) env.timeSpent = true;
  return env.timeSpent;
}

bool Stopped(SScriptEnv& env) {
  if (env.held || env.closing) return true;
  if (env.entryDepth == 0) return false;
  if (env.count > env.budget) return true;
  if (!TimeSpent(env)) return false;
  StopScript(env);
  return true;
}

// A new string object of a size that Lua asks for: its header and terminator besides the text.
constexpr size_t kStringOverhead = 64;

// The caps apply only while script code runs: the program's own pushes never fail on them,
// so no Lua memory error is ever raised inside C++ frames. Script code pays for what it takes
// from the budget too, so copying large strings over and over ends like a long loop.
void* Allocate(void* ud, void* ptr, size_t osize, size_t nsize) {
  auto* env = static_cast<SScriptEnv*>(ud);
  const size_t old = ptr ? osize : 0;
  if (nsize == 0) {
    std::free(ptr);
    env->used -= old;
    return nullptr;
  }
  const bool grows = nsize > old && env->ScriptRuns();
  if (grows) {
    if (env->used - old + nsize > env->limit) return nullptr;
    // Without a block, osize names the kind of object Lua makes.
    if (!ptr && osize == LUA_TSTRING && nsize > kScriptStringLimit + kStringOverhead) {
      env->stringRefused = true;
      return nullptr;
    }
  }
  void* p = std::realloc(ptr, nsize);
  if (!p) return nullptr;
  env->used = env->used - old + nsize;
  if (grows) Charge(*env, static_cast<int64_t>((nsize - old + kScriptBytesPerInstruction - 1) / kScriptBytesPerInstruction));
  return p;
}

void CountHook(lua_State* L, lua_Debug*) {
  SScriptEnv& env = EnvOf(L);
  if (env.held || env.closing) {
    // A held exception (or the state's end) stops the script at its next instruction, even
    // when the script's own pcall caught the marker.
    lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
    lua_pushlightuserdata(L, &g_marker);
    lua_error(L);
  }
  if (!Charge(env, env.interval)) {
    lua_pushfstring(L, "CLuaState::Call - the script ran more than %I instructions in one call",
                    static_cast<lua_Integer>(env.budget));
    lua_error(L);
  }
  if (env.entryDepth > 0 && TimeSpent(env)) {
    StopScript(env);
    lua_pushfstring(L, "CLuaState::Call - the script ran longer than %d ms in one call", static_cast<int>(env.timeLimit.count()));
    lua_error(L);
  }
}

// Results of RunNative besides a result count.
constexpr int kRaiseMessage = -1;  // a script error: its message is on top
constexpr int kRaiseHeld = -2;     // a C++ exception is held: the marker is on top

// Runs a native function on the state. Every C++ exception stays in here: its frames are all
// left when this returns, so the caller may raise a Lua error.
int RunNative(lua_State* L, ScriptFunction function) noexcept {
  SScriptEnv& env = EnvOf(L);
  const bool saved = env.inNative;
  env.inNative = true;
  int result = 0;
  bool scriptError = false;
  std::string message;
  try {
    CLuaState state(L);
    result = function(&state);
    if (result < 0 || result > state.GetTop()) throw CException(0, "LuaDispatch - a native function reported a wrong result count");
  } catch (const CScriptError& e) {
    scriptError = true;
    message = e.Message();
  } catch (...) {
    if (!env.held) env.held = std::current_exception();
    result = kRaiseHeld;
  }
  // Pushed while still counted as native, so that the push cannot fail on the cap.
  if (lua_checkstack(L, 1)) {
    if (scriptError) {
      lua_pushlstring(L, message.data(), message.size());
      result = kRaiseMessage;
    } else if (result == kRaiseHeld) {
      lua_pushlightuserdata(L, &g_marker);
    }
  } else if (scriptError || result == kRaiseHeld) {
    result = kRaiseHeld;
    if (!env.held) env.held = std::make_exception_ptr(CException(0, "LuaDispatch - script stack overflow"));
  }
  env.inNative = saved;
  return result;
}

int LuaDispatch(lua_State* L);

ScriptFunction ScriptFunctionAt(lua_State* L, int index) {
  if (lua_tocfunction(L, index) != LuaDispatch || !lua_checkstack(L, 1)) return nullptr;
  if (!lua_getupvalue(L, index, 1)) return nullptr;
  auto function = reinterpret_cast<ScriptFunction>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return function;
}

// The global that names the report handler.
constexpr const char* kReportGlobal = "_ERRORMESSAGE";

// The program's report handler: the native function it installs as the global (anything else
// installs none). The global itself is the script's to change.
void KeepReportHandler(lua_State* L, int index) { EnvOf(L).report = ScriptFunctionAt(L, index); }

int LuaDispatch(lua_State* L) {
  SScriptEnv& env = EnvOf(L);
  if (env.held) {
    lua_pushlightuserdata(L, &g_marker);
    return lua_error(L);
  }
  // Script code that runs outside a call from the program or inside a native function (a
  // finalizer started by the collector) may not reenter the program.
  if (env.entryDepth == 0 || env.inNative || env.closing) {
    lua_pushliteral(L, "LuaDispatch - native functions cannot be called here");
    return lua_error(L);
  }
  auto function = reinterpret_cast<ScriptFunction>(lua_touserdata(L, lua_upvalueindex(1)));
  if (lua_type(L, lua_upvalueindex(2)) != LUA_TNONE) {
    luaL_checkstack(L, 1, nullptr);
    lua_pushvalue(L, lua_upvalueindex(2));
  }
  const int result = RunNative(L, function);
  if (result >= 0) return result;
  return lua_error(L);
}

// The message handler of every protected call: the held exception's marker passes as it is;
// any other error goes to the report handler, which throws the report (held like any other
// exception).
int MessageHandler(lua_State* L) {
  if (lua_touserdata(L, 1) == &g_marker) return 1;
  ScriptFunction handler = EnvOf(L).report;
  if (!handler) return 1;
  lua_settop(L, 1);
  if (RunNative(L, handler) == kRaiseHeld) return 1;
  lua_settop(L, 1);
  return 1;
}

// One call from the program into the script.
class CEntry {
 public:
  CEntry(lua_State* L, SScriptEnv& env) : m_env(env), m_saved(env.inNative) {
    env.inNative = false;
    if (env.entryDepth++ == 0) {
      env.count = 0;
      env.interval = kHookInterval;
      env.deadline = Clock::now() + env.timeLimit;
      env.timeSpent = false;
      env.stringRefused = false;
      lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookInterval);
    }
  }
  ~CEntry() {
    --m_env.entryDepth;
    m_env.inNative = m_saved;
  }

 private:
  SScriptEnv& m_env;
  bool m_saved;
};

}  // namespace

std::unique_ptr<CLuaState> CLuaState::Create(int stackSize) {
  auto env = std::make_unique<SScriptEnv>();
  lua_State* L = lua_newstate(Allocate, env.get());
  if (!L) throw CException(0, "CLuaState::Create - no memory for a script state");
  env->L = L;
  *static_cast<SScriptEnv**>(lua_getextraspace(L)) = env.release();
  lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookInterval);
  lua_checkstack(L, std::clamp(stackSize, 0, 100000));
  return std::unique_ptr<CLuaState>(new CLuaState(L, false));
}

CLuaState::~CLuaState() {
  if (m_bAttached || !m_pState) return;
  SScriptEnv* env = &EnvOf(m_pState);
  // Scripts cannot give their tables finalizers (setmetatable refuses __gc), so only the
  // program's own run here, and they call no native function.
  env->closing = true;
  lua_sethook(m_pState, CountHook, LUA_MASKCOUNT, 1);
  lua_close(m_pState);
  delete env;
}

void CLuaState::Reserve(int n) const {
  if (!lua_checkstack(m_pState, n)) throw CException(0, "CLuaState - script stack overflow");
}

bool CLuaState::Valid(int index) const {
  const int top = lua_gettop(m_pState);
  return index > 0 ? index <= top : index < 0 && -index <= top;
}

void CLuaState::CheckIndex(int index, const char* operation) const {
  if (!Valid(index))
    throw CException(0, FormatString("CLuaState::%s - index %d outside the stack (top %d)", operation, index,
                                     lua_gettop(m_pState)));
}

int CLuaState::GetTop() const { return lua_gettop(m_pState); }

void CLuaState::SetTop(int index) {
  const int top = lua_gettop(m_pState);
  if (index >= 0) {
    if (index > top) Reserve(index - top);
  } else if (-index - 1 > top) {
    CheckIndex(index, "SetTop");
  }
  lua_settop(m_pState, index);
}

void CLuaState::PushValue(int index) {
  CheckIndex(index, "PushValue");
  Reserve(1);
  lua_pushvalue(m_pState, index);
}

void CLuaState::Remove(int index) {
  CheckIndex(index, "Remove");
  lua_remove(m_pState, index);
}

int CLuaState::AbsIndex(int index) const {
  CheckIndex(index, "AbsIndex");
  return lua_absindex(m_pState, index);
}

int CLuaState::Type(int index) const {
  if (!Valid(index)) return kLuaNone;
  switch (lua_type(m_pState, index)) {
    case LUA_TNIL: return kLuaNil;
    case LUA_TBOOLEAN: return kLuaBoolean;
    case LUA_TNUMBER:
      return lua_isinteger(m_pState, index) || IntegralFloat(lua_tonumber(m_pState, index)) ? kLuaNumber : kLuaFloat;
    case LUA_TSTRING: return kLuaString;
    case LUA_TTABLE: return kLuaTable;
    case LUA_TFUNCTION: return kLuaFunction;
    case LUA_TTHREAD: return kLuaThread;
    default: return kLuaUserData;
  }
}

const char* CLuaState::TypeName(int index) const {
  switch (Type(index)) {
    case kLuaNone: return "no value";
    case kLuaFloat: return "float";
    default: return lua_typename(m_pState, lua_type(m_pState, index));
  }
}

bool CLuaState::IsFloat(int index) const {
  return Valid(index) && lua_type(m_pState, index) == LUA_TNUMBER && !lua_isinteger(m_pState, index);
}

bool CLuaState::IsString(int index) const { return Valid(index) && lua_isstring(m_pState, index); }

bool CLuaState::IsCFunction(int index) const { return Valid(index) && lua_iscfunction(m_pState, index); }

int CLuaState::ToNumber(int index) const {
  if (!Valid(index)) return 0;
  int isInteger = 0;
  const lua_Integer i = lua_tointegerx(m_pState, index, &isInteger);
  if (isInteger) return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(i)));
  if (lua_type(m_pState, index) == LUA_TNUMBER) {
    const double d = lua_tonumber(m_pState, index);
    if (IntegralFloat(d)) return Low32(d);
  }
  return 0;
}

int64_t CLuaState::ToInteger(int index) const {
  if (!Valid(index)) return 0;
  int isInteger = 0;
  const lua_Integer i = lua_tointegerx(m_pState, index, &isInteger);
  return isInteger && lua_type(m_pState, index) == LUA_TNUMBER ? static_cast<int64_t>(i) : 0;
}

double CLuaState::ToFloat(int index) const { return Valid(index) ? lua_tonumberx(m_pState, index, nullptr) : 0.0; }

const char* CLuaState::ToString(int index) const {
  return IsString(index) ? lua_tostring(m_pState, index) : nullptr;
}

void CLuaState::PushNumber(int value) {
  Reserve(1);
  lua_pushinteger(m_pState, value);
}

void CLuaState::PushInteger(int64_t value) {
  Reserve(1);
  lua_pushinteger(m_pState, static_cast<lua_Integer>(value));
}

void CLuaState::PushFloat(double value) {
  Reserve(1);
  lua_pushnumber(m_pState, value);
}

void CLuaState::PushString(const char* text) {
  Reserve(1);
  lua_pushstring(m_pState, text ? text : "");
}

void CLuaState::PushString(const std::string& text) {
  Reserve(1);
  lua_pushlstring(m_pState, text.data(), text.size());
}

std::string_view CLuaState::ToStringView(int index) const {
  if (!IsString(index)) return {};
  size_t length = 0;
  const char* text = lua_tolstring(m_pState, index, &length);
  return {text, length};
}

bool CLuaState::ToBoolean(int index) const { return Valid(index) && lua_toboolean(m_pState, index) != 0; }

const void* CLuaState::ToPointer(int index) const { return Valid(index) ? lua_topointer(m_pState, index) : nullptr; }

void CLuaState::PushBoolean(bool value) {
  Reserve(1);
  lua_pushboolean(m_pState, value ? 1 : 0);
}

void CLuaState::PushNil() {
  Reserve(1);
  lua_pushnil(m_pState);
}

void CLuaState::NewTable() {
  Reserve(1);
  lua_newtable(m_pState);
}

void CLuaState::GetTable(int table) {
  CheckIndex(table, "GetTable");
  CheckIndex(-1, "GetTable");
  if (lua_type(m_pState, table) != LUA_TTABLE) throw CException(0, "CLuaState::GetTable - no table");
  lua_rawget(m_pState, table);
}

void CLuaState::SetTable(int table) {
  CheckIndex(table, "SetTable");
  CheckIndex(-2, "SetTable");
  if (lua_type(m_pState, table) != LUA_TTABLE) throw CException(0, "CLuaState::SetTable - no table");
  const int keyType = lua_type(m_pState, -2);
  if (keyType == LUA_TNIL || (keyType == LUA_TNUMBER && std::isnan(lua_tonumber(m_pState, -2))))
    throw CException(0, "CLuaState::SetTable - the key is nil or NaN");
  lua_rawset(m_pState, table);
}

void CLuaState::GetGlobal(const char* name) {
  Reserve(2);
  lua_rawgeti(m_pState, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushstring(m_pState, name);
  lua_rawget(m_pState, -2);
  lua_remove(m_pState, -2);
}

void CLuaState::SetGlobal(const char* name) {
  CheckIndex(-1, "SetGlobal");
  Reserve(3);
  if (name && std::strcmp(name, kReportGlobal) == 0) KeepReportHandler(m_pState, lua_gettop(m_pState));
  lua_rawgeti(m_pState, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushstring(m_pState, name);
  lua_pushvalue(m_pState, -3);
  lua_rawset(m_pState, -3);
  lua_pop(m_pState, 2);
}

void CLuaState::SetGlobals() {
  if (!IsTable(-1)) throw CException(0, "CLuaState::SetGlobals - no table");
  Reserve(2);
  lua_pushstring(m_pState, kReportGlobal);
  lua_rawget(m_pState, -2);
  KeepReportHandler(m_pState, lua_gettop(m_pState));
  lua_pop(m_pState, 1);
  lua_rawseti(m_pState, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
}

int CLuaState::PushGlobalTable(const char* name) {
  GetGlobal(name);
  if (!IsTable(-1)) {
    Pop(1);
    NewTable();
    PushValue(-1);
    SetGlobal(name);
  }
  return GetTop();
}

std::vector<SScriptKey> CLuaState::SortedKeys(int table) const {
  CheckIndex(table, "SortedKeys");
  if (lua_type(m_pState, table) != LUA_TTABLE) throw CException(0, "CLuaState::SortedKeys - no table");
  table = lua_absindex(m_pState, table);
  Reserve(3);
  std::vector<SScriptKey> keys;
  lua_pushnil(m_pState);
  // Nothing runs during the walk and keys are only copied (never converted in place), so
  // lua_next cannot fail.
  while (lua_next(m_pState, table)) {
    SScriptKey key;
    key.type = Type(-2);
    if (lua_type(m_pState, -2) == LUA_TNUMBER) {
      key.integer = lua_isinteger(m_pState, -2);
      key.intValue = key.integer ? lua_tointeger(m_pState, -2) : 0;
      key.floatValue = lua_tonumber(m_pState, -2);
    } else if (key.type == kLuaString) {
      size_t length = 0;
      const char* text = lua_tolstring(m_pState, -2, &length);
      key.text.assign(text, length);
    }
    keys.push_back(std::move(key));
    lua_pop(m_pState, 1);
  }
  auto rank = [](const SScriptKey& k) { return k.type == kLuaNumber || k.type == kLuaFloat ? 0 : k.type == kLuaString ? 1 : 2; };
  std::stable_sort(keys.begin(), keys.end(), [&](const SScriptKey& a, const SScriptKey& b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb;
    if (ra == 0) return a.integer && b.integer ? a.intValue < b.intValue : a.floatValue < b.floatValue;
    if (ra == 1) return a.text < b.text;
    return false;
  });
  return keys;
}

void CLuaState::PushKey(const SScriptKey& key) {
  Reserve(1);
  if (key.type == kLuaNumber || key.type == kLuaFloat) {
    if (key.integer)
      lua_pushinteger(m_pState, key.intValue);
    else
      lua_pushnumber(m_pState, key.floatValue);
  } else if (key.type == kLuaString) {
    lua_pushlstring(m_pState, key.text.data(), key.text.size());
  } else {
    lua_pushnil(m_pState);
  }
}

void CLuaState::SetTagMethod(int tag, const char* event) {
  if (tag != kLuaNil) throw CException(0, "CLuaState::SetTagMethod - only the nil tag takes methods");
  if (!IsFunction(-1)) throw CException(0, "CLuaState::SetTagMethod - no function");
  Reserve(4);
  const int function = lua_gettop(m_pState);
  lua_pushnil(m_pState);
  if (!lua_getmetatable(m_pState, -1)) lua_newtable(m_pState);
  lua_pushfstring(m_pState, "__%s", event);
  lua_pushvalue(m_pState, function);
  lua_rawset(m_pState, -3);
  lua_setmetatable(m_pState, -2);
  lua_settop(m_pState, function - 1);
}

bool CLuaState::GetStack(int level) const {
  lua_Debug ar;
  return lua_getstack(m_pState, level, &ar) != 0;
}

bool CLuaState::GetInfo(int level, SLuaDebug& out) const {
  lua_Debug ar;
  if (!lua_getstack(m_pState, level, &ar) || !lua_getinfo(m_pState, "Slun", &ar)) return false;
  out.what = ar.what ? ar.what : "";
  out.name = ar.name ? ar.name : "";
  out.shortSource = ar.short_src;
  out.lineDefined = ar.linedefined;
  out.currentLine = ar.currentline;
  return true;
}

int CLuaState::CountStackLevels() const {
  // A level is found by walking from the innermost one, so a deep stack (runaway recursion)
  // is measured by doubling and halving rather than level by level.
  if (!GetStack(0)) return 0;
  int found = 0, missing = 1;
  while (GetStack(missing)) {
    found = missing;
    missing *= 2;
  }
  while (missing - found > 1) {
    const int mid = found + (missing - found) / 2;
    (GetStack(mid) ? found : missing) = mid;
  }
  return found + 1;
}

void CLuaState::Error(const std::string& message) {
  if (EnvOf(m_pState).inNative) throw CScriptError(message);
  RaiseReport(message);
}

void CLuaState::RaiseReport(const std::string& message) {
  SScriptEnv& env = EnvOf(m_pState);
  if (ScriptFunction handler = env.report) {
    const int top = lua_gettop(m_pState);
    if (lua_checkstack(m_pState, 1)) {
      lua_pushlstring(m_pState, message.data(), message.size());
      RunNative(m_pState, handler);
      lua_settop(m_pState, top);
    }
  }
  if (env.held) std::rethrow_exception(std::exchange(env.held, nullptr));
  throw CException(0, message);
}

void CLuaState::Fail(int status, int base) {
  SScriptEnv& env = EnvOf(m_pState);
  if (env.held) {
    lua_settop(m_pState, base - 1);
    std::rethrow_exception(std::exchange(env.held, nullptr));
  }
  std::string message;
  if (lua_isstring(m_pState, -1))
    message = lua_tostring(m_pState, -1);
  else
    message = FormatString("(the script raised a %s value)", luaL_typename(m_pState, -1));
  lua_settop(m_pState, base - 1);
  if (status == LUA_ERRMEM) {
    lua_gc(m_pState, LUA_GCCOLLECT);
    if (env.stringRefused)
      message += FormatString(" (a string that a script makes holds at most %zu KiB)", kScriptStringLimit >> 10);
    else
      message += FormatString(" (scripts may hold %zu MiB)", env.limit >> 20);
  }
  RaiseReport(message);
}

void CLuaState::Call(int nargs, int nresults) {
  SScriptEnv& env = EnvOf(m_pState);
  const int function = lua_gettop(m_pState) - nargs;
  if (nargs < 0 || function < 1 || lua_type(m_pState, function) == LUA_TNONE)
    throw CException(0, "CLuaState::Call - no function below the arguments");
  Reserve(std::max(nresults, 0) + 2);
  lua_pushcfunction(m_pState, MessageHandler);
  lua_insert(m_pState, function);
  int status;
  {
    CEntry entry(m_pState, env);
    status = lua_pcall(m_pState, nargs, nresults, function);
  }
  lua_remove(m_pState, function);
  if (status != LUA_OK || env.held) Fail(status, function);
}

void CLuaState::DoString(const char* text, const char* chunkName) {
  DoBuffer(text ? text : "", text ? std::char_traits<char>::length(text) : 0, chunkName);
}

void CLuaState::DoBuffer(const char* data, size_t size, const char* chunkName) {
  Reserve(2);
  const int top = lua_gettop(m_pState);
  if (luaL_loadbufferx(m_pState, data, size, chunkName ? chunkName : "?", "t") != LUA_OK) {
    std::string message = lua_isstring(m_pState, -1) ? lua_tostring(m_pState, -1) : "the chunk could not be loaded";
    lua_settop(m_pState, top);
    RaiseReport(message);
  }
  Call(0, 0);
}

int CLuaState::Ref() {
  CheckIndex(-1, "Ref");
  return luaL_ref(m_pState, LUA_REGISTRYINDEX);
}

void CLuaState::GetRef(int ref) {
  Reserve(1);
  if (ref < 0)
    lua_pushnil(m_pState);
  else
    lua_rawgeti(m_pState, LUA_REGISTRYINDEX, ref);
}

void CLuaState::Unref(int ref) {
  if (ref >= 0) luaL_unref(m_pState, LUA_REGISTRYINDEX, ref);
}

void CLuaState::PushFunction(ScriptFunction function) {
  Reserve(2);
  lua_pushlightuserdata(m_pState, reinterpret_cast<void*>(function));
  lua_pushcclosure(m_pState, LuaDispatch, 1);
}

void CLuaState::PushFunction(ScriptFunction function, const char* carried) {
  Reserve(3);
  lua_pushlightuserdata(m_pState, reinterpret_cast<void*>(function));
  lua_pushstring(m_pState, carried ? carried : "");
  lua_pushcclosure(m_pState, LuaDispatch, 2);
}

void CLuaState::RegisterScriptFunction(const char* name, ScriptFunction function) {
  PushFunction(function);
  SetGlobal(name);
}

ScriptFunction CLuaState::GetScriptFunction(int index) const {
  if (!Valid(index)) return nullptr;
  return ScriptFunctionAt(m_pState, lua_absindex(m_pState, index));
}

int CLuaState::PushNewTable(const char* key) {
  if (key) PushString(key);
  NewTable();
  return GetTop();
}

void CLuaState::SetFields(int table) {
  table = AbsIndex(table);
  for (int count = (GetTop() - table) / 2; count > 0; --count) SetTable(table);
}

void CLuaState::SetLimits(int64_t instructionBudget, size_t memoryLimit, std::chrono::milliseconds timeLimit) {
  SScriptEnv& env = EnvOf(m_pState);
  env.budget = instructionBudget;
  env.limit = memoryLimit;
  env.timeLimit = timeLimit;
}

size_t CLuaState::GetMemoryUsed() const { return EnvOf(m_pState).used; }

CLuaCollectorPause::CLuaCollectorPause(CLuaState& state)
    : m_pState(state.GetState()), m_bWasRunning(lua_gc(m_pState, LUA_GCISRUNNING) != 0) {
  lua_gc(m_pState, LUA_GCSTOP);
}

CLuaCollectorPause::~CLuaCollectorPause() {
  if (m_bWasRunning) lua_gc(m_pState, LUA_GCRESTART);
}

bool ChargeScriptWork(lua_State* state, int64_t instructions) {
  SScriptEnv& env = EnvOf(state);
  if (env.entryDepth == 0) return true;
  if (!Charge(env, instructions)) return false;
  if (TimeSpent(env)) {
    StopScript(env);
    return false;
  }
  return true;
}

bool ScriptCallStopped(lua_State* state) { return Stopped(EnvOf(state)); }

void RaiseBudgetError(lua_State* state, const char* function) {
  SScriptEnv& env = EnvOf(state);
  if (env.timeSpent)
    luaL_error(state, "%s - the call ran longer than %d ms", function, static_cast<int>(env.timeLimit.count()));
  luaL_error(state, "%s - the call ran past the script's budget of %I instructions", function,
             static_cast<lua_Integer>(env.budget));
  std::abort();  // luaL_error does not return
}

}  // namespace NKestrand
