// The script layer: protected calls, the dispatch of native functions, checked reads, the
// sandbox and the limits of one state.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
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
  // A script cannot take the handler away, nor put its own in its place.
  state->PushFunction(TestReport);
  state->SetGlobal("_ERRORMESSAGE");
  EXPECT_EQ(Run("_ERRORMESSAGE = nil CastsInt({})"), "report: Bad lua cast (int)\n | levels 3");
  EXPECT_EQ(Run("_ERRORMESSAGE = Counts CastsInt({})"), "report: Bad lua cast (int)\n | levels 3");
  EXPECT_EQ(g_nativeCalls, 0);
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
    const char* part;  // of the report; null when the chunk ends well
    const char* otherPart;
  } cases[] = {
      {"while true do end", "instructions in one call", nullptr},
      {"while true do pcall(function() while true do end end) end", "instructions in one call", nullptr},
      {"local s = 'x' while true do s = s .. s end", "not enough memory", nullptr},
      {"s = string.rep('x', 1 << 30)", "not enough memory", nullptr},
      // Each level costs memory too: the cap or the interpreter's stack limit ends it.
      {"local function f() return 1 + f() end f()", "not enough memory", "stack overflow"},
      // Lua runs no hook inside a finalizer: a script's table gets none, whether it would be
      // collected at once, at a later collection or when the state closes; a __gc put into
      // the metatable afterwards is never a finalizer.
      {"setmetatable({}, {__gc = function() while true do end end}) collectgarbage()", "cannot have a finalizer", nullptr},
      {"local t = setmetatable({}, {__gc = function() while true do end end}) t = nil", "cannot have a finalizer", nullptr},
      {"KEPT = {} setmetatable(KEPT, {__gc = function() while true do end end})", "cannot have a finalizer", nullptr},
      {"local mt = {} KEPT = setmetatable({}, mt) mt.__gc = function() while true do end end collectgarbage()", nullptr,
       nullptr},
      // Loops of the library that no hook reaches count against the budget.
      {"string.find(string.rep('a', 3000), 'a*a*a*b')", "string.find - the call ran past", nullptr},
      {"local s = string.rep('a', 3000) s:find('a*a*a*b')", "string.find - the call ran past", nullptr},
      {"string.match(string.rep('a', 3000), '(a*)(a*)(a*)b')", "string.match - the call ran past", nullptr},
      {"for m in string.gmatch(string.rep('a', 3000), 'a-a-a-b') do end", "string.gmatch - the call ran past", nullptr},
      {"string.gsub(string.rep('a', 3000), '%a*%a*%a*b', '')", "string.gsub - the call ran past", nullptr},
      {"string.find(string.rep('a', 1 << 20), string.rep('a', 1 << 19) .. 'b', 1, true)", "string.find - the call ran past",
       nullptr},
      {"table.move({}, 1, 1 << 62, 2)", "table.move - the call ran past", nullptr},
      {"table.insert(setmetatable({}, {__len = function() return 1 << 62 end}), 1, 'x')",
       "table.insert - the call ran past", nullptr},
      {"table.remove(setmetatable({}, {__len = function() return 1 << 62 end}), 1)", "table.remove - the call ran past",
       nullptr},
      {"table.concat(setmetatable({}, {__index = function() return '' end}), '', 1, 1 << 62)",
       "table.concat - the call ran past", nullptr},
      {"table.concat(setmetatable({}, {__index = function() return '' end}), '', 1 << 63, (1 << 63) - 1)",
       "table.concat - the call ran past", nullptr},
      {"table.unpack({}, 1, 1 << 40)", "too many results to unpack", nullptr},
      {"local s, t = string.rep('a', 1 << 19), {} for i = 1, 50000 do t[i] = s end table.sort(t)",
       "table.sort - the call ran past", nullptr},
      {"assert(string.rep('', 1 << 62) == '' and string.rep('', 1 << 62, '') == '')", nullptr, nullptr},
      {"string.format('%999999999d', 1)", "invalid conversion", nullptr},
      {"collectgarbage('incremental', 1, 1000)", "not available to scripts", nullptr},
      {"collectgarbage('stop')", "not available to scripts", nullptr},
      // Copying strings costs the memory it takes; strings a script makes are short enough
      // that no single instruction takes long, and the clock ends the rest. On a loaded
      // machine the clock can run out before the budget does.
      {"local s = string.rep('a', 1 << 20) while true do local t = s .. 'x' end", "instructions in one call",
       "ran longer than 2000 ms in one call"},
      {"s = string.rep('a', 1 << 21)", "a string that a script makes holds at most 1024 KiB", nullptr},
      {"local a, b = string.rep('a', 1 << 20), string.rep('a', 1 << 20) while true do local x = a < b end",
       "ran longer than 2000 ms in one call", nullptr},
      // Lua runs a message handler inside the error, with hooks off when the count hook raised
      // it: once the call is stopped no handler of the script runs, whatever it does.
      {"xpcall(function() while true do end end, function(e) while true do end end)", "instructions in one call",
       nullptr},
      {"local function h(e) return h(e) end xpcall(function() while true do end end, h)", "instructions in one call",
       nullptr},
      {"local function h(e) return h(e) end xpcall(error, h)", "instructions in one call", nullptr},
      {"repeat xpcall(function() while true do end end, function(e) return e end) until false",
       "instructions in one call", nullptr},
      {"repeat xpcall(function() while true do end end, function(e) pcall(function() while true do end end) end) "
       "until false",
       "instructions in one call", nullptr},
      {"xpcall(function() local t <close> = setmetatable({}, {__close = function() while true do end end}) "
       "while true do end end, function(e) return e end)",
       "instructions in one call", nullptr},
      {"xpcall(Throws, function(e) while true do end end)", "native failure", nullptr},
      {"while true do pcall(xpcall, Throws, function(e) while true do end end) end", "native failure", nullptr},
      // The report handler is the program's: a script's own runs no code in a stopped call.
      {"function inner() while true do end end _ERRORMESSAGE = CallsBack while true do end",
       "instructions in one call", nullptr},
  };
  for (const auto& c : cases) {
    // In a child process that an alarm ends: a script that the limits miss fails the case
    // rather than hanging the tests. The child closes the state at its end, as the program
    // does at exit.
    EXPECT_EXIT(
        {
          alarm(60);
          std::string failure;
          const std::string error = Run(c.chunk);
          // A runaway that a limit ends (memory, stack, the library's budget) may meet the wall
          // clock first on a loaded machine; either way it ends. Finalizer cases have no such
          // way out: the clock ending them would mean the finalizer ran.
          const std::string_view part = c.part ? c.part : "";
          const bool limitCase = part == "not enough memory" || part.ends_with("the call ran past");
          const bool expected = c.part ? error.find(c.part) != std::string::npos ||
                                             (c.otherPart && error.find(c.otherPart) != std::string::npos) ||
                                             (limitCase && error.find("longer than 2000 ms") != std::string::npos)
                                       : error.empty();
          if (!expected) failure += "the chunk ended with: '" + error + "'\n";
          if (const std::string after = Run("ok = 1 + 1 collectgarbage()"); !after.empty() || GlobalNumber("ok") != 2)
            failure += "the state is no longer usable: " + after + "\n";
          if (state->GetMemoryUsed() >= kScriptMemoryLimit / 2) failure += "the memory stays taken\n";
          state.reset();
          std::fputs(failure.c_str(), stderr);
          std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.chunk;
  }
  // The budget is per call from the program: a second call starts afresh.
  state->SetLimits(100'000, kScriptMemoryLimit);
  EXPECT_EQ(Run("for i = 1, 20000 do end"), "");
  EXPECT_EQ(Run("for i = 1, 20000 do end"), "");
  EXPECT_NE(Run("for i = 1, 200000 do end"), "");
  // A script's pcall catches the error of a library function that spends the budget, but the
  // script is stopped at its next instruction.
  EXPECT_NE(Run("pcall(string.find, string.rep('a', 200), 'a*a*a*b') done = 1").find("instructions in one call"),
            std::string::npos);
  EXPECT_EQ(GlobalNumber("done"), 0);
}

TEST_F(LuaStateTest, TheBoundedLibraryAnswersAsLuasOwn) {
  // Each call's results (or error) as text, in the sandbox and in a state of Lua's own
  // library; tables show as "table", argument errors without the function's name (the
  // sandbox does not know the library's names).
  const std::string chunk = R"(
    local function show(...)
      local t = table.pack(...)
      for i = 1, t.n do
        local v = t[i]
        t[i] = type(v) == 'table' and 'table' or (tostring(v):gsub("to '[^']*'", "to '?'"))
      end
      return table.concat(t, ',', 1, t.n)
    end
    local function all(s, p, init)
      local found = {}
      for a, b in string.gmatch(s, p, init) do found[#found + 1] = tostring(a) .. ':' .. tostring(b) end
      return table.concat(found, ';')
    end
    local function after(f, t, ...)
      local results = show(pcall(f, t, ...))
      local items = {}
      for i = 1, 8 do items[i] = type(t[i]) == 'table' and 'table' or tostring(t[i]) end
      return results .. ' [' .. table.concat(items, ' ') .. ']'
    end
    local calls = {
      {string.find, 'hello world', 'o w'}, {string.find, 'hello', 'l+'}, {string.find, 'a.b', '.', 1, true, n = 5},
      {string.find, 'a+b', '+', 1, true, n = 5}, {string.find, 'abc', '', 4}, {string.find, 'abc', '', 5},
      {string.find, 'abcabc', 'b', -2}, {string.find, 'abc', 'b', -10}, {string.find, 'abc', '^b'},
      {string.find, 'abc', '^a()'}, {string.find, 'aXb', '%u'}, {string.find, 'x', 'y', 1, true, n = 5},
      {string.find, 'hello', ''}, {string.find, 'banana', 'ana', 3, true, n = 5},
      {string.match, 'key = value', '(%w+)%s*=%s*(%w+)'}, {string.match, 'hello', '()ll()'},
      {string.match, '  trim me  ', '^%s*(.-)%s*$'}, {string.match, 'f(a(b)c)d', '%b()'},
      {string.match, 'THE (quick) fox', '%f[%a]%a+', 5}, {string.match, 'THE fox', '%f[%l]%a+'},
      {string.match, 'aaa', 'a-'}, {string.match, 'aaa', 'a-$'}, {string.match, 'abcabc', '(abc)%1'},
      {string.match, 'x]y', '[]]'}, {string.match, 'a-b', '[a%-]+'}, {string.match, 'x^y', '[%^x]+'},
      {string.match, 'hello', '[^aeiou]+'}, {string.match, 'A1b2', '[%u%d]+'}, {string.match, 'b-a', '[a-c]+'},
      {string.match, '2024-01-05', '(%d+)-(%d+)-(%d+)'}, {string.match, 'abc', '^(a)(b)(c)$'},
      {string.match, 'a$b', 'a$b'}, {string.match, 'hello', '.-l'}, {string.match, '', 'x*'},
      {string.match, 'abc', '((a)(b))'}, {string.match, 'ab', 'a?b?c?'}, {string.match, 'ac', 'ab?c'},
      {string.match, 'x = 12.5e3;', '[+-]?%d+%.?%d*[eE]?%d*'}, {string.match, '\0a\0', '%z?a'},
      {string.match, 'a.b', '%.'}, {string.match, 'Ab1 _', '%W+'}, {string.match, 'tab\there', '%c'},
      {string.match, 'abab', '(a)(b)%2%1'}, {string.match, 'hello', 'l*', 3}, {string.match, 'hello', 'o', -1},
      {string.match, 'a', '%'}, {string.match, 'a', '[a'}, {string.match, 'a', '(a'}, {string.match, 'a', 'a)'},
      {string.match, 'a', '%1'}, {string.match, 'a', '%f'}, {string.match, 'a', '%bx'}, {string.match, 'a', '(()'},
      {string.match, 'a', '[%'}, {string.match, 'aa', '(a)%2'}, {string.match, ('x'):rep(40), ('(x)'):rep(33)},
      {string.match, 'a', ('a?'):rep(300)},
      {string.gsub, 'hello world', 'o', '0'}, {string.gsub, 'hello', '', '-'}, {string.gsub, 'abc', '%w', '%0%0'},
      {string.gsub, 'abc', '(%w)', '%1-'}, {string.gsub, 'hello world', '(%w+)', '<%1>', 1},
      {string.gsub, 'abc', '^a', 'x'}, {string.gsub, 'abc', '^', '>'}, {string.gsub, 'x = 1', '(%w+)', '%2'},
      {string.gsub, 'abc', 'b', '%'}, {string.gsub, 'abc', 'b', '%%'}, {string.gsub, '$name is $age', '%$(%w+)',
      {name = 'Ann', age = 3}}, {string.gsub, 'abc', '.', function(c) return c:upper() end},
      {string.gsub, 'abc', '.', {a = 1}}, {string.gsub, 'abc', '()', '%1'}, {string.gsub, 'abc', 'b*', 'X'},
      {string.gsub, 'abc', '.', function() return {} end}, {string.gsub, 'abc', '.', false},
      {string.gsub, 'abc', '(b)', function(x) return false end}, {string.gsub, 'abc', 'b', 7},
      {string.gsub, 'abc', 'z', 'y'}, {string.gsub, 'a,b,,c', ',', ';', 2}, {string.gsub, 'abc', '', '', -1},
      {all, 'one two  three', '%a+'}, {all, 'k=v, a=b', '(%w+)=(%w+)'}, {all, 'abc', ''}, {all, 'aaa', 'a*'},
      {all, 'hello', 'l', 4}, {all, 'hello', 'l', 99}, {all, '^a^a', '^a'}, {all, 'abc', '()b()'},
      {all, 'a1b22c333', '%d+', -5}, {all, 'x', '%'},
      {string.rep, 'ab', 3}, {string.rep, 'ab', 3, ','}, {string.rep, 'x', 0}, {string.rep, '', 5, ''},
      {string.rep, '', 3, '-'}, {string.rep, 'x', -1, ','},
      {after, table.insert, {1, 2, 3}, 'x'}, {after, table.insert, {1, 2, 3}, 1, 'x'},
      {after, table.insert, {1, 2, 3}, 4, 'x'}, {after, table.insert, {1, 2, 3}, 5, 'x'},
      {after, table.insert, {1, 2, 3}, 0, 'x'}, {after, table.insert, {1, 2, 3}, 1, 'x', 'y'},
      {after, table.insert, {}, 'x'}, {after, table.remove, {1, 2, 3}}, {after, table.remove, {1, 2, 3}, 1},
      {after, table.remove, {1, 2, 3}, 4}, {after, table.remove, {1, 2, 3}, 5}, {after, table.remove, {}},
      {after, table.remove, {}, 0}, {after, table.move, {1, 2, 3, 4, 5}, 2, 4, 1},
      {after, table.move, {1, 2, 3, 4, 5}, 1, 3, 3}, {after, table.move, {1, 2}, 1, 0, 5},
      {after, table.move, {1, 2, 3}, 1, 3, 2, {}}, {after, table.move, {1}, 1, 1, math and 1 or 1, 'x'},
      {after, table.concat, {1, 2, 'a'}, '-'}, {after, table.concat, {1, 2, 3}, ', ', 2, 3},
      {after, table.concat, {}, 'x'}, {after, table.concat, {1, {}, 3}}, {after, table.concat, {1, 2}, '', 3, 2},
      {after, table.unpack, {1, 2, 3}}, {after, table.unpack, {1, 2, 3}, 2}, {after, table.unpack, {1, 2, 3}, 2, 5},
      {after, table.unpack, {1, 2, 3}, 3, 1}, {after, table.sort, {5, 2, 8, 1, 9, 3, 7, 4}},
      {after, table.sort, {5, 2, 8, 1, 9, 3}, function(a, b) return a > b end},
      {after, table.sort, {'pear', 'apple', 'fig', 'kiwi'}}, {after, table.sort, {{}, {}}},
      {after, table.sort, {2, 1}, 5}, {after, table.sort, {1}}, {after, table.sort, {}},
      {xpcall, error, function(e) return 'handled ' .. tostring(e) end, 'x'},
      {xpcall, function(a, b) return a + b, a * b end, print, 2, 3}, {xpcall, error}, {xpcall, error, 5},
      {xpcall, error, error, 'x'}, {xpcall, function() return end, function() end},
    }
    local out = {}
    for i, c in ipairs(calls) do out[#out + 1] = i .. ': ' .. show(pcall(c[1], table.unpack(c, 2, c.n or #c))) end
    RESULT = table.concat(out, '\n')
  )";
  lua_State* reference = luaL_newstate();
  luaL_openlibs(reference);
  ASSERT_EQ(luaL_loadbuffer(reference, chunk.data(), chunk.size(), "=[string \"test\"]"), LUA_OK);
  ASSERT_EQ(lua_pcall(reference, 0, 0, 0), LUA_OK) << lua_tostring(reference, -1);
  lua_getglobal(reference, "RESULT");
  size_t length = 0;
  const char* text = lua_tolstring(reference, -1, &length);
  const std::string expected(text, length);
  lua_close(reference);
  ASSERT_EQ(Run(chunk), "");
  state->GetGlobal("RESULT");
  const std::string actual(state->ToStringView(-1));
  state->Pop(1);
  // Line by line, so that a difference names its call.
  std::vector<std::string> expectedLines, actualLines;
  for (auto [text, lines] : {std::pair{&expected, &expectedLines}, {&actual, &actualLines}}) {
    size_t start = 0;
    for (size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1)
      lines->push_back(text->substr(start, end - start));
    lines->push_back(text->substr(start));
  }
  ASSERT_EQ(actualLines.size(), expectedLines.size()) << expected << "\n----\n" << actual;
  for (size_t i = 0; i < expectedLines.size(); ++i) EXPECT_EQ(actualLines[i], expectedLines[i]);
}

TEST_F(LuaStateTest, ScriptCodeOutsideACallCannotReachNativeFunctions) {
  // Only the program gives finalizers, to its own user data; one that is script code (here
  // calling a native) and runs as the collector frees the data while the program, not a
  // script, allocates calls nothing.
  lua_State* L = state->GetState();
  ASSERT_EQ(Run("FINALIZER = function() Counts() end"), "");
  const auto pushFinalized = [&] {
    lua_newuserdatauv(L, 8, 0);
    lua_newtable(L);
    lua_pushliteral(L, "__gc");
    state->GetGlobal("FINALIZER");
    lua_rawset(L, -3);
    lua_setmetatable(L, -2);
  };
  pushFinalized();
  state->Pop(1);
  lua_gc(L, LUA_GCCOLLECT);
  EXPECT_EQ(g_nativeCalls, 0);
  // Inside a script it does.
  pushFinalized();
  state->SetGlobal("DATA");
  EXPECT_EQ(Run("DATA = nil collectgarbage()"), "");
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
