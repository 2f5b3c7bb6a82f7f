#pragma once
// The script state as the game sees it: a thin wrapper over one Lua 5.4 state. An owning
// wrapper is an environment of the script manager; a borrowing one is what every native
// function receives for the call it serves.
//
// Rules that keep a hostile or broken script from harming the program:
// - Every call from the program into a script is protected (lua_pcall with the report
//   handler as message handler); a failure leaves as a C++ exception once pcall has returned.
// - Native functions run inside the dispatch, which catches every C++ exception: a script
//   error raised by the native becomes a Lua error only after the native's C++ frames are
//   left, any other exception is held and thrown again, unchanged, after the pcall.
// - Table and global access from the program is raw, so a script's metatables never run
//   inside C++ frames; indexes outside the stack read as no value.
// - Each call from the program into a script has an instruction budget, and the state a
//   memory cap while script code runs; passing either is a script error. The loops of the
//   library functions and the memory script code takes count against the budget too, and a
//   wall-clock limit per call ends what no count sees (see docs/scripting.md). A stopped call
//   stays stopped: no script code runs in it any more, whatever the script catches.
// - The report handler is the native function that the program installs as the global
//   _ERRORMESSAGE (SetGlobal, SetGlobals); a script that assigns the global changes the global
//   only.
// - Chunks load as text only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

namespace NKestrand {

class CLuaState;

// A native function of the script interface: reads its arguments from the stack, pushes its
// results and returns how many it pushed.
using ScriptFunction = int (*)(CLuaState* state);

// The kinds of script values as the game numbers them. A number is an integer or an
// integral float; any other float is a float.
enum ELuaType : int {
  kLuaNone = -1,
  kLuaUserData = 0,
  kLuaNil = 1,
  kLuaNumber = 2,
  kLuaFloat = 3,
  kLuaString = 4,
  kLuaTable = 5,
  kLuaFunction = 6,
  kLuaBoolean = 7,
  kLuaThread = 8,
};

// Instructions one call from the program into a script may run (nested calls share it), and
// the memory the state may hold while script code runs.
inline constexpr int64_t kScriptInstructionBudget = 10'000'000;
inline constexpr size_t kScriptMemoryLimit = size_t{64} << 20;
// The longest string script code may make: it bounds what one instruction can cost (comparing
// or converting a string is not counted).
inline constexpr size_t kScriptStringLimit = size_t{1} << 20;
// Bytes of memory that script code takes for one instruction of the budget.
inline constexpr size_t kScriptBytesPerInstruction = 64;
// The wall-clock time one call may take, for the work that no count sees (strings compared or
// converted at every instruction); no script within the budget comes near it.
inline constexpr std::chrono::milliseconds kScriptTimeLimit{2000};

// Work of a library function that no instruction hook sees (its own loop), in instructions,
// counted against the budget of the running call. False once the budget (or the time) is
// spent: the function then calls RaiseBudgetError, and the script is stopped at its next
// instruction whatever its pcall catches. Outside calls from the program nothing is counted.
bool ChargeScriptWork(lua_State* state, int64_t instructions);
// Raises the Lua error "<function> - the call ran past the script's budget of <n>
// instructions" (or of its time); for library functions written as plain Lua C functions.
[[noreturn]] void RaiseBudgetError(lua_State* state, const char* function);
// Whether the running call is stopped: its budget or its time spent, an exception of a native
// function held, or the state closing. A stopped call runs no more script code, not even a
// script's message handler: Lua runs that inside the error, and for an error of the count hook
// with hooks off, where nothing could end it.
bool ScriptCallStopped(lua_State* state);

// A script error raised by a native function (CLuaState::Error); the dispatch turns it into a
// Lua error once the native's frames are left. Never escapes the dispatch.
class CScriptError {
 public:
  explicit CScriptError(std::string message) : m_message(std::move(message)) {}
  const std::string& Message() const { return m_message; }

 private:
  std::string m_message;
};

// One level of the script call stack.
struct SLuaDebug {
  std::string what;         // "Lua", "C" or "main"
  std::string name;         // empty when the level has no name
  std::string shortSource;  // the chunk's short name
  int lineDefined = -1;
  int currentLine = -1;
};

// A key of a table, copied out so that the table can change while the keys are used.
struct SScriptKey {
  int type = kLuaNone;  // kLuaNumber or kLuaFloat (both numbers), kLuaString, or another kind
  bool integer = false;
  int64_t intValue = 0;
  double floatValue = 0.0;
  std::string text;
};

class CLuaState {
 public:
  // Borrows a running state.
  explicit CLuaState(lua_State* state) : m_pState(state), m_bAttached(true) {}
  ~CLuaState();
  CLuaState(const CLuaState&) = delete;
  CLuaState& operator=(const CLuaState&) = delete;

  // A new state of its own, with room for stackSize values.
  static std::unique_ptr<CLuaState> Create(int stackSize);

  lua_State* GetState() const { return m_pState; }
  bool IsAttached() const { return m_bAttached; }

  // Stack. SetTop(-n) drops values as lua_settop does; an index outside the stack is a
  // program fault (CException).
  int GetTop() const;
  void SetTop(int index);
  void Pop(int n) { SetTop(-n - 1); }
  void PushValue(int index);
  void Remove(int index);
  // The absolute position of a stack index.
  int AbsIndex(int index) const;

  // Tests; an index outside the stack reads as no value.
  int Type(int index) const;
  const char* TypeName(int index) const;
  bool IsNumber(int index) const { return Type(index) == kLuaNumber; }
  bool IsFloat(int index) const;
  // A string or a number (which reads as its text).
  bool IsString(int index) const;
  bool IsCFunction(int index) const;
  bool IsFunction(int index) const { return Type(index) == kLuaFunction; }
  bool IsTable(int index) const { return Type(index) == kLuaTable; }
  bool IsNil(int index) const { return Type(index) == kLuaNil; }

  // Reads. ToNumber gives the low 32 bits of an integer, of an integral float or of a
  // numeric string, otherwise 0. ToString converts a number in place.
  int ToNumber(int index) const;
  // The whole 64 bits of an integer (or of an integral float within their range), else 0.
  int64_t ToInteger(int index) const;
  double ToFloat(int index) const;
  const char* ToString(int index) const;
  // The bytes of a string (a number reads as its text), embedded zeros included; empty for
  // another kind.
  std::string_view ToStringView(int index) const;
  bool ToBoolean(int index) const;
  // The identity of a table (or another collectable value); null for plain values.
  const void* ToPointer(int index) const;

  // Pushes.
  void PushNumber(int value);
  void PushInteger(int64_t value);
  void PushFloat(double value);
  void PushString(const char* text);
  void PushString(const std::string& text);
  void PushNil();
  void PushBoolean(bool value);

  // Tables and globals, raw: a script's metatables are never run from here. GetTable
  // replaces the key on top by the value; SetTable pops a key and a value (a nil or NaN key
  // is a program fault).
  void NewTable();
  void GetTable(int table);
  void SetTable(int table);
  void GetGlobal(const char* name);
  void SetGlobal(const char* name);
  // Pops a table and makes it the globals table of the state.
  void SetGlobals();
  // Pushes the global table `name`, first making a new one when the global is no table;
  // gives its position.
  int PushGlobalTable(const char* name);
  // The keys of the table at the index: numbers ascending, then strings bytewise, then other
  // kinds in traversal order. Lua seeds its hash order per state, so walks whose order
  // matters use this.
  std::vector<SScriptKey> SortedKeys(int table) const;
  // Pushes a key of SortedKeys (a key of another kind pushes nil).
  void PushKey(const SScriptKey& key);

  // Metamethods by the type of a value: the type code of the value, and (for nil) the
  // function on top set as the handler of an event ("add", "sub", "mul", "div", "lt").
  int Tag(int index) const { return Type(index); }
  void SetTagMethod(int tag, const char* event);

  // Debugging: whether the call level exists, its facts ("Slun"), and the number of levels.
  bool GetStack(int level) const;
  bool GetInfo(int level, SLuaDebug& out) const;
  int CountStackLevels() const;

  // Raises a script error with the text. Inside a native function the dispatch raises it
  // once the native's frames are left; elsewhere the report handler turns it into its
  // CException at once. Never returns.
  [[noreturn]] void Error(const std::string& message);

  // Calls into the script, each protected. Call: the function below its nargs arguments,
  // leaving nresults results. The chunk forms load text only.
  void Call(int nargs, int nresults);
  void DoString(const char* text, const char* chunkName);
  void DoBuffer(const char* data, size_t size, const char* chunkName);

  // References to values (kept until Unref), -2 being none; Ref pops the value.
  static constexpr int kNoRef = -2;
  int Ref();
  // Pushes the value of a reference, nil for none.
  void GetRef(int ref);
  void Unref(int ref);

  // Native functions: a closure over the dispatch holding the function's address. The form
  // with a carried text pushes that text as the last argument of every call.
  void PushFunction(ScriptFunction function);
  void PushFunction(ScriptFunction function, const char* carried);
  void RegisterScriptFunction(const char* name, ScriptFunction function);
  // The native function of a dispatch closure at the index, or null.
  ScriptFunction GetScriptFunction(int index) const;

  // Table results: pushes the key (when given) and a new table, giving the table's position;
  // SetFields stores the key/value pairs above that position into it.
  int PushNewTable(const char* key = nullptr);
  void SetFields(int table);

  // The limits of this state (the named constants unless a caller sets others).
  void SetLimits(int64_t instructionBudget, size_t memoryLimit,
                 std::chrono::milliseconds timeLimit = kScriptTimeLimit);
  size_t GetMemoryUsed() const;

 private:
  CLuaState(lua_State* state, bool attached) : m_pState(state), m_bAttached(attached) {}
  void Reserve(int n) const;
  bool Valid(int index) const;
  void CheckIndex(int index, const char* operation) const;
  [[noreturn]] void RaiseReport(const std::string& message);
  [[noreturn]] void Fail(int status, int base);

  lua_State* m_pState;
  bool m_bAttached;
};

// Keeps the collector from running while it lives, for a walk that must find the same tables
// twice (weak tables lose entries at collections); restarts it only when it was running.
class CLuaCollectorPause {
 public:
  explicit CLuaCollectorPause(CLuaState& state);
  ~CLuaCollectorPause();
  CLuaCollectorPause(const CLuaCollectorPause&) = delete;
  CLuaCollectorPause& operator=(const CLuaCollectorPause&) = delete;

 private:
  lua_State* m_pState;
  bool m_bWasRunning;
};

// Restores the stack top it found when it goes, exceptions included.
class CLuaStackTop {
 public:
  explicit CLuaStackTop(CLuaState& state) : m_state(state), m_iTop(state.GetTop()) {}
  ~CLuaStackTop() {
    if (m_state.GetTop() > m_iTop) m_state.SetTop(m_iTop);
  }
  CLuaStackTop(const CLuaStackTop&) = delete;
  CLuaStackTop& operator=(const CLuaStackTop&) = delete;
  int Top() const { return m_iTop; }

 private:
  CLuaState& m_state;
  int m_iTop;
};

}  // namespace NKestrand
