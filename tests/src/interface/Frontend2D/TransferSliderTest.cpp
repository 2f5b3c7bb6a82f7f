// The transfer slider: amounts of positions, dragging by the cursor's movement (set with
// SetCursorPos: the offscreen driver has no pointer), snapping back, ignored moves, release
// amounts and the child copies.

#include <gtest/gtest.h>

#include <vector>

#include "Frontend2D/Drawables/TransferSlider.h"
#include "InterfaceFixture.h"
#include "plexa/Event.h"
#include "win/Window.h"

namespace {
class TransferSliderTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    screen = Load(
        "CScreen TS 0 0 600 200\n"
        "\tCTransferSlider TS_Slider 50 100 400 20 horizontal min=0 max=200 value=100\n"
        "\tCStatic TS_Icon 4 0 28 28 image=images/interface/intext/fass.yor hidden\n"
        "\tCTextBoxEx TS_Left 0 24 80 20 hidden\n"
        "\tCTextBoxEx TS_Right 320 24 80 20 hidden\n"
        "\tCTextBox TS_First 0 -20 80 20 hidden\n"
        "\tCTextBox TS_Second 320 -20 80 20 hidden\n");
    ASSERT_NE(screen, nullptr);
    slider = static_cast<CTransferSlider*>(screen->FindChild("TS_Slider"));
    slider->ConnectAmount([this](int a) { amounts.push_back(a); });
    slider->ConnectChanged([this](int a) { changed.push_back(a); });
    slider->ConnectLeftAmount([this](int a) { left.push_back(a); });
    slider->ConnectRightAmount([this](int a) { right.push_back(a); });
  }
  // The cursor moves to x and the window hears of it.
  void MoveTo(int x) {
    win::SetCursorPos(x, 300);
    Window().MouseMove(NPlexa::CPoint{x, 300}, NPlexa::MOUSE_LEFT, 0);
  }
  void BeginAt(int x) {
    win::SetCursorPos(x, 300);
    slider->BeginDrag();
  }
  template <class T>
  T* Child(const char* name) {
    return static_cast<T*>(screen->FindChild(name));
  }
  NPlexa::CDrawable* screen = nullptr;
  CTransferSlider* slider = nullptr;
  std::vector<int> amounts, changed, left, right;
};
}  // namespace

TEST_F(TransferSliderTest, AmountsOfPositions) {
  struct {
    bool twoSided;
    uint32_t leftMax, rightMax;
    int position, amount;
  } const cases[] = {
      {true, 40, 40, 150, 20}, {true, 40, 40, 25, -30}, {true, 40, 40, 100, 0}, {true, 40, 40, 200, 40},
      {true, 7, 9, 99, 0},  // a step on a side of 7 rounds towards 0
      {false, 10, 110, 0, 10}, {false, 10, 110, 200, 110}, {false, 10, 110, 100, 60},
  };
  for (const auto& c : cases) {
    slider->SetTwoSided(c.twoSided);
    slider->SetRange(c.leftMax, c.rightMax);
    slider->SetValue(c.position);
    EXPECT_EQ(slider->GetAmount(), c.amount) << c.twoSided << " " << c.leftMax << "/" << c.rightMax << " at " << c.position;
  }
}

TEST_F(TransferSliderTest, SetRangeMovesToTheAmountZeroAndReportsIt) {
  // A file that gives no range: positions 0 to 200, at the middle.
  auto* plain = static_cast<CTransferSlider*>(Load("CTransferSlider Plain 0 0 200 20 horizontal"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Min(), 0);
  EXPECT_EQ(plain->Max(), 200);
  EXPECT_EQ(plain->Value(), 100);
  plain->Destroy();
  slider->SetValue(30);
  slider->SetRange(40, 40);
  EXPECT_EQ(slider->Value(), 100);
  slider->SetTwoSided(false);
  slider->SetRange(10, 110);  // amount 0 lies before the start of the track
  EXPECT_EQ(slider->Value(), 0);
  slider->SetRange(0, 200);
  EXPECT_EQ(slider->Value(), 0);
  slider->SetValue(50);
  slider->SetRange(50, 50);  // one amount only: no place of amount 0, the start
  EXPECT_EQ(slider->Value(), 0);
  EXPECT_EQ(amounts, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_TRUE(changed.empty());
}

TEST_F(TransferSliderTest, DraggingFollowsTheCursorAndTheReleaseReportsTheSide) {
  slider->SetRange(40, 40);
  amounts.clear();
  BeginAt(500);
  EXPECT_TRUE(slider->IsDragging());
  MoveTo(550);
  EXPECT_EQ(slider->Value(), 150);
  EXPECT_EQ(changed, (std::vector<int>{20}));
  MoveTo(5000);  // however far the cursor goes, the position stays on the track
  EXPECT_EQ(slider->Value(), 200);
  MoveTo(-9000);
  EXPECT_EQ(slider->Value(), 0);
  MoveTo(-8925);
  EXPECT_EQ(slider->Value(), 75);
  Window().MouseButton(NPlexa::EVENT_MOUSE_UP, NPlexa::CPoint{-8925, 300}, NPlexa::MOUSE_LEFT, 0);
  EXPECT_FALSE(slider->IsDragging());
  EXPECT_EQ(left, (std::vector<int>{10}));
  EXPECT_TRUE(right.empty());
  EXPECT_EQ(amounts, (std::vector<int>{20, 40, -40, -10}));
}

TEST_F(TransferSliderTest, ASideThatAllowsNothingSnapsBackToTheMiddle) {
  slider->SetRange(0, 40);
  amounts.clear();
  BeginAt(500);
  for (int x : {480, 470, 420}) {
    MoveTo(x);
    EXPECT_EQ(slider->Value(), 100) << x;
  }
  EXPECT_EQ(amounts, (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(changed.empty());
  slider->EndDrag();
  EXPECT_EQ(right, (std::vector<int>{0}));
}

TEST_F(TransferSliderTest, AnAnnouncedCursorMoveIsIgnoredUntilAMoveOfAnotherSize) {
  slider->SetRange(100, 100);
  BeginAt(700);
  slider->IgnoreNextMove(true, 300);
  MoveTo(400);  // the owner put the cursor 300 pixels to the left
  EXPECT_EQ(slider->Value(), 100);
  MoveTo(100);  // the same size again: still ignored
  EXPECT_EQ(slider->Value(), 100);
  MoveTo(90);
  EXPECT_EQ(slider->Value(), 90);
  MoveTo(-210);  // once a move of another size came, 300 moves the slider
  EXPECT_EQ(slider->Value(), 0);
  // Outside a drag a move over the drag button changes nothing.
  slider->EndDrag();
  slider->SetValue(100);
  const NPlexa::CPoint on = slider->DragButton()->AbsPos() + NPlexa::CPoint{2, 2};
  win::SetCursorPos(on.x + 40, on.y);
  Window().MouseMove(on, 0, 0);
  EXPECT_EQ(slider->Value(), 100);
}

TEST_F(TransferSliderTest, ChildrenAreCopiesThatShowTheNumbersAndCopyWithTheSlider) {
  slider->CreateChildren(NPlexa::CPoint{10, 5}, Child<NPlexa::CStatic>("TS_Icon"), Child<NPlexa::CTextBoxEx>("TS_Left"),
                         Child<NPlexa::CTextBoxEx>("TS_Right"), Child<NPlexa::CTextBox>("TS_First"),
                         Child<NPlexa::CTextBox>("TS_Second"));
  ASSERT_NE(slider->RightText(), nullptr);
  EXPECT_EQ(slider->RightText()->Name(), "TS_Slider_TS_Right");
  EXPECT_EQ(slider->RightText()->Pos(), (NPlexa::CPoint{330, 29}));
  EXPECT_TRUE(slider->RightText()->IsVisible());
  EXPECT_EQ(slider->DragButton(), slider->Children().back());  // the drag button lies on top
  slider->SetNumbers(1250, 7);
  slider->SetButtonNumber(12);
  slider->SetFlagged(true);
  slider->UpdateTexts();
  EXPECT_EQ(slider->DragButton()->Caption(), u"12");
  EXPECT_EQ(slider->LeftText()->Text().substr(0, 3), u"<r>");
  EXPECT_EQ(slider->RightText()->Text(), u"<r>7");
  EXPECT_EQ(slider->RightText()->GetColor(), CTransferSlider::kFlaggedColor);
  slider->SetLabels(u"Ship", u"Town");
  EXPECT_EQ(slider->SecondLabel()->Text(), u"Town");
  // A copy makes children of its own, once each.
  NPlexa::CDrawable* copy = NPlexa::g_pDrawableFab->CreateTypeCopy("CScreen", "Copy", nullptr, screen);
  ASSERT_NE(copy, nullptr);
  copy->Create();
  auto* other = static_cast<CTransferSlider*>(copy->FindChild("CopyTS_Slider"));
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other->RightText(), nullptr);
  EXPECT_EQ(other->RightText()->Name(), "CopyTS_Slider_TS_Slider_TS_Right");
  int parts = 0;
  for (NPlexa::CObject* c : other->Children())
    if (!(static_cast<NPlexa::CDrawable*>(c)->Flags() & NPlexa::CDrawable::FLAG_DESTROYED)) ++parts;
  EXPECT_EQ(parts, 3 + 5);  // the slider's three buttons and the five copies
  EXPECT_TRUE(other->IsTwoSided());
  // Made again, the children replace the old ones.
  slider->CreateChildren(NPlexa::CPoint{}, Child<NPlexa::CStatic>("TS_Icon"), Child<NPlexa::CTextBoxEx>("TS_Left"),
                         Child<NPlexa::CTextBoxEx>("TS_Right"), nullptr, nullptr);
  EXPECT_EQ(slider->FirstLabel(), nullptr);
  EXPECT_EQ(slider->RightText()->Pos(), (NPlexa::CPoint{320, 24}));
}
