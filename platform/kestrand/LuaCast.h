#pragma once
// Checked reads of script values: each form tests the value at a stack position and raises a
// script error with its message when the value is of another kind. GetTableVar reads a
// table's field of an expected kind the same way.

#include <exception>

#include "kestrand/LuaState.h"

namespace NKestrand {

// The exception of a stack position that could not be read; its text lives in one shared
// buffer.
class bad_lua_cast : public std::exception {
 public:
  explicit bad_lua_cast(int position);
  int Position() const { return m_iPosition; }
  const char* what() const noexcept override;

 private:
  int m_iPosition;
};

template <class T>
T lua_cast(CLuaState& state, int position);
// "Bad lua cast (double)\n" unless a float.
template <>
double lua_cast<double>(CLuaState& state, int position);
// "Bad lua cast (int)\n" unless a number (an integer or an integral float): its low 32 bits.
template <>
int lua_cast<int>(CLuaState& state, int position);
// "Bad lua cast (unsigned int)\n", as int.
template <>
unsigned int lua_cast<unsigned int>(CLuaState& state, int position);
// "Bad lua cast (const char*)\n" unless a string or a number.
template <>
const char* lua_cast<const char*>(CLuaState& state, int position);

// Pushes the field `key` of the table at the absolute position `table` when it is of the
// kind `type` (ELuaType) and gives true; otherwise raises "GetTableVar - variable '%s' does
// not exist or is of wrong type!" (a missing field is nil).
bool GetTableVar(CLuaState& state, int table, const char* key, int type);
bool GetTableVar(CLuaState& state, int table, int key, int type);

}  // namespace NKestrand
