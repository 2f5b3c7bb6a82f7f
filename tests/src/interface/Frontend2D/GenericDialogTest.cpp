/*
 * Runs CGenericDialog through height snapping, button layout and captions, text scrolling, named
 * copies, key buttons and the shared button bar. Each test calls Setup or SetupCopy before using
 * the dialog and Close at the end. Results are read back through the dialog's own getters and
 * through FindAnyControl, which looks up controls by name. The last test checks that the button
 * bar, which copies share, is removed only when the last dialog holding it closes.
 */
#include <gtest/gtest.h>

#include "Frontend2D/Drawables/GenericDialog.h"
#include "InterfaceFixture.h"
#include "plexa/Button.h"
#include "plexa/TextBoxEx.h"
#include "win/Keys.h"

namespace {
class GenericDialogTest : public InterfaceTest {};
}  // namespace

TEST_F(GenericDialogTest, HeightsSnapToTheStepsOfTheVariant) {
  CGenericDialog dialog;
  dialog.Setup(nullptr);
  struct {
    int asked, applied;
  } cases[] = {{200, 241}, {181, 181}, {100, 181}, {241, 241}, {242, 301}, {500, 541}, {900, 541}};
  for (const auto& c : cases) {
    dialog.SetHeight(c.asked);
    EXPECT_EQ(dialog.GetScreen()->Height(), c.applied) << c.asked;
  }
  dialog.Close();
}

TEST_F(GenericDialogTest, ButtonsAreSpreadOverTheBarAndAnEmptyCaptionHidesItsPlank) {
  CGenericDialog dialog;
  dialog.Setup(nullptr);
  dialog.SetCaption(u"");
  EXPECT_FALSE(FindAnyControl("AGD_CaptionBg")->IsVisible());
  dialog.SetCaption(u"Harbour master");
  EXPECT_TRUE(FindAnyControl("AGD_CaptionBg")->IsVisible());
  int clicked = -1;
  // Style 1 returns the new button's index 0, 1 or 2, while style 7 returns kUnknownStyle.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dialog.AddButton(1, u"Yes", true, [&clicked, i] { clicked = i; }), i);
  EXPECT_EQ(dialog.AddButton(7, u"No", true, [] {}), CGenericDialog::kUnknownStyle);
  ASSERT_EQ(dialog.ButtonBar()->Width(), 391);
  for (int i = 0; i < 3; ++i) {
    NPlexa::CButton* b = dialog.GetButton(i);
    EXPECT_EQ(b->Name(), "AGD_Btn_0" + std::to_string(i));
    // The 391-wide bar has three 130-wide slots, and each button is centred in its slot. With a
    // width of 100, button 1 sits at 130 + 15 = 145.
    EXPECT_EQ(b->Pos().x, i * 130 + (130 - b->Width()) / 2);
  }
  // An index of 257 returns the same button as index 1.
  EXPECT_EQ(dialog.GetButton(256 + 1), dialog.GetButton(1));
  dialog.GetButton(1)->Click();
  EXPECT_EQ(clicked, 1);
  dialog.Close();
}

TEST_F(GenericDialogTest, ALongTextScrollsOnceAndAShortOneDoesNot) {
  CGenericDialog dialog;
  dialog.Setup(nullptr);
  dialog.AddButton(1, u"Ok", true, [] {});
  dialog.SetText(u"Fair winds.");
  dialog.UpdateSize();
  EXPECT_FALSE(dialog.IsTextScrolling());
  std::u16string longText;
  for (int i = 0; i < 30; ++i) longText += u"The fleet waits in the harbour for the trade winds to turn. ";
  dialog.SetText(longText);
  dialog.UpdateSize();
  ASSERT_TRUE(dialog.IsTextScrolling());
  EXPECT_EQ(dialog.TextBox()->Name(), "Entry_1_");
  // Running UpdateSize again must not add a second text entry.
  dialog.UpdateSize();  // on again: still one row
  EXPECT_EQ(dialog.Entries().size(), 1u);
  EXPECT_TRUE(FindAnyControl("AGD_Scrollbar")->IsVisible());
  // The height follows the content when asked to.
  dialog.SetAutoHeight(true);
  dialog.SetText(u"Short again.");
  dialog.ClearButtons();
  EXPECT_FALSE(dialog.IsTextScrolling());
  dialog.Close();
}

TEST_F(GenericDialogTest, AScrollingTextMakesRoomForButtonsAddedAfterIt) {
  // As the questions are opened: the text first, in a box of a fixed height, then the buttons.
  CGenericDialog dialog;
  dialog.Setup(nullptr);
  std::u16string longText;
  for (int i = 0; i < 30; ++i) longText += u"The fleet waits in the harbour for the trade winds to turn. ";
  dialog.SetText(longText);
  dialog.UpdateSize();
  ASSERT_TRUE(dialog.IsTextScrolling());
  dialog.AddButton(2, u"Ok", true, [] {});
  const NPlexa::CDrawable* area = FindAnyControl("AGD_ScrollDrawable");
  const NPlexa::CRect bar = dialog.ButtonBar()->AbsRect();
  // The scroll area and the scrollbar both end above the button bar. A hit test at the centre of
  // Ok returns that button, so nothing covers it.
  EXPECT_LE(area->AbsRect().bottom, bar.top);
  EXPECT_LE(FindAnyControl("AGD_Scrollbar")->AbsRect().bottom, bar.top);
  const NPlexa::CRect ok = dialog.GetButton(0)->AbsRect();
  EXPECT_EQ(Window().HitTest(NPlexa::CPoint{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2}), dialog.GetButton(0));
  dialog.Close();
}

TEST_F(GenericDialogTest, ABoxCopiedWhileAnotherScrollsItsTextShowsItsOwnBodyOnly) {
  // As the game menu opens its boxes: each a named copy of the dialog's screen.
  CGenericDialog first, second;
  first.SetupCopy("MsgBox_1_", nullptr);
  first.AddButton(1, u"Yes", true, [] {});
  first.AddButton(1, u"No", true, [] {});
  std::u16string longText;
  for (int i = 0; i < 30; ++i) longText += u"The fleet waits in the harbour for the trade winds to turn. ";
  first.SetText(longText);
  first.UpdateSize();
  ASSERT_TRUE(first.IsTextScrolling());
  second.SetupCopy("MsgBox_2_", nullptr);
  second.SetText(u"Fair winds.");
  second.SetAutoHeight(true);
  ASSERT_NE(second.TextBox(), nullptr);
  EXPECT_TRUE(second.TextBox()->IsShown());
  EXPECT_EQ(second.TextBox()->Text(), u"Fair winds.");
  EXPECT_FALSE(second.IsTextScrolling());
  EXPECT_TRUE(second.Entries().empty());
  int buttons = 0;
  // A recursive generic lambda has to receive itself as self to recurse. It counts every shown
  // button anywhere under the second box's screen.
  const auto walk = [&](auto&& self, const NPlexa::CObject& parent) -> void {
    for (const NPlexa::CObject* child : parent.Children()) {
      const auto* drawable = dynamic_cast<const NPlexa::CDrawable*>(child);
      buttons += dynamic_cast<const NPlexa::CButton*>(child) && drawable->IsShown() ? 1 : 0;
      self(self, *child);
    }
  };
  walk(walk, *second.GetScreen());
  EXPECT_EQ(buttons, 0) << "the first box's buttons are not the second's";
  second.Close();
  first.Close();
}

TEST_F(GenericDialogTest, ReturnAndEscapeFindTheFirstAndTheCancelButton) {
  CGenericDialog dialog;
  dialog.Setup(nullptr);
  // Return finds nothing until a button exists, and then it finds button 0.
  EXPECT_EQ(dialog.KeyButton(win::VK_RETURN), nullptr);
  dialog.AddButton(2, u"Yes", true, [] {});
  dialog.AddButton(2, u"No", true, [] {});
  EXPECT_EQ(dialog.KeyButton(win::VK_RETURN), dialog.GetButton(0));
  EXPECT_EQ(dialog.KeyButton(win::VK_ESCAPE), nullptr) << "no cancel button named";
  dialog.SetCancelButton(1);
  EXPECT_EQ(dialog.KeyButton(win::VK_ESCAPE), dialog.GetButton(1));
  EXPECT_EQ(dialog.KeyButton(win::VK_SPACE), nullptr);
  // Escape needs a cancel index that names an existing, enabled button. A disabled button, or an
  // index of 7 with only two buttons, gives null. ClearButtons resets the cancel index to -1.
  dialog.GetButton(1)->Enable(false);
  EXPECT_EQ(dialog.KeyButton(win::VK_ESCAPE), nullptr) << "a disabled button answers nothing";
  dialog.SetCancelButton(7);
  EXPECT_EQ(dialog.KeyButton(win::VK_ESCAPE), nullptr);
  dialog.ClearButtons();
  EXPECT_EQ(dialog.CancelButton(), -1);
  dialog.Close();
}

TEST_F(GenericDialogTest, TheSharedButtonBarLivesWhileAnyDialogHoldsIt) {
  auto first = std::make_unique<CGenericDialog>();
  auto second = std::make_unique<CGenericDialog>();
  first->SetupCopy("MsgBox_1_", nullptr);
  second->SetupCopy("MsgBox_2_", nullptr);
  // Both copies hold the bar. It stays after the first closes, the second can still add buttons to
  // it, and it is removed when the second closes.
  NPlexa::CDrawable* bar = Window().FindDrawable(CGenericDialog::kButtonBarScreen);
  ASSERT_NE(bar, nullptr);
  first->Close();
  EXPECT_EQ(Window().FindDrawable(CGenericDialog::kButtonBarScreen), bar);
  EXPECT_EQ(second->AddButton(2, u"Sail", true, [] {}), 0);
  second->Close();
  EXPECT_EQ(Window().FindDrawable(CGenericDialog::kButtonBarScreen), nullptr);
}
