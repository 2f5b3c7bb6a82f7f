/*
 * Implements the argument readers, result builders and guard that the Global_ natives share. Table
 * readers come in two kinds: ReadPos goes through GetTableVar, whose error names the field, while
 * the Cast readers push each field with PushField and let lua_cast reject it. Readers that push
 * values hold a CLuaStackTop for the scope of their pushes. Each builder leaves one value, a
 * number or a new table, and returns 1. RunGuarded wraps a native so that a CException ends as a
 * script error that is logged and noted.
 */
#include "missions/GlobalArguments.h"

#include "Base/Refusals.h"
#include "Simulation/Map/NavData.h"
#include "kestrand/Exception.h"
#include "kestrand/LuaCast.h"
#include "kestrand/Logging.h"
#include "missions/Mission.h"

using NKestrand::CLuaStackTop;
using NKestrand::lua_cast;

namespace NGlobalArgs {

CMission& CallingMission(CLuaState& state) {
  CMission* mission = CMission::CalledMission();
  // A null mission is sent to state.Error before the dereference below.
  if (!mission) state.Error("CMission::CalledMission - the calling mission is gone");
  return *mission;
}

int32_t Int(CLuaState& state, int position) { return lua_cast<int>(state, position); }

uint32_t Unsigned(CLuaState& state, int position) { return lua_cast<unsigned int>(state, position); }

std::string Text(CLuaState& state, int position) {
  // A copy: the value's own text may go with the stack slot.
  return std::string(lua_cast<const char*>(state, position));
}

// Both number kinds pass, so integer and float values count alike.
bool IsNumberValue(const CLuaState& state, int position) {
  const int type = state.Type(position);
  return type == NKestrand::kLuaNumber || type == NKestrand::kLuaFloat;
}

// The index is made absolute first because every push shifts relative positions: after the first
// push, -1 would name the X value instead of the table.
CMapPos ReadPos(CLuaState& state, int position) {
  CLuaStackTop top(state);
  const int table = state.AbsIndex(position);
  NKestrand::GetTableVar(state, table, "X", NKestrand::kLuaNumber);
  const int32_t x = lua_cast<int>(state, -1);
  NKestrand::GetTableVar(state, table, "Y", NKestrand::kLuaNumber);
  const int32_t y = lua_cast<int>(state, -1);
  // The casts keep only the low 16 bits, so X = 70000 is stored as 4464 (70000 - 65536).
  return CMapPos(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

namespace {
// Pushes the field of the table at the position (nil when the position holds no table).
void PushField(CLuaState& state, int position, const char* key) {
  // Exactly one value is pushed in either case, so the caller's -1 always names it; a nil then
  // fails the integer cast.
  if (!state.IsTable(position)) {
    state.PushNil();
    return;
  }
  const int table = state.AbsIndex(position);
  state.PushString(key);
  state.GetTable(table);
}
}  // namespace

CMapPos ReadPosCast(CLuaState& state, int position) {
  CLuaStackTop top(state);
  const int table = state.AbsIndex(position);
  PushField(state, table, "X");
  const int32_t x = lua_cast<int>(state, -1);
  PushField(state, table, "Y");
  const int32_t y = lua_cast<int>(state, -1);
  return CMapPos(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

void ReadNameCast(CLuaState& state, int position, int32_t& first, int32_t& last) {
  CLuaStackTop top(state);
  const int table = state.AbsIndex(position);
  PushField(state, table, "FN");
  first = lua_cast<int>(state, -1);
  PushField(state, table, "LN");
  last = lua_cast<int>(state, -1);
}

bool IsSeaPos(CMapPos pos) {
  const CNavData* nav = GetNavData();
  return nav && nav->IsSea(pos);
}

// The position may be relative here, because PushField makes it absolute before pushing the key.
bool FieldIsNil(CLuaState& state, int position, const char* key) {
  CLuaStackTop top(state);
  PushField(state, position, key);
  return state.IsNil(-1);
}

// Keys start at 1 and rise by one. The stack guard inside the loop drops each fetched value before
// the next key is pushed. For example, {3, 5, "x", 7} gives [3, 5], and a limit of 0 gives an
// empty list.
std::vector<int32_t> ReadList(CLuaState& state, int position, size_t limit) {
  std::vector<int32_t> values;
  if (!state.IsTable(position)) return values;
  const int table = state.AbsIndex(position);
  while (values.size() < limit) {
    CLuaStackTop top(state);
    state.PushNumber(static_cast<int32_t>(values.size() + 1));
    state.GetTable(table);
    if (!IsNumberValue(state, -1)) break;
    values.push_back(state.ToNumber(-1));
  }
  return values;
}

// For example, {0, 3, 9} gives bits 0 and 3, which is 0x09, and 9 is dropped. A value of -1
// becomes 31 after the modulo and is dropped too. An empty table gives 0, not 0xFF.
uint8_t ReadNationMask(CLuaState& state) {
  if (!state.IsTable(-1)) return 0xFF;
  uint8_t mask = 0;
  for (const int32_t nation : ReadList(state, -1, SIZE_MAX)) {
    const uint32_t bit = static_cast<uint32_t>(nation) % 32u;
    if (bit < 8) mask = static_cast<uint8_t>(mask | (1u << bit));
  }
  return mask;
}

int PushNumber(CLuaState& state, int32_t value) {
  state.PushNumber(value);
  return 1;
}

// The handle bits are pushed as a signed number, so 0xFFFFFFFF reaches the script as -1.
int PushHandle(CLuaState& state, uint32_t value) { return PushNumber(state, static_cast<int32_t>(value)); }

// PushNewTable gives the new table's index, and SetFields stores the key/value pairs pushed after
// it.
int PushPos(CLuaState& state, CMapPos pos) {
  const int table = state.PushNewTable();
  state.PushString("X");
  state.PushNumber(pos.x);
  state.PushString("Y");
  state.PushNumber(pos.y);
  state.SetFields(table);
  return 1;
}

int PushName(CLuaState& state, int32_t first, int32_t last) {
  const int table = state.PushNewTable();
  state.PushString("FN");
  state.PushNumber(first);
  state.PushString("LN");
  state.PushNumber(last);
  state.SetFields(table);
  return 1;
}

namespace {
// Keys begin at 0, while ReadList reads from 1. The size field is written after the elements, so
// an empty vector gives a table that holds only size = 0.
template <class T, class FPush>
int PushList(CLuaState& state, const std::vector<T>& values, FPush push) {
  const int table = state.PushNewTable();
  for (size_t i = 0; i < values.size(); ++i) {
    state.PushNumber(static_cast<int32_t>(i));
    push(values[i]);
    state.SetFields(table);
  }
  state.PushString("size");
  state.PushNumber(static_cast<int32_t>(values.size()));
  state.SetFields(table);
  return 1;
}
}  // namespace

int PushIntList(CLuaState& state, const std::vector<int32_t>& values) {
  return PushList(state, values, [&](int32_t v) { state.PushNumber(v); });
}

int PushHandleList(CLuaState& state, const std::vector<uint32_t>& values) {
  return PushList(state, values, [&](uint32_t v) { state.PushNumber(static_cast<int32_t>(v)); });
}

int PushFloatList(CLuaState& state, const std::vector<double>& values) {
  return PushList(state, values, [&](double v) { state.PushFloat(v); });
}

// One refusal object is shared by every guarded call. A CScriptError is logged, noted and rethrown
// unchanged. A CException is turned into a script error from a copy of its text, raised only after
// the catch block has ended. Any other exception passes through untouched.
int RunGuarded(CLuaState* state, NKestrand::ScriptFunction function) {
  static CRefusal s_Failed("ScriptFunctions", "a script function failed");
  std::string failure;
  try {
    return function(state);
  } catch (const NKestrand::CScriptError& error) {
    NKestrand::Log().Printf(1, "script function failed: %s\n", error.Message().c_str());
    s_Failed.Note(error.Message());
    throw;
  } catch (const CException& exception) {
    failure = exception.Text();
  }
  NKestrand::Log().Printf(1, "script function failed: %s\n", failure.c_str());
  s_Failed.Note(failure);
  state->Error(failure);
}

}  // namespace NGlobalArgs
