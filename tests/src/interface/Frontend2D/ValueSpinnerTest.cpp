// The spinner's index with and without wrapping, its buttons at the ends, and SetIndex.

#include <gtest/gtest.h>

#include <vector>

#include "Frontend2D/Drawables/ValueSpinner.h"
#include "InterfaceFixture.h"
#include "plexa/Button.h"

namespace {
class ValueSpinnerTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    screen = Load(
        "CScreen SPIN 0 0 200 40\n"
        "\tCButton SP_Prev 0 0 30 30\n"
        "\tCButton SP_Next 170 0 30 30\n"
        "\tCTextBox SP_Label 40 0 120 30\n");
    ASSERT_NE(screen, nullptr);
    previous = static_cast<NPlexa::CButton*>(screen->FindChild("SP_Prev"));
    next = static_cast<NPlexa::CButton*>(screen->FindChild("SP_Next"));
    label = static_cast<NPlexa::CDrawable*>(screen->FindChild("SP_Label"));
    spinner.SetButtons(next, previous);
    spinner.SetLabels(label, nullptr);
    spinner.SetCount(3);
    spinner.ConnectValueChanged([this](int index) { emitted.push_back(index); });
  }
  NPlexa::CDrawable* screen = nullptr;
  NPlexa::CButton *previous = nullptr, *next = nullptr;
  NPlexa::CDrawable* label = nullptr;
  CValueSpinner spinner;
  std::vector<int> emitted;
};
}  // namespace

TEST_F(ValueSpinnerTest, WithoutWrapTheButtonsStopAtTheEnds) {
  spinner.SetIndex(3);  // beyond the values: ignored
  EXPECT_EQ(spinner.GetIndex(), -1);
  spinner.Previous();  // from no value, without wrapping: nothing either way
  spinner.Next();
  EXPECT_EQ(spinner.GetIndex(), -1);
  spinner.SetIndex(0);
  EXPECT_FALSE(previous->IsEnabled());
  EXPECT_TRUE(next->IsEnabled());
  next->Click();
  next->Click();
  EXPECT_EQ(spinner.GetIndex(), 2);
  EXPECT_FALSE(next->IsEnabled());
  spinner.Next();  // at the end: nothing changes, nothing is emitted
  EXPECT_EQ(emitted, (std::vector<int>{0, 1, 2}));
  spinner.Enable(false);
  EXPECT_FALSE(previous->IsEnabled());
  EXPECT_FALSE(label->IsEnabled());
  spinner.Enable(true);
  EXPECT_TRUE(previous->IsEnabled());
  EXPECT_FALSE(next->IsEnabled());
  EXPECT_TRUE(label->IsEnabled());
}

TEST_F(ValueSpinnerTest, WithWrapTheIndexGoesRound) {
  spinner.SetOptions(false, true);
  spinner.Next();  // from no value a wrapping spinner starts at 0
  spinner.SetIndex(2);
  spinner.Next();
  EXPECT_EQ(spinner.GetIndex(), 0);
  previous->Click();
  EXPECT_EQ(spinner.GetIndex(), 2);
  EXPECT_EQ(emitted, (std::vector<int>{0, 2, 0, 2}));
  EXPECT_TRUE(previous->IsEnabled());  // not disabled at the ends
  EXPECT_TRUE(next->IsEnabled());
  spinner.Reset();
  next->Click();  // the buttons are no longer connected
  EXPECT_EQ(spinner.GetIndex(), -1);
  EXPECT_EQ(emitted.size(), 4u);
}
