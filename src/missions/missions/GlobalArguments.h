#pragma once
// What the world-wide Global_ functions share: reading their arguments (checked casts,
// position tables, number lists, nation masks), building their results (handles, positions,
// lists), and the guard every one of them runs inside. A script is outside input: each
// function reads and checks everything before its first change, and a failure, whether a
// script error of its own or a CException of the world (strict access to a stale handle), ends
// as a script error with the environment's report and a log line, never on the crash path.

#include <cstdint>
#include <string>
#include <vector>

#include "Simulation/Map/MapPos.h"
#include "kestrand/LuaState.h"

class CMission;

namespace NGlobalArgs {

using NKestrand::CLuaState;

// The stack position of argument k (1-based) of a function with n arguments.
constexpr int Arg(int n, int k) { return -(n - k + 1); }

// The mission whose handler runs; a script error when its element is gone while the call runs
// (and the handler's exception when no mission is being called).
CMission& CallingMission(CLuaState& state);

// Strict access to the object of kind H behind a handle value: a stale handle, or a value of
// another kind, throws the handle class's own text (the guard makes it a script error).
template <class H>
auto& Strict(uint32_t value) {
  H handle;
  handle.Assign(value);
  return *handle.operator->();
}

// Checked reads (the "Bad lua cast" errors).
int32_t Int(CLuaState& state, int position);
uint32_t Unsigned(CLuaState& state, int position);
std::string Text(CLuaState& state, int position);
bool IsNumberValue(const CLuaState& state, int position);

// The fields X and Y of the table at the position, each read through GetTableVar (a missing
// or non-number field is the script error naming it), stored as signed 16-bit values.
CMapPos ReadPos(CLuaState& state, int position);
// The fields X and Y of the table at the position read with the integer cast (a missing or
// non-number field, or no table, is "Bad lua cast (int)"), stored as signed 16-bit values.
CMapPos ReadPosCast(CLuaState& state, int position);
// The fields FN and LN of a name table read with the integer cast (a missing or non-number
// field, or no table, is "Bad lua cast (int)").
void ReadNameCast(CLuaState& state, int position, int32_t& first, int32_t& last);
// A position on a water cell of the sea chart (never without navigation data).
bool IsSeaPos(CMapPos pos);

// Whether the field `key` of the table at the position is nil (also when it holds no table).
bool FieldIsNil(CLuaState& state, int position, const char* key);

// The numbers of the table at the position at keys 1, 2, ..., read without a check: the first
// value that is no number ends the list, and so does the limit. A position that holds no table
// gives no number.
std::vector<int32_t> ReadList(CLuaState& state, int position, size_t limit);

// The nation mask of an optional table of nation numbers as the last argument: bit n for each
// listed nation n below 8 (n taken modulo 32); 255 without a table.
uint8_t ReadNationMask(CLuaState& state);
// Whether a nation byte counts for the mask (bit nation mod 32; a town without nation never).
inline bool InMask(uint8_t mask, uint8_t nation) { return (nation % 32u) < 8 && ((mask >> (nation % 32u)) & 1u) != 0; }

// Results; each gives the number of values pushed.
int PushNumber(CLuaState& state, int32_t value);
int PushHandle(CLuaState& state, uint32_t value);
int PushPos(CLuaState& state, CMapPos pos);
// A name table: the first-name index at FN, the last-name index at LN.
int PushName(CLuaState& state, int32_t first, int32_t last);
// A list table: values at keys 0, 1, ... and their count at `size`.
int PushIntList(CLuaState& state, const std::vector<int32_t>& values);
int PushHandleList(CLuaState& state, const std::vector<uint32_t>& values);
int PushFloatList(CLuaState& state, const std::vector<double>& values);

// Runs a native inside the guard: a script error is logged and goes on; a CException of the
// world becomes a script error with its text (and a log line), so that it reaches the report.
int RunGuarded(CLuaState* state, NKestrand::ScriptFunction function);

}  // namespace NGlobalArgs

// The guarded form of a native, for the vocabulary's rows.
template <NKestrand::ScriptFunction F>
int Guarded(NKestrand::CLuaState* state) {
  return NGlobalArgs::RunGuarded(state, F);
}
