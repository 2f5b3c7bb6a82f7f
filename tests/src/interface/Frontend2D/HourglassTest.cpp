// The hourglass's fill and smooth display on the test clock, and the loading queue that runs
// weighted steps against it.

#include <gtest/gtest.h>

#include "Frontend2D/Drawables/Hourglas.h"
#include "Frontend2D/Drawables/ProgressControl.h"
#include "InterfaceFixture.h"

namespace {
class HourglassTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    glass = static_cast<CHourglas*>(Load("CHourglas Glass 0 0 100 156 image=images/interface/hourglass.yor"));
    ASSERT_NE(glass, nullptr);
  }
  CHourglas* glass = nullptr;
};
}  // namespace

TEST_F(HourglassTest, FillFollowsTheSquareLawOrTheShare) {
  glass->SetMaximum(100);
  struct {
    uint32_t shown;
    bool square;
    double fill;
  } const cases[] = {{0, true, 0.0}, {40, true, 0.2}, {50, true, 0.25}, {80, true, 0.64}, {100, true, 1.0},
                     {40, false, 0.4}, {80, false, 0.8}};
  for (const auto& c : cases) {
    glass->SetSquareLaw(c.square);
    EXPECT_DOUBLE_EQ(glass->Fill(c.shown), c.fill) << c.shown << " " << c.square;
  }
  // Nothing to fill: an empty hourglass, no division by zero.
  glass->SetMaximum(0);
  EXPECT_DOUBLE_EQ(glass->Fill(0), 0.0);
}

TEST_F(HourglassTest, ValuesStopAtTheMaximumAndASmoothGlassFollowsAtFiveASecond) {
  glass->SetMaximum(100);
  glass->SetValue(250);
  EXPECT_EQ(glass->Value(), 100u);
  glass->SetValue(0);
  glass->SetSmooth(true);
  glass->SetValue(10);
  EXPECT_EQ(glass->ShownValue(), 0u);
  EXPECT_FALSE(glass->HasCaughtUp());
  Frame(glass);  // the first frame only starts the clock
  now += 1000;
  Frame(glass);
  EXPECT_EQ(glass->ShownValue(), 5u);
  now += 1000;
  Frame(glass);
  EXPECT_EQ(glass->ShownValue(), 10u);
  EXPECT_TRUE(glass->HasCaughtUp());
  // The same pace in frames of 8 ms: what a short frame leaves over is carried on.
  glass->SetValue(0);
  glass->SetValue(10);
  Frame(glass);
  for (int i = 0; i < 125; ++i) {
    now += 8;
    Frame(glass);
  }
  EXPECT_EQ(glass->ShownValue(), 5u);
  // Down again, across the wrap of the clock.
  now = 0xFFFFFF00u;
  glass->SetValue(0);
  Frame(glass);
  now += 1000;
  Frame(glass);
  EXPECT_EQ(glass->ShownValue(), 5u);
}

TEST_F(HourglassTest, TheAnimationsComeFromTheirScriptsAtTheirPlaces) {
  EXPECT_TRUE(glass->Part(CHourglas::PART_STREAM).IsLoaded());
  EXPECT_EQ(glass->PartPosition(CHourglas::PART_STREAM), (NPlexa::CPoint{42, 68}));
  EXPECT_EQ(glass->PartPosition(CHourglas::PART_UPPER), (NPlexa::CPoint{22, 25}));
  EXPECT_EQ(glass->PartPosition(CHourglas::PART_LOWER), (NPlexa::CPoint{22, 87}));
  EXPECT_EQ(glass->Part(CHourglas::PART_UPPER).GetSize(), (NPlexa::CRect{0, 0, 44, 56}));
  glass->StartSand();
  EXPECT_TRUE(glass->IsSandRunning());
  glass->StopSand();
  EXPECT_FALSE(glass->Part(CHourglas::PART_STREAM).IsRunning());
}

namespace {
class ProgressControlTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    control.Setup(nullptr);
    control.ConnectFinished([this] { ++finished; });
    control.ConnectFailed([this] { ++failed; });
    control.ConnectProgress([this](int p) { progress.push_back(p); });
  }
  // Frames of 100 ms: the hourglass catches up within a few of them.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      now += 100;
      Frame(control.GetScreen());
      control.Update();
    }
  }
  CProgressControl control;
  int finished = 0, failed = 0;
  std::vector<int> progress;
};
}  // namespace

TEST_F(ProgressControlTest, TheWholeGlassRunsInAThirdOfASecondWhateverTheWeights) {
  // A load done in one call: the sand runs, and the work is finished when it has run.
  for (int32_t weight : {4, 40, 56, 1000}) {
    SCOPED_TRACE(weight);
    control.Clear();
    control.ConnectFinished([this] { ++finished; });
    finished = 0;
    control.AddStep(3, [weight] { return weight; }, weight);
    control.Start();
    control.Update();
    int ms = 0;
    Frame(control.GetScreen());  // the first frame only starts the sand's clock
    for (; finished == 0 && ms < 5000; ms += 20) {
      now += 20;
      Frame(control.GetScreen());
      control.Update();
    }
    EXPECT_LE(ms, int(CProgressControl::kSandRun) + 40);
    EXPECT_GE(ms, int(CProgressControl::kSandRun) - 100) << "the sand is seen to run";
  }
}

TEST_F(ProgressControlTest, WeightsSetTheMaximumAndStepsRunOneAfterTheOther) {
  CHourglas* glass = control.Hourglass();
  ASSERT_NE(glass, nullptr);
  EXPECT_EQ(glass->Maximum(), 100u);
  int calls[4] = {0, 0, 0, 0};
  const int weights[4] = {11, 25, 5, 15};
  for (int i = 0; i < 4; ++i)
    control.AddStep(i, [&calls, &weights, i] { return ++calls[i] >= 2 || i == 0 ? weights[i] : weights[i] / 2; },
                    weights[i]);
  control.AddStep(2, [] { return 99; }, 7);  // an id already queued
  EXPECT_EQ(control.StepCount(), 4u);
  control.Start();
  EXPECT_TRUE(control.IsRunning());
  EXPECT_EQ(glass->Maximum(), 56u);
  EXPECT_TRUE(glass->IsSandRunning());
  control.Update();  // the first step's slot answers its whole weight at once
  EXPECT_EQ(calls[0], 1);
  EXPECT_EQ(glass->Value(), 11u);
  EXPECT_EQ(control.Done(), 11);
  EXPECT_EQ(control.StepCount(), 3u);
  control.Update();  // the hourglass has not caught up: the next step waits
  EXPECT_EQ(calls[1], 0);
  Run(200);
  EXPECT_EQ(calls[1], 2);
  EXPECT_EQ(control.Done(), 56);
  EXPECT_EQ(progress, (std::vector<int>{11, 23, 36, 38, 41, 48, 56}));
  EXPECT_GT(finished, 1);  // every update once done, until the owner stops it
  const int before = finished;
  control.Stop();
  Run(3);
  EXPECT_EQ(finished, before);
  EXPECT_EQ(failed, 0);
}

TEST_F(ProgressControlTest, AFailedStepStopsTheQueueAndEmptyQueuesDoNotStart) {
  control.Start();
  EXPECT_FALSE(control.IsRunning());
  control.AddStep(1, [] { return 0; }, 0);
  control.Start();
  EXPECT_FALSE(control.IsRunning());  // weights of 0 only
  control.Clear();
  control.ConnectFailed([this] { ++failed; });
  control.AddStep(1, [] { return -1; }, 10);
  control.AddStep(2, [] { return 10; }, 10);
  control.Start();
  control.Update();
  EXPECT_EQ(failed, 1);
  Run(5);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(control.Done(), 0);
  EXPECT_TRUE(control.IsRunning());
}

TEST_F(InterfaceTest, AProgressScreenWhoseHourglassIsOfAnotherClassThrows) {
  // The drawable found first by the name is a plain static: Setup refuses it.
  ASSERT_NE(Load("CStatic PC_Sanduhr 0 0 10 10"), nullptr);
  CProgressControl control;
  try {
    control.Setup(nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const CException& e) {
    EXPECT_NE(std::string(e.what()).find("Could not load drawable: 'PC_Sanduhr'"), std::string::npos) << e.what();
  }
}
