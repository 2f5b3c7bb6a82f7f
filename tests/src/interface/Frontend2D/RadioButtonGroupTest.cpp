/*
 * Tests a group of four toggle buttons, each 30 wide and placed 40 apart from x = 10, so a
 * button's index matches its place from left to right. A recorder keeps every index the
 * selection-changed signal emits. Selecting by code must leave the recorder empty, while clicks
 * and the cycle key fill it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Frontend2D/Drawables/RadioButtonGroup.h"
#include "InterfaceFixture.h"
#include "win/Keys.h"

namespace {
class RadioButtonGroupTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    group = std::make_unique<CRadioButtonGroup>();
    for (int i = 0; i < 4; ++i) {
      buttons[i] = static_cast<NPlexa::CButton*>(
          Load("CButton B" + std::to_string(i) + " " + std::to_string(10 + 40 * i) + " 10 30 30 toggle"));
      EXPECT_EQ(group->AddButton(buttons[i]), i);
    }
    group->SignalSelectionChanged().connect([this](int i) { emitted.push_back(i); });
  }
  void TearDown() override {
    group.reset();
    InterfaceTest::TearDown();
  }
  std::unique_ptr<CRadioButtonGroup> group;
  NPlexa::CButton* buttons[4] = {};
  std::vector<int> emitted;
};
}  // namespace

TEST_F(RadioButtonGroupTest, SelectByCodeEmitsNothingAndOutOfRangeThrows) {
  EXPECT_EQ(group->AddButton(nullptr), -1);
  EXPECT_EQ(group->Select(2), 2);
  EXPECT_TRUE(buttons[2]->IsChecked());
  // A negative index does not throw as 4 does: it returns -1 and unchecks button 2, leaving
  // nothing selected.
  EXPECT_EQ(group->Select(-5), -1);
  EXPECT_FALSE(buttons[2]->IsChecked());
  try {
    group->Select(4);
    ADD_FAILURE();
  } catch (const CExRadioButtonGroupOOR& e) {
    EXPECT_EQ(e.count, 4);
    EXPECT_EQ(e.index, 4);
  }
  EXPECT_THROW(group->SetButtonKey(-1, 7), CExRadioButtonGroupOOR);
  group->SetButtonKey(3, 77);
  EXPECT_EQ(group->FindButtonByKey(77), 3);
  EXPECT_TRUE(emitted.empty());
}

TEST_F(RadioButtonGroupTest, ClicksSelectAndThePressedOneStaysPressed) {
  // Button 0 spans x 10 to 40; button 1 spans 50 to 80, so 65 is its centre.
  Click(25, 25);
  EXPECT_EQ(group->GetSelected(), 0);
  Click(65, 25);
  EXPECT_EQ(group->GetSelected(), 1);
  EXPECT_FALSE(buttons[0]->IsChecked());
  // Clicking the selected button emits nothing, so the recorder ends with 0 and 1 only.
  Click(65, 25);  // the pressed one again
  EXPECT_TRUE(buttons[1]->IsChecked());
  EXPECT_EQ(emitted, (std::vector<int>{0, 1}));
}

TEST_F(RadioButtonGroupTest, TheCycleKeySkipsDisabledButtonsAndWraps) {
  group->SetCycleKey(win::VK_TAB);
  group->Select(1);
  buttons[2]->Enable(false);
  // From 1 the key skips the disabled 2 to reach 3, then wraps past the end to 0.
  client->MsgKeyUp(win::VK_TAB);
  EXPECT_EQ(group->GetSelected(), 3);
  client->MsgKeyUp(win::VK_TAB);
  EXPECT_EQ(group->GetSelected(), 0);
  EXPECT_EQ(emitted, (std::vector<int>{3, 0}));
}

TEST_F(RadioButtonGroupTest, ADestroyedButtonLeavesTheGroup) {
  group->Select(3);
  buttons[1]->Destroy();
  EXPECT_EQ(group->GetCount(), 3);
  EXPECT_EQ(group->IndexOfButton(buttons[1]), -1);
  // The selected button moved down a place with the removal, and stays selected.
  EXPECT_EQ(group->GetButton(group->GetSelected()), buttons[3]);
  group->Clear();
  EXPECT_EQ(group->GetCount(), 0);
  // Clearing also takes the group's key filter off the client.
  EXPECT_FALSE(client->HasEventFilter(group.get()));
}
