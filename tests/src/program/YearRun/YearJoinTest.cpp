// Two years of the free game with the later subsystems watched every day beside the world
// check: one started with the pirates' islands of the highest rank, one with a second player
// convoy on an automatic route through three towns. The islands' year ends with a save that
// loads back to the same image and a world that still passes every check; the route's is
// saved, loaded and saved again on days 30 and 365.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Simulation/Towns/PiratesIslands.h"
#include "support/RoutedConvoy.h"
#include "support/SubsystemChecks.h"
#include "support/WorldCheck.h"
#include "support/YearRun.h"

namespace {

// Failure lines reported per run at most: a fault repeats every day after it appears.
constexpr size_t kMaxFailureLines = 40;

class YearJoin : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { CYearRun::ReleaseProgram(); }
};

class CCheckedYear {
 public:
  explicit CCheckedYear(SYearRunOptions options) : m_Run(std::move(options)) {}

  CYearRun& Run() { return m_Run; }
  CSubsystemChecks& Subsystems() { return *m_pSubsystems; }

  // After the new game: both checks from now on (the world check first, so that the route's
  // tap stands in front of its trade observer).
  void StartChecks() {
    m_pWorld = std::make_unique<CWorldCheck>();
    m_pSubsystems = std::make_unique<CSubsystemChecks>();
  }

  // One day and its checks; false once too many lines were reported.
  bool Day() {
    m_Run.RunDay();
    const uint32_t day = m_Run.Day();
    Report(m_pWorld->CheckDay(day));
    Report(m_pSubsystems->Check(day));
    return m_uLines < kMaxFailureLines;
  }

  // Save, load, save, load, save: the first image equals the third (lists that turn round on
  // load turn back), and the loaded world passes the checks.
  void RoundTrip() {
    const uint32_t day = m_Run.Day();
    SCOPED_TRACE("round trip on day " + std::to_string(day));
    m_pWorld.reset();
    const std::vector<uint8_t> first = CYearRun::SaveImage();
    CYearRun::LoadImage(first);
    const std::vector<uint8_t> second = CYearRun::SaveImage();
    CYearRun::LoadImage(second);
    const std::vector<uint8_t> third = CYearRun::SaveImage();
    EXPECT_EQ(second.size(), first.size());
    const auto differ = std::mismatch(first.begin(), first.end(), third.begin(), third.end());
    EXPECT_TRUE(differ.first == first.end() && differ.second == third.end())
        << "the third image differs from the first at byte " << differ.first - first.begin() << " of " << first.size();
    m_pWorld = std::make_unique<CWorldCheck>();
    Report(m_pSubsystems->Check(day));
  }

 private:
  void Report(const std::vector<std::string>& failures) {
    for (const std::string& f : failures)
      if (m_uLines++ < kMaxFailureLines) ADD_FAILURE() << f;
  }

  CYearRun m_Run;
  std::unique_ptr<CWorldCheck> m_pWorld;
  std::unique_ptr<CSubsystemChecks> m_pSubsystems;
  size_t m_uLines = 0;
};

TEST_F(YearJoin, AFreeGameStartedWithTheIslandsOfTheHighestRankKeepsThemSoundForAYear) {
  CCheckedYear year(SYearRunOptions{});
  year.Run().StartNewGame();
  EnsurePiratesIslandCount(7);
  year.StartChecks();
  while (year.Run().Day() < CYearRun::kDaysPerYear && year.Day()) {
  }
  year.RoundTrip();
  const CSubsystemChecks& checks = year.Subsystems();
  std::printf("islands' year: %s\n", checks.Summary().c_str());
  EXPECT_GE(checks.Islands().IslandsSeen(), size_t{CPiratesIsland::kMaxOrdinary});
  EXPECT_GT(checks.Islands().Raids(), 0u);
  EXPECT_GT(checks.Events().Storms(), 0u);
  EXPECT_GT(checks.Letters().Seen(40), 0u) << "no storm in the chronicle";
}

TEST_F(YearJoin, APlayerConvoyOnAThreeTownRouteTradesOnItsOwnForAYear) {
  // The headless player's turn orders the first convoy it finds in a town, which may be the
  // routed one, and a direct order ends a route: here it only answers questions.
  SYearRunOptions options;
  options.playerActs = false;
  CCheckedYear year(options);
  year.Run().StartNewGame();
  year.StartChecks();
  const CConvoyHandle routed = MakeRoutedConvoy();
  ASSERT_EQ(routed.Get()->FindAutoTradeRoute()->GetStationCount(), 3);
  ASSERT_TRUE(routed.Get()->HasActiveAutoTradeRoute());
  year.Subsystems().WatchRoute(routed);
  while (year.Run().Day() < CYearRun::kDaysPerYear && year.Day())
    if (year.Run().Day() == 30) year.RoundTrip();
  year.RoundTrip();
  const CSubsystemChecks& checks = year.Subsystems();
  std::printf("route's year: %s\n", checks.Summary().c_str());
  EXPECT_GT(checks.Route(0).Trades(), 50u);
  const CKonvoi* convoy = routed.Get();
  ASSERT_TRUE(convoy);
  EXPECT_TRUE(convoy->HasActiveAutoTradeRoute());
  EXPECT_TRUE(convoy->FindAutoTradeRoute()->IsStatisticsValid());
}

}  // namespace
