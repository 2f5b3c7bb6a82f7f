// The shipped mission content: every script configuration loads, every USES resolves, every
// script function the content calls is registered; and a new game of each scenario runs its
// start scripts and a month, then saves and loads.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/Names.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"
#include "missions/Mission.h"
#include "missions/MissionCreateInfo.h"
#include "missions/MissionEventServices.h"
#include "missions/MissionHandler.h"
#include "missions/ScenarioManager.h"
#include "missions/ScriptEnvironment.h"
#include "support/ProgramWorld.h"

namespace {

// A missing or unreadable file gives an empty string rather than an error, which is why the
// configuration test checks that mstart.ini is not empty.
std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(CORVALA_SOURCE_DIR "/data/") + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Wraps the expression in tostring, so a nil value comes back as the text "nil". A result that is
// not a string comes back as "". A Lua error in the chunk is not caught here and ends the test.
std::string Evaluate(const std::string& expression) {
  NKestrand::CLuaState& env = GetMissionsEnv();
  env.DoString(("__value = tostring(" + expression + ")").c_str(), "test");
  env.GetGlobal("__value");
  std::string value = env.IsString(-1) ? env.ToString(-1) : "";
  env.Pop(1);
  return value;
}

// The script configurations the game ships: the free game's and each scenario's.
std::vector<std::string> Configurations() {
  // The empty folder stands for the free game; each scenario adds its own script path after it.
  std::vector<std::string> folders{""};
  for (uint32_t i = 0; i < GetScenarioManager().GetCount(); ++i)
    folders.push_back(GetScenarioManager().GetInfo(i)->script_path);
  return folders;
}

TEST(MissionContent, EveryConfigurationLoadsAndCallsOnlyRegisteredFunctions) {
  CProgramWorld program;
  // Three scenarios are shipped, so Configurations yields four folders.
  ASSERT_EQ(GetScenarioManager().GetCount(), 3u);
  // Captures a name with one of these prefixes, an underscore and word characters, followed by
  // optional blanks and "(". For example, "Global_CreateTimer (5)" captures "Global_CreateTimer".
  const std::regex call(
      R"(\b((Script|Mission|Player|Nation|Trader|Town|Office|House|Convoy|Ship|Captain|NPC|SeaMarker|MapLetter|Island|Global)_\w+)\s*\()");
  std::set<std::string> called;
  // The compiled mission scripts are scanned as raw text together with each configuration's ini
  // files.
  std::string sources = ReadSource("lua/data/missions.bin");
  for (const std::string& folder : Configurations()) {
    SCOPED_TRACE(folder);
    // The free game reads the default folder; a scenario's script path is joined directly to the
    // file names.
    const std::string path = folder.empty() ? "lua/config/default/" : folder;
    // Each configuration is loaded into a freshly reset handler.
    GetMissionHandler()->Reset();
    EXPECT_TRUE(CMission::LoadScriptPath(folder));
    // next(SCRIPT_TABLE) gives nil only when the table is empty, so at least one script must have
    // loaded.
    EXPECT_NE(Evaluate("next(SCRIPT_TABLE)"), "nil");
    // Every kept script's USES names a kept script.
    EXPECT_EQ(Evaluate("(function() for n, s in pairs(SCRIPT_TABLE) do for _, u in ipairs(s.USES or {}) do "
                       "if not SCRIPT_TABLE[u] then return n .. ' uses ' .. u end end end return 'ok' end)()"),
              "ok");
    sources += ReadSource(path + "include.ini") + ReadSource(path + "mstart.ini");
    EXPECT_FALSE(ReadSource(path + "mstart.ini").empty());
    // The texts a scenario names exist.
    std::u16string title;
    for (uint32_t i = 0; i < GetScenarioManager().GetCount(); ++i) {
      GetScenarioManager().GetTitle(i, title);
      EXPECT_NE(title, u"ERROR");
    }
  }
  // Group 1 is the bare function name; the set folds duplicate calls into one entry.
  for (std::sregex_iterator it(sources.begin(), sources.end(), call), end; it != end; ++it) called.insert((*it)[1]);
  // Requiring at least ten names guards against a regex or read that silently matches nothing.
  EXPECT_GE(called.size(), 10u);
  // Each name the content calls must be a function in the missions environment; the name is
  // printed on failure.
  for (const std::string& name : called) EXPECT_EQ(Evaluate("type(" + name + ")"), "function") << name;
}

TEST(MissionContent, EachScenarioStartsItsMissionsRunsAMonthAndSavesAndLoads) {
  CProgramWorld program;
  CSynchronisation& sync = GetSynchronisation();
  // The loop runs one round past the scenario count; that extra round plays the free game.
  for (uint32_t scenario = 0; scenario <= GetScenarioManager().GetCount(); ++scenario) {
    SCOPED_TRACE(scenario);
    // The last round is the free game.
    if (scenario < GetScenarioManager().GetCount())
      ASSERT_TRUE(GetScenarioManager().Choose(scenario));
    else
      GetGameInfo().Reset();
    // Each round uses its own seed, 4242 plus the round number.
    CProgramWorld::RunStages(4242 + scenario);
    CProgramWorld::PreRunAndStart();
    EXPECT_GE(GetMissionHandler()->GetCount(), 1u);
    EXPECT_EQ(Evaluate("MISSION_TABLE[next(MISSION_TABLE)].STATE"), "2");  // accepted at once
    // Every eighth tick (tick % 8 == 7) passes true.
    for (uint32_t tick = 0; tick < 30 * 256; ++tick) sync.DoTick(tick % 8 == 7);
    const std::vector<uint8_t> image = CProgramWorld::SaveImage();
    // The stream reads from a copy, so the image compared afterwards stays exactly as it was
    // saved.
    std::vector<uint8_t> copy = image;
    MemStream in(copy.data(), copy.size());
    sync.LoadFromStream(in, false);
    // The load must consume every byte. Saving again must then reproduce the image byte for byte.
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_TRUE(CProgramWorld::SaveImage() == image);
    // More ticks run after the load, so the loaded world must keep running.
    for (uint32_t tick = 0; tick < 256; ++tick) sync.DoTick(false);
  }
  GetGameInfo().Reset();
}

TEST(MissionContent, AConvoyEnteringATownReachesItsOwnFiltersAndThenTheWorlds) {
  CProgramWorld program;
  CProgramWorld::RunStages(77);
  CProgramWorld::PreRunAndStart();
  // Watcher's OnCreate installs a world-wide filter for convoys entering a town. OnInit returns 1.
  GetMissionsEnv().DoString(
      "ENTRIES = 0 W = Script_Register('Watcher', 'TEST', MTYPE_GLOBAL)\n"
      "function W.OnInit(m) return 1 end function W.OnCreate(m) Global_InstallEventFilter(MEVENT_CONVOY_ENTER_TOWN) "
      "end\n"
      "function W.OnConvoyEnterTown(m, convoy, town) ENTRIES = ENTRIES + 1 end",
      "test");
  const CMissionHandle watcher =
      GetMissionHandler()->CreateMission(CMissionCreateInfo(CStadtHandle(), CHaendlerHandle(), "Watcher"));
  ASSERT_NE(watcher, CMissionHandle());
  const CConvoyHandle convoy = *GetPlayerHandle()->GetConvoys().begin();
  // A second, per-convoy filter for the same mission, on the convoy's own event source.
  convoy->GetEventSource().InstallEventFilter(0x2000, watcher);
  const CStadtHandle home = GetPlayerHandle()->GetHomeTown();
  CMissionEventServices::RaiseConvoyEnterTown(convoy, home);
  // A single raise counts twice: once through the convoy's filter and once through the world's.
  EXPECT_EQ(Evaluate("ENTRIES"), "2");

  // Mission texts name the town of a town handle, and none for a number of another kind.
  CMission& mission = *GetMissionHandler()->GetElement(watcher);
  // HOME holds a town handle; AWAY holds a convoy handle, a number of another kind.
  GetMissionsEnv().DoString(("MISSION_TABLE[" + std::to_string(int32_t(watcher.GetValue())) + "].HOME = " +
                             std::to_string(int32_t(home.GetValue())) + " MISSION_TABLE[" +
                             std::to_string(int32_t(watcher.GetValue())) + "].AWAY = " +
                             std::to_string(int32_t(convoy.GetValue())))
                                .c_str(),
                            "test");
  EXPECT_FALSE(GetNames().GetTownName(home).empty());
  // @T on AWAY names no town and yields nothing, so only the separator follows the home town's
  // name.
  EXPECT_EQ(mission.FillPlaceholders(u"@T$HOME$|@T$AWAY$"), GetNames().GetTownName(home) + u"|");
}

}  // namespace

namespace {

struct SAskedQuestions : IWorldQuestions {
  std::vector<int32_t> types;
  bool HasPendingQuestion() override { return false; }
  // Records the asked type and returns its index in the list, 0 for the first question.
  int32_t AddQuestion(int32_t type, uint32_t, uint32_t, uint32_t) override {
    types.push_back(type);
    return static_cast<int32_t>(types.size()) - 1;
  }
  size_t Count(int32_t type) const { return static_cast<size_t>(std::count(types.begin(), types.end(), type)); }
};

TEST(MissionContent, AFreeGameIsWelcomedATickAfterItStartsAndAPiratePositionExpires) {
  CProgramWorld program;
  SAskedQuestions questions;
  GetWorldServices().questions = &questions;
  CSynchronisation& sync = GetSynchronisation();
  for (bool free : {true, false}) {
    SCOPED_TRACE(free);
    questions.types.clear();
    if (free)
      GetGameInfo().Reset();
    else
      ASSERT_TRUE(GetScenarioManager().Choose(1));
    CProgramWorld::RunStages(31);
    CProgramWorld::PreRunAndStart();
    // Nothing is asked at start itself; after one tick exactly one question of type 33 appears,
    // and only in the free game.
    EXPECT_EQ(questions.Count(33), 0u);
    sync.DoTick(false);
    EXPECT_EQ(questions.Count(33), free ? 1u : 0u);
  }
  // A pirate position goes 320 ticks after it was made.
  CSeaMarker* marker = CSeaMarker::CreateAt(CSeaMarker::kPiratePosition, 1700, 450, 0);
  ASSERT_NE(marker, nullptr);
  const CSeaMarkerHandle handle = marker->GetHandle();
  // After 319 ticks the marker still exists; the 320th tick removes it.
  for (int tick = 0; tick < 319; ++tick) sync.DoTick(false);
  EXPECT_NE(handle.Get(), nullptr);
  sync.DoTick(false);
  EXPECT_EQ(handle.Get(), nullptr);
  GetWorldServices().questions = nullptr;
  GetGameInfo().Reset();
}

}  // namespace
