// The script layer: protected calls, the dispatch of native functions, checked reads, the
// sandbox and the limits of one state.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "kestrand/Exception.h"
#include "kestrand/LuaCast.h"
#include "kestrand/LuaState.h"
#include "kestrand/ScriptManager.h"

using namespace NKestrand;

namespace {
int g_nativeCalls = 0;

// The report handler of these tests: the message and the number of call levels it saw.
int TestReport(CLuaState* state) {
  const char* message = state->IsString(-1) ? state->ToString(-1) : "(none)";
  throw CException(0, std::string("report: ") + message + " | levels " + std::to_string(state->CountStackLevels()));
}
int Throws(CLuaState*) { throw CException(7, "native failure"); }
int ThrowsStd(CLuaState*) { throw std::runtime_error("standard failure"); }
int CastsInt(CLuaState* state) {
  state->PushNumber(lua_cast<int>(*state, -1));
  return 1;
}
int CastsFloat(CLuaState* state) {
  state->PushFloat(lua_cast<double>(*state, -1));
  return 1;
}
int CastsString(CLuaState* state) {
  state->PushString(lua_cast<const char*>(*state, -1));
  return 1;
}
int Counts(CLuaState*) {
  ++g_nativeCalls;
  return 0;
}
// Calls the global function `inner` back (a nested call into the script).
int CallsBack(CLuaState* state) {
  state->GetGlobal("inner");
  state->Call(0, 1);
  return 1;
}
// The event name a closure carries arrives as the last argument; it is kept in `lastOp`.
int EchoLast(CLuaState* state) {
  state->PushString(std::string("op ") + lua_cast<const char*>(*state, -1));
  state->PushValue(-1);
  state->SetGlobal("lastOp");
  return 1;
}
int LibInit(CLuaState* state) {
  state->PushString("answer");
  state->PushNumber(42);
  state->SetTable(-3);
  return 0;
}

const SLibraryEntry kTestLibrary[] = {
    {kLibBegin, nullptr, nullptr},   {kLibOpen, "outer", nullptr},     {kLibInit, "*", LibInit},
    {kLibOpen, "inner", nullptr},    {kLibFunction, "count", Counts},  {kLibClose, nullptr, nullptr},
    {kLibClose, nullptr, nullptr},   {kLibFunction, "CountTop", Counts}, {kLibEnd, nullptr, nullptr},
};
const bool g_registered = (ScriptManager().RegisterLibrary(kTestLibrary), true);

class LuaStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state = CLuaState::Create(2048);
    ScriptManager().InstallLibraries(*state);
    state->PushFunction(TestReport);
    state->SetGlobal("_ERRORMESSAGE");
    for (auto [name, f] : std::initializer_list<std::pair<const char*, ScriptFunction>>{
             {"Throws", Throws}, {"ThrowsStd", ThrowsStd}, {"CastsInt", CastsInt}, {"CastsFloat", CastsFloat},
             {"CastsString", CastsString}, {"Counts", Counts}, {"CallsBack", CallsBack}})
      state->RegisterScriptFunction(name, f);
    g_nativeCalls = 0;
  }
  // The text of the exception a chunk ends in, "" when it runs.
  std::string Run(const std::string& chunk) {
    try {
      state->DoString(chunk.c_str(), "test");
    } catch (const CException& e) {
      return e.Text();
    }
    return "";
  }
  int GlobalNumber(const char* name) {
    state->GetGlobal(name);
    const int value = state->ToNumber(-1);
    state->Pop(1);
    return value;
  }

  std::unique_ptr<CLuaState> state;
};
}  // namespace

TEST_F(LuaStateTest, OpensOnlyTheSandboxedLibrariesAndTheRegisteredOnes) {
  EXPECT_EQ(Run("assert(io == nil and os == nil and require == nil and package == nil and debug == nil)\n"
                "assert(load == nil and loadfile == nil and dofile == nil and coroutine == nil)\n"
                "assert(string.format('%d', 5) == '5' and table.concat({1, 2}, ',') == '1,2')\n"
                "assert(outer.answer == 42 and type(outer.inner.count) == 'function')\n"
                "outer.inner.count() CountTop()"),
            "");
  EXPECT_EQ(g_nativeCalls, 2);
  EXPECT_EQ(state->GetTop(), 0);
}

TEST_F(LuaStateTest, RefusesBinaryChunks) {
  lua_State* L = luaL_newstate();
  ASSERT_EQ(luaL_loadstring(L, "x = 1"), LUA_OK);
  std::string binary;
  lua_dump(
      L, [](lua_State*, const void* p, size_t n, void* ud) {
        static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
        return 0;
      },
      &binary, 0);
  lua_close(L);
  try {
    state->DoBuffer(binary.data(), binary.size(), "binary");
    FAIL() << "a binary chunk ran";
  } catch (const CException& e) {
    EXPECT_NE(e.Text().find("binary chunk"), std::string::npos) << e.Text();
  }
  EXPECT_EQ(GlobalNumber("x"), 0);
}

TEST_F(LuaStateTest, ScriptErrorsEndInTheReportHandler) {
  // A runtime error, a syntax error and a native function's own error all reach the handler;
  // the native's error is raised at the native's level of the call stack.
  EXPECT_EQ(Run("local t = nil; t.x = 1").rfind("report: [string \"test\"]:1: attempt to index", 0), 0u);
  EXPECT_EQ(Run("x = = 1").rfind("report: [string \"test\"]:1:", 0), 0u);
  EXPECT_EQ(Run("CastsInt({})"), "report: Bad lua cast (int)\n | levels 3");
  EXPECT_EQ(Run("function f() CastsInt('x') end f()"), "report: Bad lua cast (int)\n | levels 4");
  // Without a report handler the message itself is the exception's text.
  state->PushNil();
  state->SetGlobal("_ERRORMESSAGE");
  EXPECT_EQ(Run("CastsString({})"), "Bad lua cast (const char*)\n");
  // Outside every call, an error of the program goes straight to the handler.
  state->PushFunction(TestReport);
  state->SetGlobal("_ERRORMESSAGE");
  try {
    state->Error("outside");
    FAIL();
  } catch (const CException& e) {
    EXPECT_EQ(e.Text(), "report: outside | levels 0");
  }
}

TEST_F(LuaStateTest, ExceptionsOfNativeFunctionsPassUnchangedEvenWhenTheScriptCatchesThem) {
  try {
    state->DoString("Throws()", "test");
    FAIL();
  } catch (const CException& e) {
    EXPECT_EQ(e.Code(), 7);
    EXPECT_EQ(e.Text(), "native failure");
  }
  EXPECT_THROW(state->DoString("ThrowsStd()", "test"), std::runtime_error);
  // The script's pcall catches the marker, but the failure still leaves the call, and no
  // native function runs after it.
  EXPECT_EQ(Run("pcall(Throws) Counts() x = 1"), "native failure");
  EXPECT_EQ(g_nativeCalls, 0);
  EXPECT_EQ(Run("pcall(Throws) for i = 1, 100000 do y = i end"), "native failure");
  EXPECT_LT(GlobalNumber("y"), 3000);
  // A failure inside a nested call passes through the outer script unchanged.
  EXPECT_EQ(Run("function inner() Throws() end CallsBack()"), "native failure");
  EXPECT_EQ(Run("function inner() return 5 end z = CallsBack()"), "");
  EXPECT_EQ(GlobalNumber("z"), 5);
  EXPECT_EQ(state->GetTop(), 0);
}

TEST_F(LuaStateTest, NumbersAreIntegersOrIntegralFloatsCutTo32Bits) {
  const struct {
    const char* argument;
    int32_t value;  // the int read
  } numbers[] = {
      {"5", 5},
      {"5.0", 5},
      {"4294967301", 5},  // the low 32 bits
      {"0x805FFFFF", static_cast<int32_t>(0x805FFFFFu)},  // a handle with a high serial round-trips
      {"-1", -1},
      {"2^40 + 7", 7},
      {"1e30", static_cast<int32_t>(static_cast<uint32_t>(std::fmod(1e30, 4294967296.0)))},
  };
  for (const auto& c : numbers) {
    EXPECT_EQ(Run(std::string("r = CastsInt(") + c.argument + ")"), "") << c.argument;
    EXPECT_EQ(GlobalNumber("r"), c.value) << c.argument;
  }
  for (const char* other : {"2.5", "true", "'7'", "nil", "{}", "0/0"})
    EXPECT_EQ(Run(std::string("CastsInt(") + other + ")"), "report: Bad lua cast (int)\n | levels 3") << other;
  // Floats are the float subtype only; strings take numbers as their text.
  EXPECT_EQ(Run("CastsFloat(2)"), "report: Bad lua cast (double)\n | levels 3");
  EXPECT_EQ(Run("f = CastsFloat(2.5) s = CastsString(12)"), "");
  state->GetGlobal("s");
  EXPECT_STREQ(state->ToString(-1), "12");
  EXPECT_EQ(std::string(state->TypeName(-1)), "string");
  state->Pop(1);
  // A position below the arguments is a missing value.
  state->PushNumber(1);
  EXPECT_EQ(state->Type(-2), kLuaNone);
  EXPECT_EQ(state->ToNumber(5), 0);
  state->Pop(1);
}

TEST_F(LuaStateTest, LimitsEndRunawayScriptsAndTheStateStaysUsable) {
  const struct {
    const char* chunk;
    const char* part;
    const char* otherPart;
  } cases[] = {
      {"while true do end", "instructions in one call", nullptr},
      {"while true do pcall(function() while true do end end) end", "instructions in one call", nullptr},
      {"local s = 'x' while true do s = s .. s end", "not enough memory", nullptr},
      {"s = string.rep('x', 1 << 30)", "not enough memory", nullptr},
      // Each level costs memory too: the cap or the interpreter's stack limit ends it.
      {"local function f() return 1 + f() end f()", "not enough memory", "stack overflow"},
  };
  for (const auto& c : cases) {
    const std::string error = Run(c.chunk);
    EXPECT_TRUE(error.find(c.part) != std::string::npos ||
                (c.otherPart && error.find(c.otherPart) != std::string::npos))
        << c.chunk << ": " << error;
    EXPECT_EQ(Run("ok = 1 + 1"), "") << c.chunk;
    EXPECT_EQ(GlobalNumber("ok"), 2);
    EXPECT_LT(state->GetMemoryUsed(), kScriptMemoryLimit / 2) << c.chunk;
  }
  // The budget is per call from the program: a second call starts afresh.
  state->SetLimits(100'000, kScriptMemoryLimit);
  EXPECT_EQ(Run("for i = 1, 20000 do end"), "");
  EXPECT_EQ(Run("for i = 1, 20000 do end"), "");
  EXPECT_NE(Run("for i = 1, 200000 do end"), "");
}

TEST_F(LuaStateTest, ScriptCodeOutsideACallCannotReachNativeFunctions) {
  // A finalizer run by the collector while the program (not a script) allocates calls nothing.
  EXPECT_EQ(Run("setmetatable({}, {__gc = function() Counts() end})"), "");
  lua_gc(state->GetState(), LUA_GCCOLLECT);
  EXPECT_EQ(g_nativeCalls, 0);
  // Inside a script it does.
  EXPECT_EQ(Run("setmetatable({}, {__gc = function() Counts() end}) collectgarbage()"), "");
  EXPECT_EQ(g_nativeCalls, 1);
}

TEST_F(LuaStateTest, TablesAndGlobalsAreReadRawAndKeysWalkInOrder) {
  // A script's metatables on the globals and on a table never run from the program.
  EXPECT_EQ(Run("t = setmetatable({}, {__index = function() error('x') end, __newindex = function() error('y') end})\n"
                "setmetatable(_G, getmetatable(t))"),
            "");
  state->GetGlobal("missing");
  EXPECT_TRUE(state->IsNil(-1));
  state->Pop(1);
  state->PushNumber(3);
  state->SetGlobal("added");
  state->GetGlobal("t");
  const int t = state->GetTop();
  EXPECT_THROW(GetTableVar(*state, t, "field", kLuaNumber), CException);  // reported, not run
  state->SetTop(t);
  state->PushString("b");
  state->PushNumber(2);
  state->PushString("a");
  state->PushNumber(1);
  state->PushNumber(10);
  state->PushString("ten");
  state->PushNumber(-3);
  state->PushString("minus three");
  state->SetFields(t);
  ASSERT_EQ(state->GetTop(), t);
  std::vector<std::string> order;
  for (const SScriptKey& key : state->SortedKeys(t))
    order.push_back(key.type == kLuaString ? key.text : std::to_string(key.intValue));
  EXPECT_EQ(order, (std::vector<std::string>{"-3", "10", "a", "b"}));
  ASSERT_TRUE(GetTableVar(*state, t, 10, kLuaString));
  EXPECT_STREQ(state->ToString(-1), "ten");
  state->SetTop(0);
  EXPECT_EQ(Run("rawset(_G, 'x', added)"), "");
  EXPECT_EQ(GlobalNumber("x"), 3);
}

TEST_F(LuaStateTest, ARebuildReplacesTheGlobalsButKeepsReferences) {
  EXPECT_EQ(Run("kept = {value = 9} gone = 1"), "");
  state->GetGlobal("kept");
  const int ref = state->Ref();
  state->NewTable();
  state->SetGlobals();
  ScriptManager().InstallLibraries(*state);
  EXPECT_EQ(Run("assert(gone == nil and kept == nil and string ~= nil)"), "");
  state->GetRef(ref);
  ASSERT_TRUE(GetTableVar(*state, state->GetTop(), "value", kLuaNumber));
  EXPECT_EQ(state->ToNumber(-1), 9);
  state->SetTop(0);
  state->Unref(ref);
}

TEST_F(LuaStateTest, NilTagMethodsCarryTheirEventName) {
  state->PushNil();
  const int nilTag = state->Tag(-1);
  state->Pop(1);
  for (const char* event : {"add", "lt"}) {
    state->PushFunction(EchoLast, event);
    state->SetTagMethod(nilTag, event);
  }
  for (auto [chunk, text] : {std::pair{"a = undefined + 1", "op add"}, {"b = undefined < 2", "op lt"},
                             {"c = 3 < undefined", "op lt"}}) {
    EXPECT_EQ(Run(std::string("lastOp = nil ") + chunk), "") << chunk;
    state->GetGlobal("lastOp");
    EXPECT_STREQ(state->ToString(-1), text) << chunk;
    state->Pop(1);
  }
  // Events without a method keep the interpreter's own error.
  EXPECT_NE(Run("d = undefined * 2").find("attempt to perform arithmetic"), std::string::npos);
}
