// The wind rose's ball turning on the test clock (across the seam at +-180 degrees) and the
// experience bar's width and blinking.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Frontend2D/Drawables/Windrose.h"
#include "Frontend2D/Drawables/XpBar.h"
#include "InterfaceFixture.h"

namespace {
class WindroseTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    rose = static_cast<CWindrose*>(Load("CWindrose Rose 0 0 248 186 image=images/interface/windrose.yor"));
    ASSERT_NE(rose, nullptr);
  }
  // Rests the rose at a direction.
  void RestAt(float degrees) {
    rose->SetDirection(degrees, false);
    rose->SetDirection(degrees, false);
    while (rose->CurrentDirection() != degrees) {
      now += 16;
      Frame(rose);
    }
  }
  CWindrose* rose = nullptr;
};
}  // namespace

TEST_F(WindroseTest, ATurnOfNinetyDegreesTakesTwoSeconds) {
  RestAt(10);
  rose->SetDirection(100, true);
  EXPECT_TRUE(rose->IsTurningUp());
  now += 1000;
  Frame(rose);
  EXPECT_FLOAT_EQ(rose->CurrentDirection(), 55);
  rose->SetDirection(-20, true);  // dropped: the turn still runs
  EXPECT_FLOAT_EQ(rose->TargetDirection(), 100);
  now += 999;
  Frame(rose);
  EXPECT_LT(rose->CurrentDirection(), 100);
  now += 1;
  Frame(rose);
  EXPECT_FLOAT_EQ(rose->CurrentDirection(), 100);
}

TEST_F(WindroseTest, TurningUpThroughTheSeamLandsInTheSameFrame) {
  RestAt(170);
  rose->SetDirection(-170, true);
  EXPECT_TRUE(rose->IsTurningUp());  // the short way, through 180
  now += 200;  // 9 degrees
  Frame(rose);
  EXPECT_FLOAT_EQ(rose->CurrentDirection(), 179);
  now += 100;  // passes 180
  Frame(rose);
  EXPECT_FLOAT_EQ(rose->CurrentDirection(), -170);
}

TEST_F(WindroseTest, TurningDownThroughTheSeamLandsInTheFrameAfter) {
  RestAt(-170);
  rose->SetDirection(170, true);
  EXPECT_FALSE(rose->IsTurningUp());
  now += 200;
  Frame(rose);
  EXPECT_FLOAT_EQ(rose->CurrentDirection(), -179);
  now += 200;  // passes -180: on the other side of the seam
  Frame(rose);
  EXPECT_FLOAT_EQ(rose->CurrentDirection(), 172);
  EXPECT_TRUE(rose->IsTurningUp());
  now += 16;
  Frame(rose);
  EXPECT_FLOAT_EQ(rose->CurrentDirection(), 170);
}

TEST_F(WindroseTest, ATargetSetWithoutAnimationIsApproachedInTheLastSense) {
  RestAt(0);
  rose->SetDirection(40, true);  // up
  now += 500;
  Frame(rose);
  now += 500;
  Frame(rose);
  EXPECT_FLOAT_EQ(rose->CurrentDirection(), 40);
  rose->SetDirection(30, false);  // behind the ball in the sense it turned last
  EXPECT_FLOAT_EQ(rose->CurrentDirection(), 40);
  now += 16;
  Frame(rose);
  EXPECT_FLOAT_EQ(rose->CurrentDirection(), 30);  // beyond it already: lands at once
  rose->SetDirection(60, false);
  now += 400;  // from the last turn step: 18 degrees
  Frame(rose);
  EXPECT_FLOAT_EQ(rose->CurrentDirection(), 48);
  // Directions out of range are taken round the circle.
  rose->SetDirection(270, false);
  EXPECT_FLOAT_EQ(rose->TargetDirection(), -90);
}

TEST_F(WindroseTest, TheBallRunsRoundItsCircle) {
  RestAt(0);
  EXPECT_EQ(rose->BallPosition(), (NPlexa::CPoint{124 - 8, 93 - 77 - 8}));
  RestAt(90);
  now += 16;
  Frame(rose);  // the ball shows the direction at the start of the frame
  EXPECT_EQ(rose->BallPosition(), (NPlexa::CPoint{124 + 77 - 8, 93 - 8}));
}

namespace {
class XpBarTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    bar = static_cast<CXpBar*>(Load("CXPBar Xp 0 0 200 12 anim=scripts/Cv2_XpBar.anim"));
    ASSERT_NE(bar, nullptr);
  }
  CXpBar* bar = nullptr;
};
}  // namespace

TEST_F(XpBarTest, WidthFollowsTheShareOfTheMaximum) {
  EXPECT_STREQ(bar->ClassName(), "CXpBar");
  EXPECT_EQ(bar->TypeName(), "CXPBar");
  bar->SetValue(500);
  EXPECT_EQ(bar->BarWidth(), 10u);  // no maximum yet: the bar's smallest width (two borders of 5)
  bar->SetMaximum(1000);
  bar->SetValue(250);
  EXPECT_EQ(bar->BarWidth(), 50u);
  EXPECT_EQ(bar->Animation()->GetSize(), (NPlexa::CRect{0, 0, 12, 50}));
  bar->SetValue(30);
  EXPECT_EQ(bar->BarWidth(), 10u);  // 6 pixels would be less than the borders
  bar->SetValue(5000);
  EXPECT_EQ(bar->Value(), 1000u);
  EXPECT_EQ(bar->BarWidth(), 200u);
  EXPECT_TRUE(bar->SetHighlightAnimation("scripts\\Cv2_XpBar_hl.anim"));
  EXPECT_FALSE(bar->SetHighlightAnimation("scripts/no_such.anim"));
}

TEST_F(XpBarTest, SixHalfBlinksDipToZeroThirtyThreeAndAHundred) {
  bar->StartBlink(6);
  // The floor of each fall, and how low the alpha went in it.
  std::vector<int> floors, lows;
  for (int frame = 0; frame < 1000 && bar->IsBlinking(); ++frame) {
    const bool wasFalling = bar->IsFalling();
    now += 16;
    Frame(bar);
    if (!bar->IsBlinking()) break;
    if (bar->IsFalling() && !wasFalling) {
      floors.push_back(bar->LowestAlpha());
      lows.push_back(255);
    }
    if (bar->IsFalling()) lows.back() = std::min(lows.back(), int(bar->BlinkAlpha()));
  }
  EXPECT_EQ(floors, (std::vector<int>{0, 33, 100}));
  ASSERT_EQ(lows.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_LE(lows[i] - floors[i], 5) << i;  // each fall reaches its floor
  EXPECT_FALSE(bar->IsBlinking());
  EXPECT_EQ(bar->BlinkColor(), 0xFFFFFFFFu);
  // No half-blinks to make: nothing blinks (and nothing is divided by them).
  bar->StartBlink(0);
  EXPECT_FALSE(bar->IsBlinking());
}
