// The library's controls in use: a slider moved by its buttons, the wheel and dragging; a
// drawable dragged onto another; wide printf.

#include <gtest/gtest.h>

#include "plexa/ContextObject.h"
#include "plexa/DragObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/PlexaFile.h"
#include "plexa/SkarnelClient.h"
#include "plexa/Slider.h"
#include "plexa/StdString.h"
#include "win/Time.h"

using namespace NPlexa;

namespace {
// Each test gets a 400 by 300 client holding one screen with the slider, two drawables and a
// hand-driven clock, and records every value the slider signals.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock reads `now`, so a test moves time by changing it and calling the timer manager's
    // Update itself.
    win::SetTimeSource([this] { return now; });
    CContextObject::SetContext(&client);
    client.OnSizeChange(400, 300);
    CPlexaFile file;
    ASSERT_TRUE(file.Parse("CScreen Desk 0 0 400 300\n"
                           "\tCSlider Bar 10 10 16 216 min=0 max=100\n"
                           "\tCDrawable Cargo 100 10 40 40 color=0xFF806040\n"
                           "\tCDrawable Hold 200 100 80 80 color=0xFF404040\n",
                           "controls.screen"));
    desk = g_pDrawableFab->CreateFromFile(nullptr, file);
    desk->Create();
    slider = static_cast<CSlider*>(client.GetWindowManager().FindDrawable("Bar"));
    // Values set by code send no signal, as the end of the first test checks.
    slider->SignalValueChanged().connect([this](int v) { values.push_back(v); });
  }
  void TearDown() override {
    CContextObject::SetContext(nullptr);
    win::SetTimeSource({});
  }
  uint32_t now = 5000;
  CW32SkarnelClient client;
  CDrawable* desk = nullptr;
  CSlider* slider = nullptr;
  std::vector<int> values;
};
}  // namespace

TEST_F(ControlsTest, TheSliderMovesByButtonsWheelAndDragAndRepeatsWhileHeld) {
  EXPECT_EQ(slider->UpIncrement(), 20);  // a fifth of the range
  // The increase button at the bottom: a click on press, then repeats while held.
  client.MsgMouseMove(18, 220, 0);
  // A press on the button steps once to 20; repeats come at 250 ms and again 200 ms later, giving
  // 40 and 60 before the release.
  client.MsgLButtonDown(18, 220, win::MK_LBUTTON);
  EXPECT_EQ(slider->Value(), 20);
  now += 250;
  client.GetTimerManager().Update(now);
  now += 200;
  client.GetTimerManager().Update(now);
  client.MsgLButtonUp(18, 220, 0);
  EXPECT_EQ(slider->Value(), 60);
  // A wheel delta of 120 moves one increment toward the minimum, from 60 to 40.
  client.MsgMouseWheel(18, 100, 120, 0);
  EXPECT_EQ(slider->Value(), 40);
  // Dragging the drag button to the end of the track.
  const CPoint grip = slider->DragButton()->AbsPos() + CPoint{8, 8};
  client.MsgMouseMove(grip.x, grip.y, 0);
  client.MsgLButtonDown(grip.x, grip.y, win::MK_LBUTTON);
  client.MsgMouseMove(grip.x, 290, win::MK_LBUTTON);
  client.MsgLButtonUp(grip.x, 290, 0);
  EXPECT_EQ(slider->Value(), 100);
  EXPECT_EQ(values, (std::vector<int>{20, 40, 60, 40, 100}));
  slider->SetValue(500);  // by code: clamped, no signal
  EXPECT_EQ(slider->Value(), 100);
  EXPECT_EQ(values.size(), 5u);
}

TEST_F(ControlsTest, ADraggedCopyFollowsTheMouseAndIsDroppedOnWhatLiesBelow) {
  struct Hold : CDrawable {
    using CDrawable::CDrawable;
    bool OnDrop(CDropEvent* e) override {
      dropped = e->Drag()->Value();
      return true;
    }
    int dropped = -1;
  };
  auto* hold = new Hold("Barrel hold", desk);
  hold->SetPos(200, 200);
  hold->SetSize(60, 60);
  hold->Create();
  CDrawable* cargo = client.GetWindowManager().FindDrawable("Cargo");
  client.MsgMouseMove(110, 20, 0);
  CDragObject drag("CDrawable", "myDragObject", cargo, 17);
  ASSERT_TRUE(drag.DragCopy());
  EXPECT_TRUE(drag.IsDragging());
  client.MsgMouseMove(220, 220, win::MK_LBUTTON);
  // The press at 110,20 was 10,10 into the 40 by 40 cargo at 100,10, so the copy keeps that
  // offset: 220 - 10 gives 210, plus 40 gives 250.
  EXPECT_EQ(drag.BoundingRect(), (CRect{210, 210, 250, 250}));
  client.MsgLButtonUp(220, 220, 0);
  EXPECT_FALSE(drag.IsDragging());
  EXPECT_EQ(hold->dropped, 17);
  // The release at 220,220 lies inside the hold's 200..260 square, so it, not the desk, takes the
  // drop.
  EXPECT_EQ(drag.DropTarget(), hold);
}

TEST(StdString, WidePrintfFormatsNumbersAndBothKindsOfText) {
  EXPECT_EQ(std_wsprintf(u"%s has %d ships and %hs", u"Havana", 12, "gold"), u"Havana has 12 ships and gold");
  EXPECT_EQ(std_wsprintf(u"[%5d|%-4d|%03u|%x|%c|%%]", -42, 7, 5u, 255u, int(u'Z')), u"[  -42|7   |005|ff|Z|%]");
  // The zero padding follows the sign, and the minus counts toward the width of five.
  EXPECT_EQ(std_wsprintf(u"%05d", -42), u"-0042");
  EXPECT_EQ(std_sprintf("%s-%02d", "Day", 3), "Day-03");
  EXPECT_EQ(std_WStringToString(std_StringToWString("Cura\xC3\xA7\x61o")), "Cura\xC3\xA7\x61o");
}
