/*
 * Implements checked reads of stack values. Each lua_cast form tests the slot and, on a mismatch,
 * calls Error, which throws CScriptError inside a native function and raises a report otherwise,
 * so it never returns there. GetTableVar pushes a field found by raw lookup and raises the same
 * way when it is missing or of another kind.
 */
#include "kestrand/LuaCast.h"

#include <cstdio>
#include <type_traits>

namespace NKestrand {
namespace {
// Shared by every bad_lua_cast: each what() call overwrites the text of the one before.
char g_castText[64];

[[noreturn]] void BadCast(CLuaState& state, const char* type) {
  state.Error(std::string("Bad lua cast (") + type + ")\n");
}

// Pushes the field when the table is one and the field of the kind.
template <class Key>
bool FetchField(CLuaState& state, int table, Key key, int type) {
  if (!state.IsTable(table)) return false;
  // Made absolute because pushing the key shifts negative indices: table -1 would then name the
  // key.
  table = state.AbsIndex(table);
  if constexpr (std::is_same_v<Key, int>)
    state.PushNumber(key);
  else
    state.PushString(key);
  state.GetTable(table);
  // A missing field reads as nil, so it matches only when nil is the expected kind. On failure the
  // value is popped, leaving the stack unchanged.
  if (state.Type(-1) == type) return true;
  state.Pop(1);
  return false;
}

[[noreturn]] void MissingVariable(CLuaState& state, const char* format, auto key) {
  char text[256];
  // Messages longer than 255 characters are cut.
  std::snprintf(text, sizeof text, format, key);
  state.Error(text);
}
}  // namespace

bad_lua_cast::bad_lua_cast(int position) : m_iPosition(position) {}

const char* bad_lua_cast::what() const noexcept {
  std::snprintf(g_castText, sizeof g_castText, "bad_cast on lua stack position %d", m_iPosition);
  return g_castText;
}

template <>
double lua_cast<double>(CLuaState& state, int position) {
  // A Lua integer such as 3 is refused; only the float subtype passes, 3.0 included.
  if (!state.IsFloat(position)) BadCast(state, "double");
  return state.ToFloat(position);
}

template <>
int lua_cast<int>(CLuaState& state, int position) {
  if (!state.IsNumber(position)) BadCast(state, "int");
  // Integral floats count as numbers too: 3.0 gives 3, and larger values keep their low 32 bits.
  return state.ToNumber(position);
}

template <>
unsigned int lua_cast<unsigned int>(CLuaState& state, int position) {
  if (!state.IsNumber(position)) BadCast(state, "unsigned int");
  return static_cast<unsigned int>(state.ToNumber(position));
}

template <>
const char* lua_cast<const char*>(CLuaState& state, int position) {
  if (!state.IsString(position)) BadCast(state, "const char*");
  return state.ToString(position);
}

bool GetTableVar(CLuaState& state, int table, const char* key, int type) {
  if (key && FetchField(state, table, key, type)) return true;
  // A null key is reported as "(null)" instead of being passed to %s.
  MissingVariable(state, "GetTableVar - variable '%s' does not exist or is of wrong type!", key ? key : "(null)");
}

bool GetTableVar(CLuaState& state, int table, int key, int type) {
  if (FetchField(state, table, key, type)) return true;
  MissingVariable(state, "GetTableVar - variable '%d' does not exist or is of wrong type!", key);
}

}  // namespace NKestrand
