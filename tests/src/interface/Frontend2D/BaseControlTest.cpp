/*
 * These tests check CBaseControl on the narrow message box screen. They cover the close and
 * close-request signals, which fire only while a screen is loaded, and the modal background, which
 * is made once behind the screen. They also cover prefixed copies of a screen and the lookup of
 * their children, the name-and-class check of controls, and centring on the window. Most tests
 * load the screen from its file, and some build a screen from a one-line description through Load.
 */
#include <gtest/gtest.h>

#include "Frontend2D/Drawables/BaseControl.h"
#include "InterfaceFixture.h"

namespace {
class BaseControlTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    // A screen of the content to copy and load: the narrow message box.
    file = "ALLGEMEINER_DIALOG_2_800x600.screen";
  }
  // The screen file each test loads. SetUp sets it to the narrow message box.
  std::string file;
};
}  // namespace

TEST_F(BaseControlTest, CloseWithoutAScreenEmitsNothingAndACloseEmitsOnce) {
  CBaseControl control;
  int closed = 0, requests = 0;
  control.ConnectClosed([&] { ++closed; });
  control.ConnectCloseRequest([&] { ++requests; });
  // With no screen loaded, Close and RequestClose each return without emitting a signal.
  control.Close();
  control.RequestClose();
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(requests, 0);
  EXPECT_TRUE(control.CopyName().empty());
  control.CreateFromFile(file, nullptr);
  ASSERT_NE(control.GetScreen(), nullptr);
  // Once a screen is loaded, one request emits once and one close emits once. The close also
  // releases the screen.
  control.RequestClose();
  control.Close();
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(control.GetScreen(), nullptr);
  EXPECT_THROW(control.SetupFromFile(nullptr, "NO_SUCH_SCREEN_800x600.screen"), CException);
  // The call is made a second time so the test can catch the exception and check its text, which
  // names the method and the missing file.
  try {
    control.SetupFromFile(nullptr, "NO_SUCH_SCREEN_800x600.screen");
  } catch (const CException& e) {
    EXPECT_EQ(e.Text(), "CBaseControl::SetupFromFile : Could not load screenfile: 'NO_SUCH_SCREEN_800x600.screen'");
  }
}

TEST_F(BaseControlTest, ModalBackgroundIsMadeOnceNamedAfterTheScreenAndLiesBehindIt) {
  CBaseControl control;
  EXPECT_EQ(control.SetModal(true), nullptr);  // no screen: nothing
  NPlexa::CDrawable* screen = Load("CScreen KONVOI_AUSWAHL 100 100 200 100");
  // The screen comes from a one-line description: KONVOI_AUSWAHL at 100,100, 200 wide and 100
  // high.
  control.SetScreen(screen);
  control.SetModal(true);
  NPlexa::CDrawable* modal = control.GetModalBackground();
  ASSERT_NE(modal, nullptr);
  // The background is named after the screen, with MODAL_BG appended.
  EXPECT_EQ(modal->Name(), "KONVOI_AUSWAHLMODAL_BG");
  // A second SetModal(true) keeps the background that already exists.
  control.SetModal(true);
  EXPECT_EQ(control.GetModalBackground(), modal);
  EXPECT_EQ(Window().FindDrawable("KONVOI_AUSWAHLMODAL_BG"), modal);
  EXPECT_EQ(modal->Width(), kWidth);
  EXPECT_EQ(modal->Height(), kHeight);
  // Directly behind the screen: a click beside the screen is caught by it.
  const auto& order = Window().Root()->Children();
  const auto at = std::find(order.begin(), order.end(), screen);
  ASSERT_NE(at, order.begin());
  EXPECT_EQ(*(at - 1), modal);
  // The point 10,10 lies outside the screen, which starts at 100,100, so the background is hit.
  EXPECT_EQ(Window().HitTest({10, 10}), modal);
  control.SetModal(false);
  EXPECT_EQ(control.GetModalBackground(), nullptr);
  // A second SetModal(false), with no background left, is also accepted.
  control.SetModal(false);
}

TEST_F(BaseControlTest, CopiesAreNamedWithTheirPrefixAndFoundAfterAReload) {
  CBaseControl first, copy, other;
  first.CreateCopy("Unused_", file, nullptr);  // the source is not loaded: the file itself
  EXPECT_TRUE(first.CopyName().empty());
  ASSERT_NE(first.GetScreen(), nullptr);
  copy.CreateCopy("MsgBox_1_", file, nullptr);
  EXPECT_EQ(copy.CopyName(), "MsgBox_1_");
  // QualifiedName puts the copy's prefix in front of a child's name.
  EXPECT_EQ(copy.QualifiedName("AD2_TextBox"), "MsgBox_1_AD2_TextBox");
  NPlexa::CDrawable* text = copy.FindNamedChild("AD2_TextBox");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Name(), "MsgBox_1_AD2_TextBox");
  EXPECT_TRUE(copy.GetScreen()->IsAncestorOf(text));
  // A source that is no screen leaves the controller without one.
  Load("CDrawable NOT_A_SCREEN 0 0 10 10");
  // NOT_A_SCREEN was loaded above as a plain CDrawable, so the copy finds no screen.
  other.CreateCopy("X_", "NOT_A_SCREEN_800x600.screen", nullptr);
  EXPECT_EQ(other.GetScreen(), nullptr);
  // Closed and loaded anew: the cache holds no drawable of the old screen.
  copy.Close();
  copy.CreateCopy("MsgBox_1_", file, nullptr);
  NPlexa::CDrawable* again = copy.FindNamedChild("AD2_TextBox");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(copy.GetScreen()->IsAncestorOf(again));
}

TEST_F(BaseControlTest, ControlsAreCheckedByNameAndClass) {
  CBaseControl control;
  control.CreateFromFile(file, nullptr);
  EXPECT_NE(FindControl("AD2_TextBox", "CTextBoxEx"), nullptr);
  // Asking for AD2_TextBox as a CTextBox fails because the first check found it as a CTextBoxEx. A
  // missing name fails the same way. Both throw with the same message.
  for (auto [name, cls] : {std::pair{"AD2_TextBox", "CTextBox"}, std::pair{"AD2_Missing", "CTextBox"}}) {
    try {
      FindControl(name, cls);
      ADD_FAILURE() << name;
    } catch (const CException& e) {
      EXPECT_EQ(e.Text(), std::string("?::CreateControl : Could not load drawable: '") + name + "'");
    }
  }
  control.CenterOnScreen();
  // The screen is 560 by 147, so it is centred at half of the space left in each direction.
  EXPECT_EQ(control.GetScreen()->Pos(), (NPlexa::CPoint{(kWidth - 560) / 2, (kHeight - 147) / 2}));
}
