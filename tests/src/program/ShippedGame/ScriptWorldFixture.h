#pragma once
// The shipped new game with a test mission whose OnCountdown runs a Lua chunk: the script
// function tests of every family run their cases in it (the result as the script's Show writes
// it, or "!" and the report the call ends in), and a fuzz run calls the registered functions
// of chosen families with random arguments.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Base/UserFiles.h"
#include "Simulation/Captain.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Globals.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Random.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"
#include "missions/Mission.h"
#include "missions/MissionCreateInfo.h"
#include "missions/MissionHandler.h"
#include "missions/ScriptEnvironment.h"
#include "missions/ScriptVocabulary.h"
#include "missions/events/EventCountdown.h"
#include "support/ProgramWorld.h"
#include "support/TempTree.h"

namespace scriptworld {

inline constexpr const char* kTestScript = R"(
function Show(v)
  if type(v) ~= 'table' then return tostring(v) end
  local keys = {}
  for k in pairs(v) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
  local parts = {}
  for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. '=' .. Show(v[k]) end
  return '{' .. table.concat(parts, ',') .. '}'
end
GT = Script_Register('GlobalTest', 'TEST', MTYPE_GLOBAL)
function GT.OnInit(m) return 1 end
function GT.OnCreate(m) end
function GT.OnCountdown(m, id) __result = Show(__run()) end
-- Whatever the fuzzed calls subscribe to finds a handler.
for _, name in ipairs({'OnTimer', 'OnSeaMarkerDelete', 'OnSeaMarkerTrigger', 'OnConvoyDestroy', 'OnConvoyEnterTown',
    'OnConvoyLeaveTown', 'OnTraderEnterTown', 'OnPopupClose', 'OnPlayerLevelUp', 'OnPauseGame', 'OnGameMenu',
    'OnSeaBattleStart', 'OnSeaBattleEnd', 'OnBattleShipStatus', 'OnTownBattleEnd', 'OnIslandBattleStart',
    'OnIslandBattleEnd', 'OnDestroy'}) do
  GT[name] = function() end
end
function GT.OnPopupText(m, number) return 'ID_MISSION_OKGOLD', {'ID_MISSION_OKGOLD'}, {'ID_MISSION_OKGOLD'} end
)";

inline std::string N(uint32_t value) { return std::to_string(static_cast<int32_t>(value)); }
inline std::string N(CStadtHandle h) { return N(h.GetValue()); }
inline std::string N(CHaendlerHandle h) { return N(h.GetValue()); }

inline std::string Pos(CMapPos pos) { return "{X = " + std::to_string(pos.x) + ", Y = " + std::to_string(pos.y) + "}"; }

// A case: a chunk (the body of a function) and its result as Show writes it, or "!" and a part
// of the error report it ends in.
struct SCase {
  std::string code;
  std::string expected;
};

class CScriptWorldFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_program = new CProgramWorld;
    GetGameInfo().Reset();
    CProgramWorld::RunStages(3636);
    CProgramWorld::PreRunAndStart();
  }
  static void TearDownTestSuite() {
    delete s_program;
    s_program = nullptr;
  }
  void SetUp() override {
    ::setenv("XDG_DOCUMENTS_DIR", (m_tree / "docs").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (m_tree / "data").c_str(), 1);
    DestroyUserFiles();
    GetMissionsEnv().DoString(kTestScript, "test");
    m_mission = GetMissionHandler()->CreateMission(CMissionCreateInfo(CStadtHandle(), CHaendlerHandle(), "GlobalTest"));
    ASSERT_NE(m_mission.Get(), nullptr);
  }
  void TearDown() override {
    DestroyUserFiles();
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::unsetenv("XDG_DATA_HOME");
  }

  // Runs the chunk inside the test mission's handler: its result as Show writes it, or "!"
  // and the report it ends in.
  std::string Call(const std::string& code) {
    CLuaStateRef env = GetMissionsEnv();
    try {
      env.DoString(("__result = nil __run = function() " + code + " end").c_str(), "test");
      CEventCountdown event(1);
      CMission* mission = m_mission.Get();
      if (!mission) return "!the test mission is gone";
      mission->Call(event);
    } catch (const CException& e) {
      return "!" + e.Text();
    }
    env.GetGlobal("__result");
    std::string value = env.IsString(-1) ? env.ToString(-1) : "";
    env.Pop(1);
    return value;
  }
  void Expect(const std::vector<SCase>& cases) {
    for (const SCase& c : cases) {
      SCOPED_TRACE(c.code);
      const std::string result = Call(c.code);
      if (!c.expected.empty() && c.expected[0] == '!')
        EXPECT_NE(result.find(c.expected.substr(1)), std::string::npos) << result;
      else
        EXPECT_EQ(result, c.expected);
    }
  }

  static CHaendler& Player() { return *GetPlayerHandle().Get(); }
  static CStadtHandle Home() { return Player().GetHomeTown(); }
  static CMapPos SeaPos() {
    CMapPos pos;
    GetSeaMarkerPosTable(CSeaMarkerPosTable::kHidingPlaces).GetEntry(0, pos);
    return pos;
  }
  static CMapPos LandPos() {
    const CNavData* nav = GetNavData();
    for (int16_t y = 100; y < 3800; y += 37)
      for (int16_t x = 100; x < 4800; x += 37)
        if (!nav->IsSea(CMapPos(x, y))) return CMapPos(x, y);
    return CMapPos(-1, -1);
  }
  static size_t ConvoyCount() {
    size_t n = 0;
    GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle) { ++n; });
    return n;
  }
  static std::vector<CStadtHandle> Towns() {
    std::vector<CStadtHandle> towns;
    GetWelt().Towns().WalkTakingNextFirst([&](CStadtHandle t) { towns.push_back(t); });
    return towns;
  }

  // The registered functions whose names begin with one of the prefixes.
  static std::vector<std::string> Registered(const std::vector<std::string>& prefixes) {
    std::vector<std::string> names;
    for (const SScriptRow& row : ScriptVocabulary()) {
      if (!row.function || (row.available && !row.available())) continue;
      const std::string name = row.name;
      for (const std::string& prefix : prefixes)
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
  }

  // Calls each of the functions once a round, in rounds [first, end), with 0 to 6 random values
  // (nil, small and large numbers, live, stale and foreign handles, floats, strings, positions,
  // lists, tables): each call returns or ends in the report, and a reported one leaves the
  // world's save image as it was (the generators apart). The arguments of the rounds before
  // `first` are drawn and not called, so that shards of the rounds together make exactly the
  // calls of one run of them all. Gives the number of calls and of reported ones.
  std::pair<size_t, size_t> Fuzz(const std::vector<std::string>& names, int first, int end, uint32_t seed) {
    std::vector<uint32_t> live;
    for (CStadtHandle t : Towns()) {
      live.push_back(t.GetValue());
      if (const CStadt* town = t.Get()) {
        if (town->GetFirstKontorHandle().Get()) live.push_back(town->GetFirstKontorHandle().GetValue());
        const std::vector<CHouseHandle> houses = town->GetHouseList().GetHandles();
        if (!houses.empty()) live.push_back(houses.front().GetValue());
      }
    }
    GetWelt().Convoys().WalkTakingNextFirst([&](CConvoyHandle c) { live.push_back(c.GetValue()); });
    GetWelt().Traders().WalkTakingNextFirst([&](CHaendlerHandle h) { live.push_back(h.GetValue()); });
    for (CSchiffHandle ship : Player().GetShips()) live.push_back(ship.GetValue());
    size_t ships = 0, captains = 0;
    GetWelt().Ships().WalkTakingNextFirst([&](CSchiffHandle h) {
      if (ships++ < 30) live.push_back(h.GetValue());
    });
    GetWelt().Captains().WalkTakingNextFirst([&](CCaptainHandle h) {
      if (captains++ < 10) live.push_back(h.GetValue());
    });
    // Islands (one made when there is none), a marker and a treasure map for their functions.
    if (GetWelt().Islands().IsEmpty()) Call("Global_CreatePiratesIsland()");
    GetWelt().Islands().WalkTakingNextFirst([&](CIslandHandle h) { live.push_back(h.GetValue()); });
    EXPECT_FALSE(GetWelt().Islands().IsEmpty());
    for (const std::string& made : {Call("return Global_CreateSeaMarker(0, " + Pos(SeaPos()) + ", 99999999)"),
                                    Call("return Global_CreateMapLetter(" + Pos(SeaPos()) + ")")}) {
      EXPECT_NE(made.substr(0, 1), "!") << made;
      if (made.substr(0, 1) != "!") live.push_back(static_cast<uint32_t>(std::stoll(made)));
    }
    live.push_back(GetPlayerHandle().GetValue());
    live.push_back(m_mission.GetValue());

    CRandom random;
    random.Seed(seed);
    const auto value = [&]() -> std::string {
      switch (random.Next() % 11) {
        case 0: return "nil";
        case 1: return std::to_string(static_cast<int32_t>(random.Next() % 40) - 5);
        case 2: return std::to_string(static_cast<int32_t>(random.Next()));
        case 3: return N(live[random.Next() % live.size()]);
        case 4: {  // stale: another serial
          const uint32_t h = live[random.Next() % live.size()];
          return N(h + 0x200000u);
        }
        case 5: {  // foreign: another kind
          const uint32_t h = live[random.Next() % live.size()];
          return N((h & 0xFFE0FFFFu) | ((random.Next() % 20) << 16));
        }
        case 6: return std::to_string(static_cast<int32_t>(random.Next() % 2000) - 200) + ".5";
        case 7: return random.Next() % 2 ? "'../x'" : "'ID_MISSION_OKGOLD'";
        case 8: return Pos(random.Next() % 2 ? SeaPos() : CMapPos(int16_t(random.Next() % 5000), int16_t(random.Next() % 4000)));
        case 9: return "{" + std::to_string(random.Next() % 18) + ", " + std::to_string(random.Next() % 18) + "}";
        default: return "{}";
      }
    };
    size_t failures = 0, calls = 0;
    for (int round = 0; round < end; ++round) {
      for (const std::string& name : names) {
        std::string args;
        const uint32_t n = random.Next() % 7;
        for (uint32_t i = 0; i < n; ++i) args += (i ? ", " : "") + value();
        if (round < first) continue;
        const std::string code = "return " + name + "(" + args + ")";
        SCOPED_TRACE(code);
        const CRandom worldRandom = GetWelt().GetRandom();
        const CRandom syncRandom = GetSynchronisation().GetRandom();
        const std::vector<uint8_t> before = CProgramWorld::SaveImage();
        const std::string result = Call(code);
        ++calls;
        EXPECT_NE(m_mission.Get(), nullptr);
        if (!m_mission.Get()) return {calls, failures};
        if (result.empty() || result[0] != '!') continue;
        ++failures;
        EXPECT_NE(result.find("Error\n"), std::string::npos) << result;
        GetWelt().GetRandom() = worldRandom;
        GetSynchronisation().GetRandom() = syncRandom;
        EXPECT_TRUE(CProgramWorld::SaveImage() == before) << result;
      }
    }
    return {calls, failures};
  }

  static inline CProgramWorld* s_program = nullptr;
  TempTree m_tree{"globals"};
  CMissionHandle m_mission;

 private:
  using CLuaStateRef = NKestrand::CLuaState&;
};


}  // namespace scriptworld
