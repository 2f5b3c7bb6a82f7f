/*
 * Tests the scroll list base through a recording subclass that logs each hook the base calls, in
 * call order. The fixture loads a 300x200 list screen and a hidden 40-pixel row template, and each
 * test fills rows by id and drives them with clicks, keys and the wheel. It then checks the hooks,
 * the selection, the slider's range and the scroll position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Frontend2D/Drawables/ScrollListControl.h"
#include "InterfaceFixture.h"
#include "win/Keys.h"

namespace {
// A list that writes down what the base asks of it.
class RecordingList : public CScrollListControl {
 public:
  // Hook log in call order; tests clear it just before the step they check, so earlier clicks and
  // fills do not show.
  std::vector<std::string> calls;
  void OnEntrySelected(CScrollListEntry* e) override { calls.push_back("select " + std::to_string(e->id)); }
  void OnEntryDeselected(CScrollListEntry* e) override { calls.push_back("deselect " + std::to_string(e->id)); }
  void OnEntryHovered(CScrollListEntry* e) override { calls.push_back("hover " + std::to_string(e->id)); }
  void OnEntryUnhovered(CScrollListEntry* e) override { calls.push_back("unhover " + std::to_string(e->id)); }
  // Keys the list does not handle itself land here with their key code, as VK_PRIOR shows up as
  // "key 33".
  void OnKey(int key) override { calls.push_back("key " + std::to_string(key)); }
};

class ScrollListTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    // The list sits at 100,100 on screen, so rows begin at screen y 100. Its scroll area is 280
    // wide and the slider sits just right of it, at x 282.
    list.SetScreen(Load(
        "CScreen LIST 100 100 300 200\n"
        "\tCScrollObject LST_Area 0 0 280 200\n"
        "\tCSlider LST_Slider 282 0 16 200\n"));
    // Each entry gets its own controls from this 40-pixel template, named Entry_<id>_<name>
    // (Entry_2_LR_Text for row 2).
    rowTemplate = Load(
        "CScreen LIST_ROW 0 0 280 40 hidden\n"
        "\tCTextBox LR_Text 4 4 200 20\n");
    list.SetEntryTemplate(rowTemplate);
    list.SetLayout(0, NPlexa::CPoint{0, 0}, false, 0, false);
    // Both controls are looked up after SetScreen, because they exist only once the list screen is
    // loaded.
    list.SetScrollArea(FindAnyControl("LST_Area"), FindControl<NPlexa::CSlider>("LST_Slider", "CSlider"));
    list.EnableSelection(true);
    list.SetKeyboardNavigation(true);
  }
  void TearDown() override {
    // The list's controls are cleared first, before the base fixture's own teardown runs.
    list.ResetControls();
    InterfaceTest::TearDown();
  }
  // Ids run 0..rows-1 and a single Refresh lays all rows out, so row i spans screen y 100 + 40i to
  // 139 + 40i.
  void Fill(int rows) {
    for (int id = 0; id < rows; ++id) ASSERT_TRUE(list.AddEntry(id, new CScrollListEntry, true, false));
    list.Refresh();
  }
  // The key goes straight to the list's filter with no target control; the result says whether the
  // list consumed it.
  bool Key(int vk) {
    NPlexa::CKeyEvent event(NPlexa::EVENT_KEY_DOWN, vk);
    return list.EventFilter(nullptr, &event);
  }
  RecordingList list;
  NPlexa::CDrawable* rowTemplate = nullptr;
};
}  // namespace

// Three rows take 120 of the 200 pixels, so no slider is needed.
TEST_F(ScrollListTest, AListThatFitsHidesItsSliderIgnoresTheWheelAndPassesPaging) {
  Fill(3);
  EXPECT_FALSE(list.IsSliderNeeded());
  EXPECT_FALSE(list.Slider()->IsVisible());
  NPlexa::CMouseEvent wheel(NPlexa::EVENT_MOUSE_WHEEL, {150, 150}, 0, 0, -120);
  // With nothing to scroll, the wheel is passed on rather than consumed.
  EXPECT_FALSE(list.EventFilter(list.ScrollArea(), &wheel));
  Click(150, 150);  // selects row 1 (rows at 100, 140, 180)
  ASSERT_NE(list.Selected(), nullptr);
  EXPECT_EQ(list.Selected()->id, 1);
  list.calls.clear();
  // Page up is not consumed: it goes to OnKey as code 33 and changes nothing else.
  EXPECT_FALSE(Key(win::VK_PRIOR));
  EXPECT_EQ(list.calls, std::vector<std::string>{"key 33"});
  // A used id and a negative id are both refused, and the list keeps its 3 entries.
  EXPECT_FALSE(list.AddEntry(1, new CScrollListEntry, true, true));  // a used id
  EXPECT_FALSE(list.AddEntry(-1, new CScrollListEntry, true, true));
  EXPECT_EQ(list.Entries().size(), 3u);
  EXPECT_EQ(list.FindEntryControl(2, "LR_Text")->Name(), "Entry_2_LR_Text");
}

TEST_F(ScrollListTest, RemovingHoveredAndSelectedCallsTheHooksClearingCallsNone) {
  Fill(3);
  // The mouse first moves onto row 2 (screen y 180..219) so that row is hovered as well as
  // selected.
  client->MsgMouseMove(150, 190, 0);
  Click(150, 190);
  ASSERT_NE(list.Selected(), nullptr);
  list.calls.clear();
  // The removed row was both hovered and selected, so the unhover hook runs first and the deselect
  // hook second.
  list.RemoveEntry(2, true);
  EXPECT_EQ(list.calls, (std::vector<std::string>{"unhover 2", "deselect 2"}));
  EXPECT_EQ(list.Selected(), nullptr);
  // Row 0 is selected first, so the clear happens with a selection held, and still no hook runs.
  Click(150, 110);
  list.calls.clear();
  list.ClearEntries();
  EXPECT_TRUE(list.calls.empty());
  EXPECT_TRUE(list.Entries().empty());
}

TEST_F(ScrollListTest, ArrowsMoveTheSelectionAndScrollTheNextRowIntoView) {
  Fill(8);  // 320 pixels of rows in 200: the slider goes to 0..120
  EXPECT_TRUE(list.IsSliderNeeded());
  EXPECT_EQ(list.Slider()->Max(), 120);
  int activated = -1;
  list.SetEntrySlot([&](CScrollListEntry* e) { activated = e->id; });
  Click(150, 110);
  EXPECT_FALSE(Key(win::VK_UP));  // the first row: not consumed, nothing changes
  EXPECT_EQ(list.Selected()->id, 0);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Key(win::VK_DOWN));
  // After four downs row 4 is selected, spanning 160..199 in the area, which still fits inside the
  // 200 pixels.
  EXPECT_EQ(list.Slider()->Value(), 0);  // row 4 still fits
  EXPECT_TRUE(Key(win::VK_DOWN));
  // Row 5 lay partly below: it becomes the last visible row.
  EXPECT_EQ(list.Slider()->Value(), 40);
  // Row 5 starts at 5 * 40 = 200; minus the slider's 40 it sits at 160, so its bottom is 160 + 40
  // = 200.
  NPlexa::CDrawable* row5 = list.FindEntry(5)->drawable;
  EXPECT_EQ(row5->Pos().y + row5->Height(), 200);
  // Return activates the selected row through the entry slot.
  EXPECT_TRUE(Key(win::VK_RETURN));
  EXPECT_EQ(activated, 5);
  Key(win::VK_DOWN);
  Key(win::VK_DOWN);
  // From row 5 two downs reach row 7; the third down is not consumed.
  EXPECT_FALSE(Key(win::VK_DOWN));  // the last row
  EXPECT_EQ(list.Selected()->id, 7);
  // The wheel scrolls by the slider's increment and is consumed.
  NPlexa::CMouseEvent wheel(NPlexa::EVENT_MOUSE_WHEEL, {150, 150}, 0, 0, 120);
  const int before = list.Slider()->Value();
  EXPECT_TRUE(list.EventFilter(list.ScrollArea(), &wheel));
  // A positive wheel delta moves the slider back by exactly one up increment.
  EXPECT_EQ(list.Slider()->Value(), before - list.Slider()->UpIncrement());
  client->MsgLButtonDblClk(150, 110, win::MK_LBUTTON);
  // A double click activates the row under the pointer through the same slot, so the slot's value
  // moves away from 5.
  EXPECT_NE(activated, 5);
}
