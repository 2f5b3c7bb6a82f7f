// Script loading (the mission data filtered by a configuration), the mission section of a save
// and the scenario list.

#include <gtest/gtest.h>

#include <random>

#include "MissionFixture.h"
#include "Simulation/Events/EventScriptTimer.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/RTEventSystem.h"
#include "missions/MissionCountdown.h"
#include "missions/ScenarioManager.h"
#include "missions/ScriptTableText.h"
#include "plexa/ArchiveManager.h"
#include "plexa/IniFile.h"
#include "plexa/StringManager.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

namespace {

// The one clock value shared by the world time and the event system's world clock, so both give
// the same time.
uint32_t g_uNow = 5000;

// Scripts whose handlers do nothing, registered by the mission data of a test.
std::string Register(const std::string& name, const std::string& group, const std::string& uses = "") {
  // S is left as the registered table, so code appended after a Register call, such as a function
  // S.OnCountdown, attaches to that script.
  std::string s = "S = Script_Register('" + name + "', '" + group + "', 1)\n";
  // The uses are pasted into a Lua list literal, so callers pass the names already quoted.
  if (!uses.empty()) s += "S.USES = {" + uses + "}\n";
  // OnInit returns 1 so every such script accepts its creation.
  return s + "function S.OnInit(m) return 1 end function S.OnCreate(m) end function S.OnDestroy(m) end\n";
}

// The fixture points the archive manager at a temporary tree, so tests can write the mission data
// and configuration files that the loader reads.
class MissionLoadTest : public CMissionFixture {
 protected:
  // The disc folder is the temp tree's root, so paths like "lua/data/missions.bin" resolve to
  // files the tests write. The missions are reset last so the new environment sees the timer sink.
  void SetUp() override {
    CMissionFixture::SetUp();
    NPlexa::g_pArchiveMgr->Reset();
    NPlexa::g_pArchiveMgr->SetDiscFolder(tree.Root().string());
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    GetWelt().SetTime(g_uNow);
    GetEventSystem().Clear();
    GetEventSystem().SetWorldClock([] { return g_uNow; });
    GetMissionSeams().scriptTimers = &scriptTimers;
    ResetMissions();
  }
  // Queued events are cleared before the archive manager and the base fixture are torn down.
  void TearDown() override {
    GetEventSystem().Clear();
    NPlexa::g_pArchiveMgr->Reset();
    CMissionFixture::TearDown();
  }
  // The names in SCRIPT_TABLE, sorted and joined by blanks.
  static std::string Kept() {
    // Names are sorted so the result does not depend on Lua's table iteration order.
    return Text(
        "(function() local t = {} for k in pairs(SCRIPT_TABLE) do t[#t + 1] = k end table.sort(t) "
        "return table.concat(t, ' ') end)()");
  }
  std::vector<uint8_t> Save() {
    // Save writes the handler's whole section into a byte image.
    return MemStream::SaveTwoPass([](MemStream& s) { GetMissionHandler()->MemoryWrite(s); });
  }
  void Load(std::vector<uint8_t> image) {
    MemStream in(image.data(), image.size());
    // The load expects every byte to be consumed, so trailing data fails the test.
    GetMissionHandler()->MemoryRead(in, 2000);
    EXPECT_EQ(in.GetRemaining(), 0u);
  }
  TempTree tree{"missionload"};
  CEventScriptTimer scriptTimers;
};

TEST_F(MissionLoadTest, TheConfigurationKeepsItsGroupsTheirUsesAndNothingItExcludes) {
  tree.Write("lua/data/missions.bin", Register("X", "A", "'Y'") + Register("Y", "B") + Register("Z", "B") +
                                          Register("P", "A", "'Q'") + Register("Q", "B", "'P'") + Register("E", "A") +
                                          Register("U", "C", "'E', 'void'") + Register("void", "A") +
                                          Register("W", "A", "'U'"));
  // Groups A and C are used; the number 7 among them is passed over. E, Z and U are excluded.
  tree.Write("cfg/include.ini", "USE_GROUPS = {'A', 7, 'C'} EXCLUDE = {'E', 'Z', 'U'}");
  // true means include.ini was found; the backslash is turned into a slash.
  EXPECT_TRUE(CMission::LoadScriptPath("cfg\\"));
  EXPECT_EQ(CMission::GetScriptPath(), "cfg/");
  // X uses Y (group B), Z not; P and Q use each other; E excluded but used by U, which W uses
  // although U is excluded; "void" stays only because U uses it. Group C is read past the 7.
  EXPECT_EQ(Kept(), "E P Q U W X Y void");
  // The configuration's own globals are removed once they have been applied.
  EXPECT_EQ(Text("tostring(USE_GROUPS) .. tostring(EXCLUDE)"), "nilnil");

  // Without include.ini every script stays, and the path gets its final slash.
  EXPECT_FALSE(CMission::LoadScriptPath("other"));
  EXPECT_EQ(CMission::GetScriptPath(), "other/");
  EXPECT_EQ(Kept(), "E P Q U W X Y Z void");
  // An empty path falls back to the default configuration folder.
  EXPECT_FALSE(CMission::LoadScriptPath(""));
  EXPECT_EQ(CMission::GetScriptPath(), "lua/config/default/");

  // A USES naming no script, a configuration outside the data and missing mission data fail.
  tree.Write("bad/include.ini", "USE_GROUPS = {'A'}");
  // X now uses a script that does not exist, so loading with a configuration that keeps X fails
  // and names both scripts.
  tree.Write("lua/data/missions.bin", Register("X", "A", "'Nowhere'"));
  EXPECT_NE(TextOf([] { CMission::LoadScriptPath("bad/"); }).find("Script 'Nowhere' required by 'X' not found!"),
            std::string::npos);
  EXPECT_NE(TextOf([] { CMission::LoadScriptPath("lua/../../etc/"); }).find("invalid configuration path"),
            std::string::npos);
  // Without the mission data file any load fails with the file named.
  std::filesystem::remove(tree / "lua/data/missions.bin");
  EXPECT_EQ(TextOf([] { CMission::LoadScriptPath(""); }),
            "CMission::LoadScriptPath - unable to open mission data file 'lua/data/missions.bin'");
}

// With no scripts and an empty GLOBALS the saved section is compared byte for byte; the script
// path and the GLOBALS text each end in a zero byte.
TEST_F(MissionLoadTest, TheEmptySectionAndTheTableTextAreAsWritten) {
  tree.Write("lua/data/missions.bin", "");
  CMission::LoadScriptPath("lua/config/none/");
  std::vector<uint8_t> image = Save();
  using namespace std::string_view_literals;
  EXPECT_EQ(std::string(image.begin(), image.end()), "lua/config/none/\0GLOBALS = {\n\n}\0\0\0\0\0\xFF\xFF\0\0\0\0"sv);

  // The written text drops the function F and the boolean key, puts the numeric keys first and
  // then the string keys in order, and escapes the quote, the newline and the zero byte as \000.
  Run("T = {[1] = 5, A = {B = 'x'}, [2] = 1.5, F = print, [true] = 1, Q = 'say \"hi\"\\n\\0', L = false}");
  CLuaState& env = GetMissionsEnv();
  env.GetGlobal("T");
  const std::string text = CScriptTableText::Write(env, -1);
  env.Pop(1);
  EXPECT_EQ(text,
            "{\n\t[1] = 5,\n\t[2] = 1.5,\n\t[\"A\"] = {\n\t\t[\"B\"] = \"x\"\n\t},\n\t[\"L\"] = false,\n"
            "\t[\"Q\"] = \"say \\\"hi\\\"\\n\\000\"\n}");
  // The second argument is the prefix the text must start with; the table read is left on the
  // stack, so SetGlobal can name it R.
  CScriptTableText::Read(env, "T = " + text, "T = ");
  env.SetGlobal("R");
  // #R.Q is 10: s, a, y, blank, quote, h, i, quote, newline and zero byte all survive the round
  // trip.
  EXPECT_EQ(Text("tostring(R[2] == 1.5) .. ' ' .. tostring(R.L) .. ' ' .. #R.Q .. R.A.B"), "true false 10x");

  // A table that holds itself is written once under a label and reads back holding itself; one
  // that nests too deep is cut there. What reads is only this form.
  Run("C = {N = 1} C.SELF = C D = {} local t = D for i = 1, 70 do t.N = {} t = t.N end");
  env.GetGlobal("C");
  const std::string labelled = CScriptTableText::Write(env, -1);
  env.Pop(1);
  // A table met again is written as its label, so the cycle does not loop the writer.
  EXPECT_EQ(labelled, "@1 {\n\t[\"N\"] = 1,\n\t[\"SELF\"] = @1\n}");
  CScriptTableText::Read(env, labelled, "");
  env.SetGlobal("C2");
  EXPECT_EQ(Text("C2.SELF == C2 and C2.SELF.SELF.N == 1"), "true");
  env.GetGlobal("D");
  const std::string cut = CScriptTableText::Write(env, -1);
  env.Pop(1);
  CScriptTableText::Read(env, cut, "");
  env.SetGlobal("D2");
  // The chain read back is exactly kMaxDepth deep, so the writer cut it there rather than failing.
  EXPECT_EQ(Number("(function() local n, t = 0, D2 while t.N do n, t = n + 1, t.N end return n end)()"),
            CScriptTableText::kMaxDepth);
  // Each input breaks the form: unclosed braces, trailing commas, calls, bad escapes, out-of-range
  // numbers, functions, and labels unknown, repeated, zero or missing. Every one must throw and
  // leave the stack empty.
  for (const char* bad : {"{", "{[1] = 2,}", "{[1] = os.exit()}", "{[\"a\"] = \"b}", "{}; os.exit()", "{[nil] = 1}",
                          "{[1] = \"\\q\"}", "{[1] = 99999999999999999999}", "{[1] = {[1] = function() end}}",
                          "@2 {}", "{[1] = @1}", "@1 {[1] = @2}", "@1 {[1] = @1 {}}", "@0 {}", "@ {}", "@1"}) {
    EXPECT_THROW(CScriptTableText::Read(env, bad, ""), CException) << bad;
    EXPECT_EQ(env.GetTop(), 0) << bad;
  }
}

// Three missions are created and the second destroyed, so the saved handler has a free slot; each
// countdown of Run sets one timer, which gives T_COUNT 2.
TEST_F(MissionLoadTest, RunningMissionsAndTimersSaveLoadAndSaveTheSame) {
  tree.Write("lua/data/missions.bin",
             Register("Run", "A") +
                 "function S.OnCountdown(m, id) Script_SetTimer(100) m.DATA = {1.25, 'a\\tb', {x = -3}} end\n" +
                 Register("Idle", "A") + Register("Gone", "B"));
  tree.Write("cfg/include.ini", "USE_GROUPS = {'A'}");
  CMission::LoadScriptPath("cfg/");
  // FN holds a function, which the save cannot keep, so it reads back as nil.
  Run("GLOBALS.LIST = {3, 2, 1} GLOBALS.NAME = 'x' GLOBALS.FN = print");
  const CMissionHandle first = Create("Run"), second = Create("Idle"), third = Create("Run");
  Countdown(first, 1);
  Countdown(third, 2);
  GetMissionHandler()->GetElement(second)->Destroy();  // a free slot in the saved handler
  ASSERT_EQ(Missions(), 2u);
  EXPECT_EQ(Number("SCRIPT_TABLE.Run.T_COUNT"), 2);
  const std::vector<uint8_t> image = Save();

  Load(image);
  EXPECT_EQ(Missions(), 2u);
  EXPECT_EQ(Number("SCRIPT_TABLE.Run.I_COUNT"), 2);
  // The timer count is not stored; it is recounted from the timers still pending.
  EXPECT_EQ(Number("SCRIPT_TABLE.Run.T_COUNT"), 2);  // recounted from the pending timers
  EXPECT_EQ(Number("SCRIPT_TABLE.Idle.I_COUNT"), 0);
  EXPECT_EQ(Text("MISSION_TABLE[" + Id(third) + "].DATA[1] * 2 .. GLOBALS.NAME .. tostring(GLOBALS.FN)"), "2.5xnil");
  // Saving right after loading must give the identical bytes, so nothing is lost or reordered by a
  // round trip.
  EXPECT_EQ(Save(), image);
  // The loaded missions run on.
  Countdown(third, 5);
  // The third mission keeps running after the load; its next countdown adds a timer, giving 3.
  EXPECT_EQ(Number("SCRIPT_TABLE.Run.T_COUNT"), 3);

  // A configuration that no longer keeps the mission's script refuses the save.
  tree.Write("cfg/include.ini", "USE_GROUPS = {'B'}");
  std::vector<uint8_t> copy = image;
  MemStream in(copy.data(), copy.size());
  EXPECT_THROW(GetMissionHandler()->MemoryRead(in, 2000), CLoadExeption);
  EXPECT_EQ(Missions(), 0u);
}

// Fills a table with numbers at the edges of their kinds, shared tables, a table that holds
// itself and a nesting 40 deep; DESCRIBE reads them back in a script.
constexpr const char* kValueScript = R"(
  function FILL(t)
    t.big, t.negative, t.e15, t.tenth, t.huge, t.float = 3000000000, -(1 << 53), 1e15, 0.1, 1/0, -2^53
    t.keys = {[3000000000] = 'a', [-(1 << 53)] = 'b', [0.5] = 'c', [1 << 62] = 'd', [2^63] = 'e'}
    local shared = {n = 1}
    t.one, t.two = shared, {shared, shared}
    t.loop = {}
    t.loop.self = t.loop
    local deep = t
    for i = 1, 40 do deep.down = {} deep = deep.down end
    deep.bottom = 'x'
  end
  function DESCRIBE(t)
    local depth, deep = 0, t
    while deep.down do depth, deep = depth + 1, deep.down end
    return table.concat({tostring(t.big), tostring(t.negative), tostring(t.e15), tostring(t.tenth == 0.1),
      tostring(t.huge), tostring(t.float), t.keys[3000000000], t.keys[-(1 << 53)], t.keys[0.5], t.keys[1 << 62],
      t.keys[2^63], tostring(t.one == t.two[1] and t.one == t.two[2]), tostring(t.loop.self == t.loop), depth,
      tostring(deep.bottom)}, ' ')
  end
)";

// Integers and floats keep their kind and exact value, tables shared or holding themselves keep
// that after a load, and deep nesting survives to 40 levels.
TEST_F(MissionLoadTest, SavedValuesKeepTheirKindTheirBitsAndTheirSharing) {
  tree.Write("lua/data/missions.bin", Register("Keep", "A") + "function S.OnCountdown(m) FILL(m) end\n");
  tree.Write("cfg/include.ini", "USE_GROUPS = {'A'}");
  CMission::LoadScriptPath("cfg/");
  // Run gives back an empty text when the script ran without error.
  ASSERT_EQ(Run(kValueScript), "");
  // Each level of doubled holds the one below twice, so writing a shared table once keeps the
  // image small, while writing every copy would double the size per level.
  Run("FILL(GLOBALS) local t = {} for i = 1, 30 do t = {t, t} end GLOBALS.doubled = t");
  const CMissionHandle mission = Create("Keep");
  Countdown(mission, 1);
  // 3000000000 and -(1 << 53) print as integers, while 1e15 and -2^53 print as floats, so each
  // value's kind is checked as well as its number.
  const std::string described =
      "3000000000 -9007199254740992 1e+15 true inf -9.007199254741e+15 a b c d e true true 40 x";
  const std::string instance = "MISSION_TABLE[" + Id(mission) + "]";
  ASSERT_EQ(Text("DESCRIBE(GLOBALS)"), described);
  ASSERT_EQ(Text("DESCRIBE(" + instance + ")"), described);
  const std::vector<uint8_t> image = Save();
  // Each shared table is written once: the doubled one 30 deep takes a line or two a level.
  EXPECT_LT(image.size(), 20'000u);

  Load(image);
  // The functions are defined again after the load before DESCRIBE is called.
  ASSERT_EQ(Run(kValueScript), "");
  EXPECT_EQ(Text("DESCRIBE(GLOBALS)"), described);
  EXPECT_EQ(Text("DESCRIBE(" + instance + ")"), described);
  EXPECT_EQ(Number("(function() local n, t = 0, GLOBALS.doubled while t[1] do assert(t[1] == t[2]) n, t = n + 1, t[1] end "
                   "return n end)()"),
            30);
  EXPECT_EQ(Save(), image);

  // An older save (32-bit integers, integral floats as integers, no labels) still loads.
  const std::vector<uint8_t> older = MemStream::SaveTwoPass([](MemStream& out) {
    out.WriteString("cfg/");
    out.WriteString("GLOBALS = {\n\t[\"COUNT\"] = -1294967296,\n\t[\"HALF\"] = 1.5\n}");
    for (uint16_t field : {1, 1, 0, 1, 0, 0xFFFF}) out.WriteU16(field);  // capacity, count, head, serial, free, link
    out.WriteU8(1);
    out.WriteI32(CMission::kElementType);
    CMissionHandle(NHandle::Make(CMissionHandle::kType, 0, 0)).MemoryWrite(out);
    out.WriteString(" vtb = {\n\t[\"ID\"] = 327680,\n\t[\"SCRIPT\"] = \"Keep\",\n\t[\"STATE\"] = 2,\n\t[\"WHOLE\"] = 2\n}");
  });
  Load(older);
  EXPECT_EQ(Missions(), 1u);
  // The older 32-bit number and the integral WHOLE read back as written.
  EXPECT_EQ(Text("GLOBALS.COUNT .. ' ' .. GLOBALS.HALF .. ' ' .. MISSION_TABLE[327680].WHOLE"), "-1294967296 1.5 2");
}

// BLOB holds 40000 strings of over 30 bytes each, more than the 1048576-byte limit, once in the
// Big mission and once in GLOBALS.
TEST_F(MissionLoadTest, OneMissionTooLargeToSaveKeepsItsFixedFieldsAndTheSaveGoesOn) {
  tree.Write("lua/data/missions.bin", Register("Big", "A") + Register("Small", "A"));
  tree.Write("cfg/include.ini", "USE_GROUPS = {'A'}");
  CMission::LoadScriptPath("cfg/");
  const CMissionHandle big = Create("Big"), small = Create("Small");
  const std::string bigTable = "MISSION_TABLE[" + Id(big) + "]", smallTable = "MISSION_TABLE[" + Id(small) + "]";
  ASSERT_EQ(Run("local t = {} for i = 1, 40000 do t[i] = string.rep('x', 30) .. i end " + bigTable + ".BLOB = t " +
                bigTable + ".STATE = 2 " + smallTable + ".NOTE = 'kept' GLOBALS.BLOB = t GLOBALS.OTHER = 1"),
            "");
  const CLogCapture log;
  const std::vector<uint8_t> image = Save();
  // The dropped data keeps the image below 10000 bytes although both tables were far larger.
  EXPECT_LT(image.size(), 10'000u);
  EXPECT_GE(log.Count("mission 'Big': its data would take more than 1048576 bytes"), 1u);
  EXPECT_GE(log.Count("GLOBALS would take more than 1048576 bytes"), 1u);
  Load(image);
  EXPECT_EQ(Missions(), 2u);
  // Big keeps SCRIPT and STATE but loses BLOB; GLOBALS comes back empty, OTHER included, while
  // Small's NOTE is kept.
  EXPECT_EQ(Text(bigTable + ".SCRIPT .. " + bigTable + ".STATE .. tostring(" + bigTable + ".BLOB)"), "Big2nil");
  EXPECT_EQ(Text(smallTable + ".NOTE .. tostring(next(GLOBALS))"), "keptnil");
}

// Each countdown is saved with the seconds it had left and queued again with them after the load.
TEST_F(MissionLoadTest, CountdownsRunningAtASaveComeBackWithTheSecondsTheyHadLeft) {
  tree.Write("lua/data/missions.bin",
             Register("Timed", "A") + "function S.OnCountdown(m, id) Global_CreateCountdown(7, 100) "
                                      "Global_CreateCountdown(-8, 250) end\n");
  tree.Write("cfg/include.ini", "USE_GROUPS = {'A'}");
  CMission::LoadScriptPath("cfg/");
  GetRTEventSystem().Clear();
  const CMissionHandle mission = Create("Timed");
  Countdown(mission, 1);
  // Each waiting entry becomes "mission:id@seconds", or "other" when it is not a mission
  // countdown.
  const auto waiting = [] {
    std::vector<std::string> out;
    for (const auto& [seconds, element] : GetRTEventSystem().GetWaiting()) {
      const auto* countdown = dynamic_cast<const CMissionCountdown*>(element);
      out.push_back(countdown ? Id(countdown->GetMission()) + ":" + std::to_string(countdown->GetId()) + "@" +
                                    std::to_string(seconds)
                              : "other");
    }
    return out;
  };
  const std::vector<std::string> before = waiting();
  ASSERT_EQ(before, (std::vector<std::string>{Id(mission) + ":7@100", Id(mission) + ":-8@250"}));
  const std::vector<uint8_t> image = Save();
  GetRTEventSystem().Clear();
  Load(image);
  EXPECT_EQ(waiting(), before);
  EXPECT_EQ(Save(), image);

  // A damaged list of countdowns fails the load and puts none into the queue.
  std::string text(image.begin(), image.end());
  // The replacement "[2] = \"x\"" is as long as "[2] = 250", so only the value's kind changes and
  // every other byte keeps its place.
  const size_t at = text.find("[2] = 250");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 9, "[2] = \"x\"");
  GetRTEventSystem().Clear();
  std::vector<uint8_t> damaged(text.begin(), text.end());
  MemStream in(damaged.data(), damaged.size());
  EXPECT_THROW(GetMissionHandler()->MemoryRead(in, 2000), CLoadExeption);
  // The failed load must leave the real-time queue empty, not half-filled.
  EXPECT_EQ(GetRTEventSystem().GetCount(), 0u);
}

// 3000 damaged copies of a save are loaded. Any that loads or is refused must never run its text,
// which RAN staying nil shows.
TEST_F(MissionLoadTest, DamagedSectionsFailToLoadAndNeverRunTheirText) {
  tree.Write("lua/data/missions.bin",
             Register("Run", "A") + "function S.OnCountdown(m, id) m.LIST = {id, 'text', {id * 2}} end\n");
  tree.Write("cfg/include.ini", "USE_GROUPS = {'A'}");
  CMission::LoadScriptPath("cfg/");
  Run("GLOBALS.V = {1, 2, {3}}");
  for (int i = 0; i < 3; ++i) Countdown(Create("Run"), i);
  const std::vector<uint8_t> image = Save();
  std::mt19937 random(2810);
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> damaged = image;
    // Each round makes one to four changes: overwrite a byte, remove one, or cut the image there.
    const int changes = 1 + static_cast<int>(random() % 4);
    // The empty check guards the modulo, since an earlier cut can leave no bytes at all.
    for (int c = 0; c < changes && !damaged.empty(); ++c) {
      const size_t at = random() % damaged.size();
      switch (random() % 3) {
        case 0:
          damaged[at] = static_cast<uint8_t>(random());
          break;
        case 1:
          damaged.erase(damaged.begin() + static_cast<ptrdiff_t>(at));
          break;
        default:
          damaged.resize(at);
          break;
      }
    }
    MemStream in(damaged.data(), damaged.size());
    Run("RAN = nil");
    try {
      GetMissionHandler()->MemoryRead(in, 2000);
    } catch (const CLoadExeption&) {
      ++refused;
    }
    EXPECT_EQ(Text("RAN"), "nil");
  }
  // Most damaged images must be refused outright rather than loaded.
  EXPECT_GT(refused, 2000);
  // Text that would run a script is refused as text.
  std::vector<uint8_t> planted = image;
  const std::string globals = "GLOBALS = {\n";
  auto at = std::search(planted.begin(), planted.end(), globals.begin(), globals.end());
  ASSERT_NE(at, planted.end());
  const std::string code = "RAN=1--";
  // The code overwrites the bytes after "GLOBALS = {\n" and ends in "--" so that, if run as Lua,
  // the rest of the line would be a comment; the load must refuse it as text instead.
  std::copy(code.begin(), code.end(), at + static_cast<ptrdiff_t>(globals.size()));
  MemStream in(planted.data(), planted.size());
  EXPECT_THROW(GetMissionHandler()->MemoryRead(in, 2000), CLoadExeption);
  EXPECT_EQ(Text("RAN"), "nil");
}

// Scenarios are read from an ini file, the entries with a bad date are left out, and Choose copies
// the chosen scenario into the game information and locks the choices it fixes.
TEST(ScenarioManager, ReadsDatesPathsAndDefaultsAndChoosesIntoTheGameInformation) {
  const NPlexa::CIniFile ini(
      "[A]\ntitle=T_A\nstart_date=1.1.1600\ndifficulty=2\nplayer_skill=1\nstart_capital=0\nstart_town=20\n"
      "player_fname=SCN_FIRST\nplayer_lname=SCN_NONE\nscript_path=alpha/\n"
      "[Early]\nstart_date=3.2.0\n[Empty]\nstart_date=\n[Bad]\nstart_date=31.13.1650\n[OnlyTitle]\ntitle=T_B\n");
  CScenarioManager manager;
  manager.Init(ini);
  ASSERT_EQ(manager.GetCount(), 4u);  // the one whose date is no date is left out
  EXPECT_EQ(manager.GetInfo(0)->start_date, 149504000 - 23040);
  // Each scenario's script_path is placed under lua/config/scenario/; a scenario with none gets
  // that folder itself.
  EXPECT_EQ(manager.GetInfo(0)->script_path, "lua/config/scenario/alpha/");
  EXPECT_EQ(manager.GetInfo(1)->start_date, 0);
  EXPECT_EQ(manager.GetInfo(2)->start_date, 149504000);
  const CScenarioInfo& only = *manager.GetInfo(3);
  // The four fields OnlyTitle leaves unset add up to -4.
  EXPECT_EQ(only.difficulty + only.player_skill + only.start_capital + only.start_town, -4);
  EXPECT_EQ(only.description, "NO_DESCR");
  EXPECT_EQ(only.script_path, "lua/config/scenario/");

  // SCN_NONE is not in this table, so the surname below comes back empty.
  const std::string table = "SCN_FIRST=Anne\nT_A=Alpha\n";
  NPlexa::g_pStringMgr->Add("scenariotest", table.data(), table.size());
  std::u16string text;
  manager.GetTitle(0, text);
  EXPECT_EQ(text, u"Alpha");
  // An index past the list gives the text ERROR.
  manager.GetDescription(9, text);
  EXPECT_EQ(text, u"ERROR");
  CGameInfo& info = GetGameInfo();
  // Only indexes 0 to 3 exist, so 4 is refused.
  EXPECT_FALSE(manager.Choose(4));
  ASSERT_TRUE(manager.Choose(0));
  EXPECT_EQ(info.m_uStartTime, 149504000u - 23040);
  EXPECT_EQ(info.m_uLevel, 2);
  EXPECT_EQ(info.m_uAttribute, 1);
  EXPECT_EQ(info.m_iStartKind, 0);
  EXPECT_EQ(info.m_iStartTown, 20);
  EXPECT_EQ(info.m_sFirstName, u"Anne");
  EXPECT_EQ(info.m_sSurname, u"");  // a key the table lacks: an empty name
  EXPECT_EQ(info.m_sScriptFolder, "lua/config/scenario/alpha/");
  EXPECT_TRUE(info.m_bScenario);
  // A scenario that sets names, skill, start kind, start town and level leaves none of these for
  // the player to choose.
  for (auto choice : {CGameInfo::kChoiceNames, CGameInfo::kChoiceAttribute, CGameInfo::kChoiceStartKind,
                      CGameInfo::kChoiceStartTown, CGameInfo::kChoiceLevel})
    EXPECT_FALSE(info.m_abChoices[choice]);
  // OnlyTitle sets none of them, so the defaults stay and level and names are open choices again.
  ASSERT_TRUE(manager.Choose(3));
  const CGameInfo defaults;
  EXPECT_EQ(info.m_iStartTown, defaults.m_iStartTown);
  EXPECT_EQ(info.m_uLevel, defaults.m_uLevel);
  EXPECT_TRUE(info.m_abChoices[CGameInfo::kChoiceLevel] && info.m_abChoices[CGameInfo::kChoiceNames]);
  // The game information and the string table are restored so later tests start clean.
  info.Reset();
  NPlexa::g_pStringMgr->Remove("scenariotest");

  // Here an invalid date throws instead of being skipped, and the scenario read before it is kept.
  EXPECT_THROW(manager.Init(NPlexa::CIniFile("[A]\n[B]\nstart_date=1600\n")), CException);
  EXPECT_EQ(manager.GetCount(), 1u);  // the scenarios before it stay

  // A list longer than the game type's byte can name stops at its last nameable scenario.
  std::string many;
  // 300 sections are more than kMaxScenarios.
  for (int i = 0; i < 300; ++i) many += "[S" + std::to_string(i) + "]\n";
  manager.Init(NPlexa::CIniFile(many));
  EXPECT_EQ(manager.GetCount(), CScenarioManager::kMaxScenarios);
}

}  // namespace
