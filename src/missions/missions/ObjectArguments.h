#pragma once
// What the object families of the script interface (Player_, Town_, Office_, ...) share on top
// of GlobalArguments.h: a handle argument assigned to its kind (a value of another kind is the
// unset handle of that kind) and the strict access to the object behind it, which fails with
// the handle class's own text. Every family row runs inside Guarded<>, so such a failure ends
// in the environment's report and a log line.

#include "Simulation/Haendler.h"
#include "missions/GlobalArguments.h"

namespace NObjectArgs {

using NKestrand::CLuaState;

// A handle argument read with the integer cast.
template <class H>
H IntHandle(CLuaState& state, int position) {
  H handle;
  handle.Assign(static_cast<uint32_t>(NGlobalArgs::Int(state, position)));
  return handle;
}

// A handle argument read with the unsigned cast.
template <class H>
H UnsignedHandle(CLuaState& state, int position) {
  H handle;
  handle.Assign(NGlobalArgs::Unsigned(state, position));
  return handle;
}

// The object behind the handle; throws the handle's failure for an unset or stale one.
template <class H>
typename H::Object& Strict(H handle) {
  return *handle.operator->();
}

// The human player's trader record with strict access.
inline CHaendler& StrictPlayer() { return Strict(GetPlayerHandle()); }

}  // namespace NObjectArgs
