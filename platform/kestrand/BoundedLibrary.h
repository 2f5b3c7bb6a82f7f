#pragma once
// The library functions of the script sandbox whose own C loops no instruction hook reaches,
// in versions that count that work against the budget of the running call, and the base
// functions that would let a script run code the hook cannot stop:
// - string.find, match, gmatch and gsub: a matcher of Lua's patterns of our own that counts
//   every step (a backtracking pattern ends with the budget rather than after hours);
// - string.rep: an empty result whatever the count;
// - table.insert, remove, move, concat, unpack and sort: every element moved, read or
//   compared counts (sort is a heap sort; a comparison of strings also counts their length);
// - setmetatable refuses a metatable with __gc: Lua turns hooks off inside finalizers, so a
//   finalizer of a script could run for ever at any collection or when the state closes;
// - collectgarbage keeps "collect", "step", "count" and "isrunning" and counts a collection
//   by the memory in use; the options that retune or stop the collector are refused;
// - xpcall runs the script's message handler only while the call may go on: Lua runs it inside
//   the error, with hooks off when the count hook raised it, so once the call is stopped
//   (ScriptCallStopped) the error passes the handler as it stands.
// Messages are Lua's own, plus "<function> - the call ran past the script's budget of <n>
// instructions" once the budget is spent.

namespace NKestrand {

class CLuaState;

// Puts the bounded functions into the environment's freshly opened base, string and table
// libraries (the string methods too: strings index the string table).
void InstallBoundedLibrary(CLuaState& environment);

}  // namespace NKestrand
