// Missions in a running free game: the countdowns running at a save come back after a load
// with the time they had left (the shipped tavern rumour withdraws its offer, the harbour
// watch ends on time), and a year with a mission whose handlers fail every day runs to its
// end, each failure logged with the mission's name.

#include <gtest/gtest.h>

#include <string>

#include "Simulation/Haendler.h"
#include "Simulation/RTEventSystem.h"
#include "missions/Mission.h"
#include "missions/MissionCountdown.h"
#include "missions/MissionCreateInfo.h"
#include "missions/MissionHandler.h"
#include "missions/ScriptEnvironment.h"
#include "support/LogCapture.h"
#include "support/YearRun.h"

namespace {

class MissionYear : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { CYearRun::ReleaseProgram(); }

  static CMissionHandle Create(const std::string& script) {
    return GetMissionHandler()->CreateMission(
        CMissionCreateInfo(GetPlayerHandle()->GetHomeTown(), GetPlayerHandle(), script));
  }
  static bool Exists(CMissionHandle mission) { return GetMissionHandler()->GetElement(mission) != nullptr; }
  static std::string Field(CMissionHandle mission, const std::string& field) {
    NKestrand::CLuaState& env = GetMissionsEnv();
    env.DoString(("__value = tostring(MISSION_TABLE[" + std::to_string(static_cast<int32_t>(mission.GetValue())) +
                  "]." + field + ")")
                     .c_str(),
                 "test");
    env.GetGlobal("__value");
    std::string value = env.IsString(-1) ? env.ToString(-1) : "";
    env.Pop(1);
    return value;
  }
  // The seconds the mission's first countdown still waits; -1 without one.
  static int32_t SecondsLeft(CMissionHandle mission) {
    for (const auto& [seconds, element] : GetRTEventSystem().GetWaiting())
      if (const auto* countdown = dynamic_cast<const CMissionCountdown*>(element);
          countdown && countdown->GetMission() == mission)
        return seconds;
    return -1;
  }
};

TEST_F(MissionYear, CountdownsRunningAtASaveComeBackWithTheTimeTheyHadLeft) {
  CYearRun run;
  run.StartNewGame();
  const CMissionHandle rumour = Create("TavernRumour");
  const CMissionHandle courier = Create("Courier");
  ASSERT_TRUE(Exists(rumour) && Exists(courier));
  // Only its countdown ends the watch here: arrivals never make three.
  GetMissionsEnv().DoString(
      ("MISSION_TABLE[" + std::to_string(static_cast<int32_t>(courier.GetValue())) + "].ARRIVALS = -1000000").c_str(),
      "test");
  EXPECT_EQ(SecondsLeft(rumour), 240);
  while (SecondsLeft(rumour) > 100) run.Step();
  ASSERT_EQ(SecondsLeft(rumour), 100);
  const int32_t courierLeft = SecondsLeft(courier);
  ASSERT_GT(courierLeft, 1000);

  CYearRun::LoadImage(CYearRun::SaveImage());
  ASSERT_TRUE(Exists(rumour) && Exists(courier));
  EXPECT_EQ(Field(rumour, "STATE"), "1");  // still offered
  EXPECT_EQ(SecondsLeft(rumour), 100);
  EXPECT_EQ(SecondsLeft(courier), courierLeft);

  CSynchronisation& sync = GetSynchronisation();
  const uint32_t loaded = sync.GetPlayTimeSeconds();
  while (Exists(rumour) && sync.GetPlayTimeSeconds() < loaded + 200) run.Step();
  EXPECT_FALSE(Exists(rumour)) << "the offer is never withdrawn";
  EXPECT_EQ(sync.GetPlayTimeSeconds() - loaded, 100u);
  while (Exists(courier) && sync.GetPlayTimeSeconds() < loaded + static_cast<uint32_t>(courierLeft) + 100) run.Step();
  EXPECT_FALSE(Exists(courier)) << "the watch never ends";
  EXPECT_EQ(sync.GetPlayTimeSeconds() - loaded, static_cast<uint32_t>(courierLeft));
}

TEST_F(MissionYear, AYearWithAMissionWhoseHandlersFailEveryDayRunsToItsEnd) {
  const CLogCapture log;
  CYearRun run;
  run.StartNewGame();
  // Every day its timer fails (a runaway loop now and then), each countdown fails, and so does
  // every convoy that enters a town; each handler first sets up the next call.
  GetMissionsEnv().DoString(R"(
    local s = Script_Register('Failing', 'TEST', MTYPE_GLOBAL)
    function s.OnInit(m) return 1 end
    function s.OnCreate(m)
      m.DAYS, m.ENTRIES = 0, 0
      Global_InstallEventFilter(MEVENT_CONVOY_ENTER_TOWN)
      Global_CreateTimer(Global_GetWorldTime() + 256)
      Global_CreateCountdown(1, 60)
    end
    function s.OnTimer(m, timer)
      m.DAYS = m.DAYS + 1
      Global_CreateTimer(Global_GetWorldTime() + 256)
      if m.DAYS % 90 == 0 then while true do end end
      error('a day of failure')
    end
    function s.OnCountdown(m, id)
      Global_CreateCountdown(id, 600)
      local nothing = nil
      nothing.field = 1
    end
    function s.OnConvoyEnterTown(m, convoy, town)
      m.ENTRIES = m.ENTRIES + 1
      error('no harbour for this mission')
    end
    function s.OnDestroy(m) end
  )",
                            "test");
  const CMissionHandle failing = Create("Failing");
  ASSERT_TRUE(Exists(failing));
  run.RunDays(CYearRun::kDaysPerYear);
  EXPECT_EQ(run.Day(), CYearRun::kDaysPerYear);
  ASSERT_TRUE(Exists(failing));
  EXPECT_EQ(Field(failing, "DAYS"), std::to_string(CYearRun::kDaysPerYear));
  const std::string entries = Field(failing, "ENTRIES");
  EXPECT_NE(entries, "0");
  // Each failure is logged with the mission's name and the report of the script.
  EXPECT_EQ(log.Count("a day of failure"), CYearRun::kDaysPerYear - CYearRun::kDaysPerYear / 90);
  // (The budget ends the loop; under a very slow machine the clock might be first.)
  EXPECT_EQ(log.Count(" in one call"), CYearRun::kDaysPerYear / 90);
  EXPECT_EQ(log.Count("no harbour for this mission"), std::stoul(entries));
  EXPECT_GE(log.Count("attempt to index a nil value"), 10u);
  EXPECT_EQ(log.Count("mission 'Failing' failed, the call is skipped"),
            CYearRun::kDaysPerYear + std::stoul(entries) + log.Count("attempt to index a nil value"));
  EXPECT_GE(log.Count("Executed script: 'Failing'"), CYearRun::kDaysPerYear);
}

}  // namespace
