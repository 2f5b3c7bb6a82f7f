// The year run's driver and its headless player on the shipped content: the free game's
// welcome is asked through the question store and answered by its box's first button, the
// game runs on by exactly 256 ticks a day, and the player's turn trades at its town's market
// and sends its convoy out to sea by the chart's order.

#include <gtest/gtest.h>

#include <string>

#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "support/YearRun.h"

namespace {

class HeadlessPlayerTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { CYearRun::ReleaseProgram(); }
};

TEST_F(HeadlessPlayerTest, AnswersTheWelcomeTradesAndSailsOnItsTurn) {
  CYearRun run;
  run.StartNewGame();
  const uint32_t start = GetWelt().GetGameTime();
  run.RunDays(CYearRun::kTurnInterval - 1);
  EXPECT_EQ(GetWelt().GetGameTime(), start + (CYearRun::kTurnInterval - 1) * CWelt::kTicksPerDay);
  EXPECT_EQ(run.Day(), CYearRun::kTurnInterval - 1);
  // The welcome (type 33) is the free game's first question; nothing waits after a day.
  ASSERT_GE(run.Player().QuestionLog().size(), 1u);
  EXPECT_NE(run.Player().QuestionLog().front().find("type 33"), std::string::npos) << run.Player().QuestionLog().front();
  EXPECT_TRUE(GetQuestionStore()->Questions().empty());
  EXPECT_TRUE(GetSynchronisation().IsRunning());

  const CConvoyHandle convoy = *GetPlayerHandle().Get()->GetConvoys().begin();
  ASSERT_EQ(convoy.Get()->GetState(), SHIPSTATE_TOWN);
  const int32_t money = GetPlayerHandle().Get()->GetMoney();
  run.RunDay();
  const CHeadlessPlayer::SFigures& figures = run.Player().Figures();
  EXPECT_EQ(figures.turns, 1u);
  EXPECT_GT(figures.barrelsBought, 0u);
  EXPECT_LT(GetPlayerHandle().Get()->GetMoney(), money);
  EXPECT_EQ(figures.voyagesOrdered, 1u);
  run.RunDay();
  EXPECT_EQ(convoy.Get()->GetState(), SHIPSTATE_ONSEA) << "the ordered voyage did not start";
}

TEST_F(HeadlessPlayerTest, ScenariosAreTheListsSectionsAndStartByName) {
  const std::vector<std::string> names = CYearRun::Scenarios();
  ASSERT_EQ(names.size(), GetScenarioManager().GetCount());
  EXPECT_THROW(CYearRun({"NoSuchScenario"}).StartNewGame(), std::invalid_argument);
  CYearRun run({names.back(), SYearRunOptions::kDefaultSeed, false});
  run.StartNewGame();
  EXPECT_EQ(GetGameInfo().m_uGameKind, names.size());
  EXPECT_TRUE(GetGameInfo().m_bScenario);
}

}  // namespace
