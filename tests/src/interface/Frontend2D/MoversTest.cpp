// The path mover and the key-frame mover under a set clock: lines, swings and wiggles, the
// pace of a path, triggers, key order and the Catmull-Rom slide.

#include <gtest/gtest.h>

#include <vector>

#include "Frontend2D/Drawables/KeyFrameMover.h"
#include "Frontend2D/Drawables/PathMover.h"
#include "win/Time.h"

using NPlexa::CPoint;

namespace {
class MoversTest : public ::testing::Test {
 protected:
  void SetUp() override { win::SetTimeSource([this] { return now; }); }
  void TearDown() override { win::SetTimeSource({}); }
  uint32_t now = 5000;
};
}  // namespace

TEST_F(MoversTest, AppendLineGivesGridPointsEitherWay) {
  CPathMover mover;
  mover.AppendLine({0, 0}, {4, 1});
  EXPECT_EQ(mover.Points(), (std::vector<CPoint>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}));
  // From right to left the line goes to the front of the path, from `from` to `to`.
  mover.AppendLine({4, 1}, {0, 0});
  ASSERT_EQ(mover.Points().size(), 10u);
  EXPECT_EQ(std::vector<CPoint>(mover.Points().begin(), mover.Points().begin() + 5),
            (std::vector<CPoint>{{4, 1}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}));
  mover.Reset();
  mover.AppendLine({2, 5}, {2, 2});  // upright lines run either way and are appended
  EXPECT_EQ(mover.Points(), (std::vector<CPoint>{{2, 5}, {2, 4}, {2, 3}, {2, 2}}));
  mover.Reset();
  mover.AppendLine({0, 0}, {1, 4});  // steep: one point per row
  EXPECT_EQ(mover.Points().size(), 5u);
  EXPECT_EQ(mover.Points().back(), (CPoint{1, 4}));
}

TEST_F(MoversTest, SwingAndWiggle) {
  CPathMover mover;
  mover.AppendSwing({10, 100}, 180, 270, 1, 20);
  ASSERT_EQ(mover.Points().size(), 91u);
  EXPECT_EQ(mover.Points().front(), (CPoint{10, 100}));
  EXPECT_EQ(mover.Points().back(), (CPoint{10, 120}));
  mover.AppendSwing({0, 0}, 10, 5, 1, 20);  // start after end: nothing
  mover.AppendSwing({0, 0}, 0, 3, 0, 20);   // a step of 0 counts as 1 instead of never ending
  EXPECT_EQ(mover.Points().size(), 95u);

  // 100 % turns at every point (a period of 0 would divide by zero); the offsets climb to the
  // amplitude and turn back.
  mover.Reset();
  for (int i = 0; i < 8; ++i) mover.AppendLine({0, i}, {0, i});
  mover.Wiggle(2, 100);
  std::vector<int> xs;
  for (const CPoint& p : mover.Points()) xs.push_back(p.x);
  EXPECT_EQ(xs, (std::vector<int>{0, 1, 2, 1, 0, -1, -2, -1}));
  // 0 % keeps the first offset for a hundred points.
  mover.Reset();
  for (int i = 0; i < 5; ++i) mover.AppendLine({0, i}, {0, i});
  mover.Wiggle(3, 0);
  EXPECT_EQ(mover.Points()[4].x, 1);
}

TEST_F(MoversTest, APathAdvancesByRoundedPointsAndKeepsSlowTime) {
  CPathMover mover;
  for (int i = 0; i < 5; ++i) mover.AppendLine({i * 10, 0}, {i * 10, 0});
  std::vector<CPoint> moved;
  int finished = 0, triggered = 0;
  mover.SignalMoved().connect([&](CPoint p) { moved.push_back(p); });
  mover.SignalFinished().connect([&] { ++finished; });
  mover.SignalTriggered().connect([&] { ++triggered; });
  mover.m_triggerIndex = 1;
  mover.Start(10);
  mover.Step();  // the first step only takes the time
  EXPECT_TRUE(moved.empty());
  now += 40;
  mover.Step();  // 0.4 points: nothing, the time is kept
  EXPECT_TRUE(moved.empty());
  now += 60;
  mover.Step();
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0], (CPoint{10, 0}));
  EXPECT_EQ(triggered, 1);
  now += 150;  // 1.5 points round up to 2
  mover.Step();
  EXPECT_EQ(moved.back(), (CPoint{30, 0}));
  EXPECT_EQ(triggered, 2);  // on every advance past the trigger
  now += 100000;  // never beyond the last point
  mover.Step();
  EXPECT_EQ(moved.back(), (CPoint{40, 0}));
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(mover.IsRunning());

  // One point: moved and finished at the first advance; an empty path finishes at Start.
  CPathMover one;
  one.AppendLine({7, 7}, {7, 7});
  one.SignalMoved().connect([&](CPoint p) { moved.push_back(p); });
  one.SignalFinished().connect([&] { ++finished; });
  one.Start(1000);
  one.Step();
  now += 1;
  one.Step();
  EXPECT_EQ(moved.back(), (CPoint{7, 7}));
  EXPECT_EQ(finished, 2);
  CPathMover empty;
  empty.SignalFinished().connect([&] { ++finished; });
  empty.Start(5);
  EXPECT_EQ(finished, 3);
  EXPECT_FALSE(empty.IsRunning());
}

TEST_F(MoversTest, KeysStayInTimeOrder) {
  CKeyFrameMover mover;
  EXPECT_EQ(mover.AddKey(100, {1, 1}), 0);
  EXPECT_EQ(mover.AddKey(100, {2, 2}), -1);  // equal to the last key's time
  EXPECT_EQ(mover.AddKey(300, {3, 3}), 1);
  EXPECT_EQ(mover.AddKey(50, {0, 0}), 0);
  EXPECT_EQ(mover.AddKey(100, {9, 9}), 2);  // after the equal key, before the greater one
  ASSERT_EQ(mover.Keys().size(), 4u);
  EXPECT_EQ(mover.Keys()[2].x, 9);
  EXPECT_FLOAT_EQ(mover.Duration(), 250.0f);
  CPoint p;
  EXPECT_FALSE(mover.PositionAt(20, p));
  EXPECT_FALSE(mover.PositionAt(301, p));
  EXPECT_TRUE(mover.PositionAt(300, p));
  EXPECT_EQ(p, (CPoint{3, 3}));
}

TEST_F(MoversTest, TwoKeysSlideEvenlyAndFinish) {
  CKeyFrameMover mover;
  int finished = 0, triggered = 0;
  std::vector<CPoint> moved;
  mover.Start(0);  // not above 0: nothing
  mover.SignalFinished().connect([&] { ++finished; });
  mover.Start(1.0f);  // no keys: finished at once
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(mover.IsRunning());
  mover.AddKey(0, {0, 0});
  mover.AddKey(1000, {100, -50});
  mover.SignalMoved().connect([&](CPoint p) { moved.push_back(p); });
  mover.SignalTriggered().connect([&] { ++triggered; });
  mover.m_triggerTime = 500;
  mover.Start(1.0f);
  mover.Step();
  EXPECT_EQ(moved.back(), (CPoint{0, 0}));
  // Halves round up, toward zero: -12.5 is -12.
  for (const CPoint expected : {CPoint{25, -12}, CPoint{50, -24}, CPoint{75, -37}}) {
    now += 250;
    mover.Step();
    EXPECT_EQ(moved.back(), expected);
  }
  EXPECT_EQ(triggered, 1);  // only the step past 500
  now += 5000;
  mover.Step();
  EXPECT_EQ(moved.back(), (CPoint{100, -50}));
  EXPECT_EQ(finished, 2);
  EXPECT_FALSE(mover.IsRunning());
  // The key search works backwards from the hint as well.
  CPoint p;
  ASSERT_TRUE(mover.PositionAt(100, p));
  EXPECT_EQ(p, (CPoint{10, -4}));
}

TEST_F(MoversTest, ACurveThroughThreeKeysPassesThemAll) {
  CKeyFrameMover mover;
  mover.AddKey(0, {0, 0});
  mover.AddKey(100, {50, 80});
  mover.AddKey(200, {100, 0});
  CPoint p;
  for (const auto& [t, x, y] : {std::tuple{0.0f, 0, 0}, std::tuple{100.0f, 50, 80}, std::tuple{200.0f, 100, 0}}) {
    ASSERT_TRUE(mover.PositionAt(t, p));
    EXPECT_EQ(p, (CPoint{x, y})) << t;
  }
  ASSERT_TRUE(mover.PositionAt(50, p));
  EXPECT_GT(p.y, 40);  // the curve bulges towards the middle key
  mover.Reset();
  EXPECT_TRUE(mover.Keys().empty());
}
