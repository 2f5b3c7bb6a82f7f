// The "Missions" environment: its vocabulary, its sandbox, the error report, the nil
// operations, and the math and engine libraries.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "MissionFixture.h"
#include "kestrand/Core.h"
#include "missions/ScriptVocabulary.h"
#include "skarnel/WorldManager.h"
#include "support/NoteServer.h"
#include "win/Rand.h"

namespace {
class ScriptEnvironmentTest : public CMissionFixture {};

// Keeps only the low 32 bits of a 64-bit value; the detour through unsigned types makes the cut
// wrap instead of overflow. For example, INT64_MIN gives 0 and INT64_MAX gives -1.
int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }
}  // namespace

TEST_F(ScriptEnvironmentTest, TheVocabularyHasItsNamesAndConstants) {
  std::set<std::string> names;
  for (const SScriptRow& row : ScriptVocabulary()) names.insert(row.name);
  EXPECT_EQ(ScriptVocabulary().size(), 309u);
  // The set and the table having the same size shows that no row name appears twice.
  EXPECT_EQ(names.size(), 309u);
  EXPECT_EQ(std::string(ScriptVocabulary().front().name), "Script_Register");
  EXPECT_EQ(std::string(ScriptVocabulary().back().name), "Global_SetMilConvoys");

  const std::vector<SScriptConstant> constants = ScriptConstants();
  std::map<std::string, int32_t> values;
  for (const SScriptConstant& c : constants) {
    // A repeated constant name is accepted only when its value matches the first entry. With 243
    // entries and 241 distinct names, exactly two repeats must agree.
    auto [it, added] = values.emplace(c.name, c.value);
    EXPECT_TRUE(added || it->second == c.value) << c.name;
  }
  EXPECT_EQ(constants.size(), 243u);
  EXPECT_EQ(values.size(), 241u);
  for (auto [name, value] : std::initializer_list<std::pair<const char*, int32_t>>{
           {"MEVENT_PAUSEGAME", INT32_MIN}, {"TYP_KANONENSCHIFF", 17}, {"CARDKLASSEN", 18}, {"MENU_SHIP", 16},
           {"SUBMENU_BMASTER_SPECIAL", 16}, {"BAUM", 31}, {"HERRSCHER_DER_MEERE", 16}, {"CSHIPLOCAL_KAPER", 6},
           {"WERKZEUG", 18}, {"KANONEN", 5}, {"MSTATE_ENDED", 5}, {"CREATE_ON_ENTER_TOWN", 1}}) {
    // operator[] reads a missing name as 0, and no expected value here is 0, so a constant left
    // out of the table fails rather than passes.
    EXPECT_EQ(values[name], value) << name;
    EXPECT_EQ(Number(name), value) << name;
  }
  EXPECT_EQ(Number("BARREL_KG"), NGoods::GetBarrelSize());
  // Every family has landed; the interface's functions answer nothing without a game screen.
  EXPECT_EQ(Text("type(Global_GetSelectedShip) .. type(Global_CreateMarketNPC)"), "functionfunction");
  EXPECT_EQ(Text("type(Global_CreateMission) .. type(Global_CreateTimer)"), "functionfunction");
  EXPECT_EQ(Text("type(Script_Register) .. type(Mission_Accept) .. type(Mission_Complete)"), "functionfunctionfunction");
  EXPECT_EQ(Text("Global_GetSelectedShip()"), "-1");
  // GLOBALS is a table and starts empty.
  EXPECT_EQ(Text("type(GLOBALS) .. COUNT(GLOBALS)"), "table0");
}

TEST_F(ScriptEnvironmentTest, TheSandboxHoldsAndRunawayScriptsEndInAReport) {
  // These names are removed from the sandbox, while the string and table libraries and pairs stay
  // available.
  EXPECT_EQ(Text("tostring(io) .. tostring(os) .. tostring(require) .. tostring(load) .. tostring(dofile)"),
            "nilnilnilnilnil");
  EXPECT_EQ(Text("type(string.rep) .. type(table.insert) .. type(pairs)"), "functionfunctionfunction");
  const char binary[] = "\x1bLua\x54\x00\x19\x93\r\n\x1a\n";
  // sizeof is used instead of strlen because the literal holds an embedded zero byte. The -1 drops
  // the terminating NUL. DoBuffer refuses the buffer with a CException rather than running it.
  EXPECT_THROW(GetMissionsEnv().DoBuffer(binary, sizeof binary - 1, "binary"), CException);
  // The chunks never end, ask for 2 × 2^29 = 1 GiB of text, or recurse without a tail call. Each
  // one must come back as a report, not a crash or a hang.
  for (const char* chunk : {"while true do end", "s = string.rep('ab', 1 << 29)", "local function f() return f() + 1 end f()"}) {
    const std::string report = Run(chunk);
    // rfind(prefix, 0) only tries a match at index 0, so this is a starts-with test on the report
    // banner.
    EXPECT_EQ(report.rfind("Error\n--------------------------------\n", 0), 0u) << chunk << ": " << report;
    // The environment and the handler still work.
    Script("After", 1);
    EXPECT_NE(Create("After"), CMissionHandle()) << chunk;
  }
}

TEST_F(ScriptEnvironmentTest, TheReportNamesTheMessageTheScriptTheCallStackAndTheSourceLine) {
  // ASSERT because the next check creates the mission this chunk registers. An empty result means
  // the chunk ran without error.
  ASSERT_EQ(Run("local s = Script_Register('Reporter', 'G', MTYPE_GLOBAL)\n"
                "function s.OnInit(m) return 1 end\n"
                "function s.OnCreate(m)\n"
                "  Mission_Complete({}, -1)\n"
                "end"),
            "");
  EXPECT_EQ(TextOf([] { Create("Reporter"); }),
            "Error\n"
            "--------------------------------\n"
            "Bad lua cast (int)\n"
            "\nExecuted script: 'Reporter'\n"
            "\nLUA callstack\n"
            "--------------------------------\n"
            "Called from (Lua) function '?^ in [string \"test\"] defined in line 3\n"
            "Called from (C) function  'Mission_Complete' in [C] defined in line ???\n"
            "\nSource\n"
            "--------------------------------\n"
            "[string \"test\"] in line 4");
  // Without a mission being called there is no script line; a chunk's own level has no name.
  EXPECT_EQ(Run("\n\nlocal x = nil + 1"),
            "Error\n"
            "--------------------------------\n"
            "LuaTmNilOp - Attempted operation add on a nil value. Check spelling of user defined variables\n\n"
            "LUA call stack\n"
            "-------------------------------------\n"
            "\nLUA callstack\n"
            "--------------------------------\n"
            "Called from (main) function '?^ in [string \"test\"] defined in line ???\n"
            "Called from (C) function  'add' in [C] defined in line ???\n"
            "\nSource\n"
            "--------------------------------\n");
  // Comparing an undefined global, which is nil, with < is reported as the lt operation.
  EXPECT_NE(Run("if undefined < 3 then end").find("Attempted operation lt on a nil value"), std::string::npos);
  // A runaway recursion's report keeps its outermost and innermost levels.
  const std::string deep = Run("function f(n) if n == 0 then local x = nil + 1 end f(n - 1) end f(5000)");
  EXPECT_NE(deep.find("more levels ..."), std::string::npos);
  // 5000 nested calls still give a short report: the middle levels collapse into "more levels ..."
  // and the report stays under 70 lines.
  EXPECT_LT(std::count(deep.begin(), deep.end(), '\n'), 70);
}

TEST_F(ScriptEnvironmentTest, AHandleOfAnotherKindReachesNoObject) {
  // A convoy's handle where a town is expected is the unset town: slot 65535, serial 0. The
  // access failure passes out as it is, without a report.
  EXPECT_EQ(Run("TestTownPopulation(" + std::to_string(CConvoyHandle::Make(3, 7).GetValue()) + ")"),
            "CStadtHandle::operator->() - object pointer is 0 at (65535 || 0)");
}

TEST_F(ScriptEnvironmentTest, TheMathLibraryWorksOnIntegers) {
  // Each expression is paired with the integer that Number must return, since results are
  // truncated toward zero. For example, math.sqrt(10) is 3.16 and gives 3, and math.atan2(1, 0) is
  // 1.57 and gives 1.
  const struct {
    const char* expression;
    int32_t value;
  } cases[] = {
      {"math.pi", 3},
      {"math.sin(1)", 0},
      {"math.abs(-5)", 5},
      {"math.sqrt(10)", 3},
      {"math.mod(7, 3)", 1},
      {"math.deg(1)", 57},
      {"math.rad(180)", 3},
      {"math.atan2(1, 0)", 1},
      {"math.floor(7)", 7},
      {"math.ldexp(3, 4)", 48},
      {"math.random()", 0},
      {"math.random(100)", 0},
      {"select(2, math.frexp(8))", 4},
      {"math.frexp(8)", 0},
      {"math.abs('-12')", 12},  // a numeric string is read as its number
      // Defined results where the mathematics has none.
      {"math.mod(1, 0)", 0},
      {"math.acos(2)", 0},
      {"math.sqrt(-1)", 0},
      {"math.log(0)", Low32(INT64_MIN)},
      {"math.exp(50)", Low32(INT64_MAX)},
      {"math.exp(40)", Low32(static_cast<int64_t>(std::exp(40.0)))},
      {"math.abs(-2147483648)", INT32_MIN},
  };
  // math.log(0) is -inf and truncates to INT64_MIN, whose low half is 0. math.exp(50) is about
  // 5.2e21, saturates to INT64_MAX and gives -1. 2^31 from math.abs has INT32_MIN as its low half.
  for (const auto& c : cases) EXPECT_EQ(Number(c.expression), c.value) << c.expression;
  EXPECT_NE(Run("math.floor(nil)").find("argument 1: number expected, got nil!\n"), std::string::npos);
  // Unlike math.abs('-12') above, math.floor refuses a numeric string.
  EXPECT_NE(Run("math.floor('0')").find("argument 1: number expected, got string!\n"), std::string::npos);
  EXPECT_NE(Run("math.ldexp(nil, {})").find("argument 2: number expected, got table!\n"), std::string::npos);

  // random and randomseed share the program's generator.
  Run("math.randomseed(5) math.random()");
  // After seeding 5 and drawing once in C++, the next draw is recorded. The script repeats seed 5
  // and one draw, so the next win::rand() matching that value proves both use one generator.
  win::srand(5);
  win::rand();
  const int expected = win::rand();
  Run("math.randomseed(5) math.random()");
  EXPECT_EQ(win::rand(), expected);
}

TEST_F(ScriptEnvironmentTest, TheEngineLibrarySwitchesStatesAndLoadsWorlds) {
  CNoteServer server;
  NKestrand::PluginManager().Register<ISkarnelServer>("SkarnelManager", &server);
  EXPECT_EQ(Run("SkarnelManager.SelectClient(5)"), "");
  // A numeric argument is ignored without an error; only a string selects a client.
  EXPECT_TRUE(server.selected.empty());
  EXPECT_EQ(Run("SkarnelManager.SelectClient('StartMenu')"), "");
  EXPECT_EQ(server.selected, std::vector<std::string>{"StartMenu"});
  // Removed so that later tests do not reach this stack-local server through the plugin manager.
  NKestrand::PluginManager().Remove("SkarnelManager");

  NSkarnel::IWorldManager& worlds = *NSkarnel::GetWorldManager();
  int built = 0, destroyed = 0;
  // The callbacks capture the locals by reference. UnregisterWorld at the end keeps the shared
  // world manager from holding them after the test.
  worlds.RegisterWorld("Harbour", [&] { ++built; }, [&] { ++destroyed; });
  ::testing::internal::CaptureStderr();
  // An unknown world leaves the current world empty and writes only to stderr, so the script
  // itself reports nothing.
  EXPECT_EQ(Run("Skarnel.WorldManager.Load('Nowhere')"), "");  // reported and swallowed
  const std::string reported = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(reported.find("unknown world 'Nowhere'"), std::string::npos) << reported;
  EXPECT_EQ(worlds.GetCurrentWorld(), "");
  EXPECT_EQ(Run("Skarnel.WorldManager.Load('Harbour')"), "");
  EXPECT_EQ(worlds.GetCurrentWorld(), "Harbour");
  EXPECT_EQ(Run("Skarnel.WorldManager.Destroy()"), "");
  EXPECT_EQ(worlds.GetCurrentWorld(), "");
  EXPECT_EQ(built, 1);
  // One Load and one Destroy ran each callback exactly once; the failed Load ran neither.
  EXPECT_EQ(destroyed, 1);
  worlds.UnregisterWorld("Harbour");
}
