#pragma once
// The script functions on the shipped new game: a program world made once per suite, a test
// mission ("GlobalTest") whose countdown handler runs a Lua chunk, and the table of cases the
// tests check (a chunk's result as Show writes it, or "!" and a part of its error report).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/UserFiles.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "kestrand/Exception.h"
#include "missions/Mission.h"
#include "missions/MissionCreateInfo.h"
#include "missions/MissionHandler.h"
#include "missions/ScriptEnvironment.h"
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

class ScriptWorld : public ::testing::Test {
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

  static inline CProgramWorld* s_program = nullptr;
  TempTree m_tree{"globals"};
  CMissionHandle m_mission;

 private:
  using CLuaStateRef = NKestrand::CLuaState&;
};

}  // namespace scriptworld

using namespace scriptworld;
