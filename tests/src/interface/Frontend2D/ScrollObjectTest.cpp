/*
 * Tests the scroll area on a 200x80 area holding three stacked 40-pixel children. The children's
 * start positions are recorded, and each offset moves them from there. An offset comes either from
 * a timed run or from a direct jump. The tests check that the offset is clamped, that the finished
 * signal fires, and that children lying outside the area are hidden.
 */
#include <gtest/gtest.h>

#include "Frontend2D/Drawables/ScrollObject.h"
#include "InterfaceFixture.h"
#include "plexa/RenderData.h"

namespace {
class ScrollObjectTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    area = static_cast<CScrollObject*>(Load(
        "CScrollObject Area 0 0 200 80\n"
        "\tCDrawable A 0 0 200 40\n"
        "\tCDrawable B 0 40 200 40\n"
        "\tCDrawable C 0 80 200 40\n"));
    ASSERT_NE(area, nullptr);
    area->StoreChildPositions(true);
  }
  NPlexa::CDrawable* Child(const char* name) { return static_cast<NPlexa::CDrawable*>(area->FindChild(name)); }
  // Draws one frame at the fixture's clock; a running scroll moves by the time that has passed
  // since the last frame.
  void Frame() {
    NPlexa::CRenderData render(nullptr, nullptr, now, 0);
    area->OnDraw(render);
  }
  CScrollObject* area = nullptr;
};
}  // namespace

TEST_F(ScrollObjectTest, RunningScrollMovesByTimeAndStopsOnceAtTheEnd) {
  // Limits are -100..0 at 50 pixels a second. 150 frames of 16 ms make 2400 ms, more than the 2 s
  // that 100 pixels take. At frame 61, 62 * 16 = 992 ms have passed, about 50 pixels.
  area->SetScrollParameters(CScrollObject::AXIS_VERTICAL, -100, 0, 50);
  int finished = 0;
  area->ConnectFinished([&] { ++finished; });
  area->StartScrolling(CScrollObject::DIRECTION_UP);
  for (int frame = 0; frame < 150; ++frame) {  // 16 ms frames for 2.4 s
    now += 16;
    Frame();
    if (frame == 61) {
      EXPECT_NEAR(area->Offset(), -50, 1);  // about a second in
    }
  }
  // The run stops one pixel inside its limit, at -99. The finished signal fires once even though
  // frames go on after the end.
  EXPECT_EQ(area->Offset(), -99);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(area->Direction(), CScrollObject::DIRECTION_IDLE);
  EXPECT_EQ(Child("A")->Pos().y, -99);
}

TEST_F(ScrollObjectTest, ScrollToClampsAndShowsOnlyWhatOverlaps) {
  area->SetScrollParameters(CScrollObject::AXIS_VERTICAL, -100, 0, 0);
  int finished = 0;
  area->ConnectFinished([&] { ++finished; });
  area->ScrollTo(-500);
  EXPECT_EQ(area->Offset(), -99);
  EXPECT_EQ(finished, 0);  // ScrollTo never finishes a run
  area->ScrollTo(0);
  // C's top lies exactly at the area's height: hidden; one pixel higher it shows.
  EXPECT_FALSE(Child("C")->IsVisible());
  area->ScrollTo(-1);
  EXPECT_TRUE(Child("C")->IsVisible());
  // At -41, A spans -41..-1 and lies wholly above the area, while B spans -1..39 and still
  // overlaps it.
  area->ScrollTo(-41);
  EXPECT_FALSE(Child("A")->IsVisible());  // wholly above
  EXPECT_TRUE(Child("B")->IsVisible());
  // A positive limit clamps the same way, one pixel inside it, at 99.
  area->SetScrollParameters(CScrollObject::AXIS_VERTICAL, 100, 0, 0);
  area->ScrollTo(500);
  EXPECT_EQ(area->Offset(), 99);
}

TEST_F(ScrollObjectTest, IdleDirectionChangesNothingAndUnrecordedChildrenStay) {
  area->SetScrollParameters(CScrollObject::AXIS_VERTICAL, -100, 0, 50);
  area->StartScrolling(CScrollObject::DIRECTION_IDLE);
  now += 1000;
  Frame();
  EXPECT_EQ(area->Offset(), 0);
  EXPECT_EQ(Child("A")->Pos().y, 0);
  // Recording only B replaces the earlier record of all three children. After that, the jump to
  // -30 moves B from 40 to 10 and leaves A at 0.
  area->StorePositionsOf({Child("B")});
  area->ScrollTo(-30);
  EXPECT_EQ(Child("A")->Pos().y, 0);
  EXPECT_EQ(Child("B")->Pos().y, 10);
}
