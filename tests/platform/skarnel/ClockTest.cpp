// The engine's fixed-step clock, driven by a fake millisecond clock whose sleep advances it.

#include <gtest/gtest.h>

#include <vector>

#include "skarnel/Skarnel.h"

using namespace NSkarnel;

namespace {
class LogicClock : public ::testing::Test {
 protected:
  void SetUp() override {
    UseNullDevice(true);
    SetClockSource([this] { return now; },
                   [this](uint32_t ms) {
                     sleeps.push_back(ms);
                     now += ms;
                   });
    ASSERT_EQ(EnterSkarnel(0, 0, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, &scene, nullptr, 1), 1);
  }
  void TearDown() override {
    ExitSkarnel();
    SetClockSource({});
    UseNullDevice(false);
  }
  // One pass of a frame loop: the due steps, then the frame update.
  int Frame() {
    int steps = 0;
    while (scene->IsLogicStepDue()) ++steps;
    scene->Update();
    return steps;
  }
  // Starts the clock at the current time.
  void Start() { EXPECT_FALSE(scene->IsLogicStepDue()); }

  IScene* scene = nullptr;
  uint32_t now = 5000;
  std::vector<uint32_t> sleeps;
};
}  // namespace

TEST_F(LogicClock, StepsFallDueSixtyTimesASecond) {
  Start();
  struct Case {
    uint32_t advance;
    int steps;
  } cases[] = {{16, 0}, {1, 1}, {16, 0}, {17, 2}, {50, 3}, {0, 0}};  // the fraction carries over
  for (const Case& c : cases) {
    now += c.advance;
    int steps = 0;
    while (scene->IsLogicStepDue()) ++steps;
    EXPECT_EQ(steps, c.steps) << "after " << c.advance << " ms more";
  }
  // No step is lost to rounding: 100 pieces of 10 ms make exactly 60 steps.
  now = 100000;
  SetClockSource([this] { return now; }, [this](uint32_t ms) { now += ms; });
  Start();
  int total = 0;
  for (int i = 0; i < 100; ++i) {
    now += 10;
    while (scene->IsLogicStepDue()) ++total;
  }
  EXPECT_EQ(total, 60);
}

TEST_F(LogicClock, BacklogBeyondTheCapIsDropped) {
  Start();
  now += 1000;  // a stall of a second: 60 steps due
  EXPECT_EQ(Frame(), 4);
  now += 10;
  EXPECT_EQ(Frame(), 0) << "the rest of the stall is gone";
  now += 7;
  EXPECT_EQ(Frame(), 1);
}

TEST_F(LogicClock, CountsAcrossTheWrapOfTheMillisecondClock) {
  now = 0xFFFFFFF0u;
  Start();
  now += 34;  // wraps to 18
  EXPECT_EQ(Frame(), 2);
}

TEST_F(LogicClock, FrameUpdateWaitsOnlyWhenNoStepWasDue) {
  Start();
  // Nothing due: the update waits until the next step is due, so the loop does not spin.
  EXPECT_EQ(Frame(), 0);
  ASSERT_EQ(sleeps.size(), 1u);
  EXPECT_EQ(sleeps[0], 17u);
  EXPECT_EQ(Frame(), 1);
  EXPECT_EQ(sleeps.size(), 1u) << "a frame that ran a step does not wait";

  // A state's logic step that asks and updates the scene itself (ignoring the answer): the
  // nested update must not wait, or the outer loop would find a step due again at once.
  sleeps.clear();
  now += 17;
  int outerSteps = 0;
  while (scene->IsLogicStepDue()) {
    ++outerSteps;
    scene->IsLogicStepDue();
    scene->Update();
  }
  scene->Update();
  EXPECT_EQ(outerSteps, 1);
  ASSERT_EQ(sleeps.size(), 1u) << "only the frame's own update waits";
  EXPECT_EQ(Frame(), 1);
}

TEST_F(LogicClock, NewClockSourceStartsWithoutBacklog) {
  Start();
  now += 30;
  SetClockSource([] { return 7u; }, [](uint32_t) {});
  EXPECT_FALSE(scene->IsLogicStepDue());
  EXPECT_FALSE(scene->IsLogicStepDue());
}
