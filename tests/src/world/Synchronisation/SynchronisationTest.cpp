#include <gtest/gtest.h>

#include <algorithm>

#include "Simulation/LobbyRegistration.h"
#include "plexa/StringManager.h"
#include "win/Registry.h"
#include "support/SyncFixture.h"

namespace {
using SynchronisationTest = SyncFixture;

uint32_t Count(const std::vector<std::string>& log, const std::string& what) {
  return static_cast<uint32_t>(std::count(log.begin(), log.end(), what));
}
}  // namespace

TEST_F(SynchronisationTest, RealTimeBecomesTicksWithTheRestKeptAsAFraction) {
  sync.Resume();
  const uint32_t start = world.GetGameTime();
  RunFrame(3000);  // speed 0: 800 ms a tick
  EXPECT_EQ(world.GetGameTime(), start + 3);
  EXPECT_EQ(GetTickFraction(), 49152u);  // 600 ms of 800
  RunFrame(200);   // the 600 ms carried over make the fourth tick
  EXPECT_EQ(world.GetGameTime(), start + 4);
  EXPECT_EQ(GetTickFraction(), 0u);
}

TEST_F(SynchronisationTest, AtMostEightTicksAFrameAndTheBacklogIsDropped) {
  sync.SetSpeed(3);
  sync.Resume();
  fake.AddConvoy();
  const uint32_t start = world.GetGameTime();
  RunFrame(10000);
  EXPECT_EQ(world.GetGameTime(), start + 8);
  EXPECT_EQ(GetTickFraction(), 0u);
  // The sea chart's visibility pass runs once, on the frame's last tick.
  const auto log = fake.Take();
  EXPECT_EQ(Count(log, "visibility"), 1u);
  EXPECT_EQ(log.back(), "convoy 0");
  EXPECT_EQ(log[log.size() - 2], "visibility");
  RunFrame(39);
  EXPECT_EQ(world.GetGameTime(), start + 8);
  RunFrame(1);
  EXPECT_EQ(world.GetGameTime(), start + 9);
}

TEST_F(SynchronisationTest, AStoppedGameRunsNoTicksAndCountsNoPlayTime) {
  RunFrame(5000);
  EXPECT_EQ(world.GetGameTime(), 149504000u);
  EXPECT_EQ(sync.GetPlayTime(), 0u);
  sync.Resume();
  RunFrame(2500);
  EXPECT_EQ(sync.GetPlayTime(), 2500u);
  EXPECT_EQ(sync.GetPlayTimeSeconds(), 2u);
  sync.Pause();
  RunFrame(4000);
  EXPECT_EQ(sync.GetPlayTime(), 2500u);
  // Time without frames of the game (a loading screen) while stopped is no play time either;
  // running time up to a pause counts even without a frame between.
  now += 60000;
  sync.Resume();
  RunFrame(500);
  EXPECT_EQ(sync.GetPlayTime(), 3000u);
  now += 300;
  sync.Pause();
  now += 9000;
  sync.Resume();
  RunFrame(200);
  EXPECT_EQ(sync.GetPlayTime(), 3500u);
  sync.Pause();
  // Resuming starts counting ticks from now, not from the pause.
  sync.Resume();
  const uint32_t resumedAt = world.GetGameTime();
  RunFrame(799);
  EXPECT_EQ(world.GetGameTime(), resumedAt);
}

TEST_F(SynchronisationTest, SpeedsAndFastForward) {
  struct Case {
    const char* steps;  // u speed up, d speed down, f fast-forward on, n fast-forward off
    uint32_t tickLength;
  } cases[] = {
      {"", 800},   {"u", 160}, {"uuu", 40}, {"uuuu", 40}, {"d", 800},   {"uud", 160},
      {"f", 8},    {"fu", 8},  {"fd", 40},  {"uufn", 80}, {"ffn", 800}, {"n", 800},
  };
  for (const auto& c : cases) {
    Restore();
    for (const char* s = c.steps; *s; ++s) {
      if (*s == 'u') sync.SpeedUp();
      if (*s == 'd') sync.SpeedDown();
      if (*s == 'f') sync.SetFastForward(true);
      if (*s == 'n') sync.SetFastForward(false);
    }
    EXPECT_EQ(sync.GetTickLength(), c.tickLength) << c.steps;
  }
  sync.SetSpeed(7);
  EXPECT_EQ(sync.GetTickLength(), 800u);
}

TEST_F(SynchronisationTest, APendingQuestionKeepsTheGameStopped) {
  fake.questionPending = true;
  sync.Resume();
  EXPECT_FALSE(sync.IsRunning());
  EXPECT_TRUE(fake.Take().empty());
  fake.questionPending = false;
  sync.Resume();
  EXPECT_TRUE(sync.IsRunning());
  sync.Pause();
  EXPECT_EQ(fake.Take(), (std::vector<std::string>{"OnPauseGame 0", "OnPauseGame 1"}));
}

TEST_F(SynchronisationTest, ABattleThatHoldsTheWorldStopsItsClock) {
  sync.SetSpeed(3);
  sync.SetBattleFastMode(true);
  sync.Resume();
  fake.AddBattle();                      // slot 0, stepped last
  fake.AddBattle({.holds = true});       // slot 1
  fake.AddBattle();                      // slot 2, stepped first
  fake.AddConvoy();
  fake.Take();
  const uint32_t start = world.GetGameTime();
  RunFrame(25);  // battle fast mode: one tick of 25 ms
  EXPECT_EQ(world.GetGameTime(), start);
  EXPECT_EQ(fake.Take(), (std::vector<std::string>{"battle 2", "battle 1", "held by 1"}));
  EXPECT_FALSE(sync.IsInTick());
  EXPECT_TRUE(sync.IsBattleFastMode());

  // Once no battle holds it the world ticks again and the fast mode ends.
  fake.battleData.clear();
  RunFrame(40);
  EXPECT_EQ(world.GetGameTime(), start + 1);
  EXPECT_FALSE(sync.IsBattleFastMode());
  EXPECT_EQ(fake.Take(), (std::vector<std::string>{"battle 2", "battle 1", "battle 0", "visibility", "convoy 0"}));
}

TEST_F(SynchronisationTest, BattleFastModeTicks) {
  struct Case {
    bool fastForward;
    uint32_t ms;
    uint32_t ticks;
  } cases[] = {{false, 50, 2}, {false, 1000, 4}, {false, 24, 0}, {true, 25, 8}, {true, 50, 16}, {true, 75, 24},
               {true, 5000, 24}};
  for (const auto& c : cases) {
    Restore();
    sync.SetFastForward(c.fastForward);
    sync.SetFastTickLength(25);
    sync.Resume();
    sync.SetBattleFastMode(true);
    const uint32_t start = world.GetGameTime();
    RunFrame(c.ms);
    EXPECT_EQ(world.GetGameTime() - start, c.ticks) << c.fastForward << " " << c.ms;
  }
}

TEST_F(SynchronisationTest, AutomaticSavesEveryTenMinutesNamedTwoThreeFourOne) {
  // The name's format comes from a text table: only its first %d is filled in.
  const std::string table = "IDCV_AUTOSAVE_NAME=Auto %d %s (100%%)\nIDCV_SCHNELLSPEICHERN_NAME=Quick\n";
  NPlexa::g_pStringMgr->Add("SyncTest", table.data(), table.size());
  win::RegDeleteKeyA(win::HKEY_CURRENT_USER, LOBBY_APPLICATION_KEY);
  sync.Resume();
  sync.EnterMainGame();
  sync.QuickSave();
  NPlexa::g_pStringMgr->Remove("SyncTest");
  EXPECT_EQ(sync.GetAutoSaveInterval(), 600000u);
  // Entering the main game announces it to lobby software.
  win::HKEY key = nullptr;
  ASSERT_EQ(win::RegOpenKeyExA(win::HKEY_CURRENT_USER, LOBBY_APPLICATION_KEY, 0, win::KEY_QUERY_VALUE, &key),
            win::ERROR_SUCCESS);
  win::RegCloseKey(key);

  // Entering the main game started the ten minutes.
  RunFrame(600000);
  RunFrame(1);
  // Not while a battle forbids it; the check then repeats every frame.
  fake.AddBattle({.allowsSave = false});
  RunFrame(600001);
  RunFrame(1);
  fake.battleData.clear();
  RunFrame(1);
  for (int i = 0; i < 3; ++i) RunFrame(600001);
  RunFrame(600000);  // not more than the interval: no save
  EXPECT_EQ(fake.saves, (std::vector<std::string>{"Quick", "Auto 2 %s (100%)", "Auto 3 %s (100%)", "Auto 4 %s (100%)",
                                                  "Auto 1 %s (100%)", "Auto 2 %s (100%)"}));
}

TEST_F(SynchronisationTest, ThePreRunAdvancesTheNewWorldNinetyDays) {
  world.SetTime(fake.startTime);
  EXPECT_TRUE(sync.IsPreRunning());
  EXPECT_EQ(sync.PreRunStep(), 0);  // no traders yet
  fake.AddTrader();
  std::vector<int32_t> reports;
  for (int32_t r = 0; r != 25; r = sync.PreRunStep()) reports.push_back(r);
  EXPECT_EQ(world.GetGameTime(), fake.startTime + 23040);
  EXPECT_FALSE(sync.IsPreRunning());
  EXPECT_EQ(reports.size(), 721u);  // 720 steps of 32 ticks, after the first report
  EXPECT_EQ(reports[1], 0);
  EXPECT_EQ(reports.back(), 24);
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_FALSE(sync.IsInTick());
}
