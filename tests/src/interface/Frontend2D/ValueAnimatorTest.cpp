#include <gtest/gtest.h>

#include <vector>

#include "Frontend2D/Drawables/ValueAnimator.h"
#include "win/Time.h"

namespace {
class ValueAnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override { win::SetTimeSource([this] { return now; }); }
  void TearDown() override { win::SetTimeSource({}); }
  uint32_t now = 5000;
  CValueAnimator a;
};
}  // namespace

TEST_F(ValueAnimatorTest, PingPongFallsRisesAndDropsTheConnectionsAtEachTurn) {
  EXPECT_EQ(a.Start(255, 0, 500, true, 0), CValueAnimator::STATE_FALLING);
  std::vector<int> seen;
  a.SignalValue().connect([&](int v) { seen.push_back(v); });
  for (int frame = 0; frame < 100; ++frame) {  // 16 ms frames for 1.6 s
    now += 16;
    a.Update();
  }
  // The slot heard the first fall only, ending exactly at the target.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 0);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 0), 1);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i], seen[i - 1]);
  EXPECT_NE(a.State(), CValueAnimator::STATE_IDLE);  // still going back and forth
}

TEST_F(ValueAnimatorTest, EqualStartAndTargetFinishesAtOnceWithoutAValue) {
  EXPECT_EQ(a.Start(10, 10, 300, false, 0), CValueAnimator::STATE_IDLE);
  int values = 0;
  a.SignalValue().connect([&](int) { ++values; });
  now += 1000;
  a.Update();
  EXPECT_EQ(values, 0);
  EXPECT_EQ(a.Current(), 10);
}

TEST_F(ValueAnimatorTest, ShortFramesGatherUntilAWholeStepIsDue) {
  a.Start(0, 10, 1000, false, 0);  // one unit per 100 ms
  int finished = 0;
  a.SignalFinished().connect([&] { ++finished; });
  a.Update();  // starts the clock
  for (int i = 0; i < 99; ++i) {
    now += 1;
    a.Update();
  }
  EXPECT_EQ(a.Current(), 0);
  now += 1;
  a.Update();
  EXPECT_EQ(a.Current(), 1);
  now += 5000;
  a.Update();
  EXPECT_EQ(a.Current(), 10);
  EXPECT_EQ(finished, 1);
}

TEST_F(ValueAnimatorTest, DelayHoldsAndALongStallNeitherWrapsNorOvershoots) {
  a.Start(0, 2000000, 1000, false, 300);
  EXPECT_TRUE(a.IsDelayed());
  now += 200;
  a.Update();
  EXPECT_EQ(a.Current(), 0);
  now += 100;
  a.Update();  // the delay is over: the clock starts here
  EXPECT_FALSE(a.IsDelayed());
  // A stall of three minutes: the 32-bit product of distance and time would wrap.
  now += 180000;
  a.Update();
  EXPECT_EQ(a.Current(), 2000000);
  EXPECT_EQ(a.State(), CValueAnimator::STATE_IDLE);
}

TEST_F(ValueAnimatorTest, ZeroDurationReachesTheTargetInOneStep) {
  a.Start(0, 255, 0, false, 0);
  a.Update();
  EXPECT_EQ(a.Current(), 255);
}
