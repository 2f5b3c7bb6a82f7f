// Missions in a running free game: the countdowns running at a save come back after a load
// with the time they had left (the shipped tavern rumour withdraws its offer, the harbour
// watch ends on time).

#include <gtest/gtest.h>

#include <string>

#include "Simulation/Haendler.h"
#include "Simulation/RTEventSystem.h"
#include "missions/Mission.h"
#include "missions/MissionCountdown.h"
#include "missions/MissionCreateInfo.h"
#include "missions/MissionHandler.h"
#include "missions/ScriptEnvironment.h"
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
  // Only its countdown ends the watch here: arrivals never make a dozen.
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

}  // namespace
