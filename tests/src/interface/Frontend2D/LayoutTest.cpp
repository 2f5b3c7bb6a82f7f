#include <gtest/gtest.h>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/ExTooltip.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "InterfaceFixture.h"
#include "plexa/TextBoxEx.h"

using NPlexa::CPoint;
using NPlexa::CRect;

namespace {
class LayoutTest : public InterfaceTest {
 protected:
  void TearDown() override {
    UnloadLayoutTemplates();
    InterfaceTest::TearDown();
  }
};
}  // namespace

TEST_F(LayoutTest, TemplatesAreFoundWithTheSuffixOfTheResolution) {
  LoadResolutionLayout(0);
  EXPECT_EQ(GetResolutionIndex(), 0);
  EXPECT_EQ(GetLayoutPos("TMPL_Dialoge"), (CPoint{312, 60}));
  EXPECT_EQ(Window().FindDrawable("TMPL_Dialoge_1024")->Pos(), (CPoint{312, 60}));
  EXPECT_EQ(GetLayoutRect("TMPL_ScrollArea_right"), (CRect{0, 0, 768, 8}));
  EXPECT_EQ(GetLayoutArea(2), (CRect{0, 1016, 768, 1024}));  // placed at its position
  // An unknown template: (0, 0) and the 1 x 1 rectangle, and so is a zone made from it.
  EXPECT_EQ(GetLayoutPos("TMPL_Nowhere"), (CPoint{0, 0}));
  EXPECT_EQ(GetLayoutRect("TMPL_Nowhere"), (CRect{0, 0, 1, 1}));
  LoadResolutionLayout(1);
  EXPECT_EQ(GetLayoutArea(2), (CRect{0, 1272, 1024, 1280}));
  EXPECT_EQ(Window().FindDrawable("TMPL_Dialoge_1024"), nullptr);  // the earlier layout went
}

TEST_F(LayoutTest, DialogsArePlacedCentredOrInTheDialogArea) {
  LoadResolutionLayout(0);
  CBaseControl dialog;
  dialog.SetScreen(Load("CScreen DLG 0 0 400 300"));
  PlaceDialog(&dialog, true);
  EXPECT_EQ(dialog.GetScreen()->AbsPos(), (CPoint{312, 234}));
  PlaceDialog(&dialog, false);
  EXPECT_EQ(dialog.GetScreen()->AbsPos(), (CPoint{312, 60 + (560 - 300) / 2}));
}

TEST_F(LayoutTest, TheExtendedTooltipTakesItsTemplateAndStaysInItsBounds) {
  auto* tip = static_cast<CExTooltip*>(NPlexa::g_pDrawableFab->CreateTypeRaw("CExTooltip", "Vorlune_Tooltip", nullptr));
  ASSERT_NE(tip, nullptr);
  tip->Create();
  SetupExtendedTooltip(tip);
  ASSERT_NE(tip->TextBox(), nullptr);
  EXPECT_EQ(tip->Bounds(), (CRect{0, 0, kHeight, kWidth}));  // the running display's
  EXPECT_EQ(Window().FindDrawable("TMPL_TooltipEx"), nullptr);  // the layout screen went again
  // One line wider than the template: the text's width plus 8, the template's height.
  tip->SetTTipText(u"A very long tooltip about the weather in the windward passage tonight");
  const int textWidth = tip->TextBox()->GetFont()->GetStrSize(tip->TTipText()).x;
  EXPECT_EQ(tip->Width(), textWidth + 8);
  EXPECT_EQ(tip->Height(), 22);
  // Markup: at most as wide as the template, as high as the laid-out text plus 4.
  tip->SetTTipText(u"<col:FF0000>Short");
  EXPECT_LE(tip->Width(), 260);
  EXPECT_EQ(tip->Height(), tip->TextBox()->GetTextHeight() + 4);
  // Near the right edge the text box moves left to touch the bounds; near the top it drops
  // to 35 pixels below the pointer.
  tip->SetTTipText(u"Havana");
  tip->SetAbsPos({1015, 500});
  EXPECT_EQ(tip->TextBox()->AbsRect().right, kWidth);
  tip->SetAbsPos({100, 2});
  EXPECT_EQ(tip->TextBox()->Pos().y, 35);
  tip->SetAbsPos({100, 300});
  EXPECT_EQ(tip->TextBox()->Pos(), (CPoint{0, -5}));
}
