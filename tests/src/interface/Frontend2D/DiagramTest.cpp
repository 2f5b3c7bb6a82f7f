// The diagram's axes, labels and curves, the colour static's mouse, and the table of the
// game's drawable classes.

#include <gtest/gtest.h>

#include <cstring>

#include "Frontend2D/Drawables/ColorStatic.h"
#include "Frontend2D/Drawables/VorluneDiagramm.h"
#include "InterfaceFixture.h"
#include "plexa/Event.h"

namespace {
// The fixture loads the chart from a one-line description. Its horizontal axis runs from 0 to 100
// in steps of 25. Its vertical axis is given from 1000 down to 0 in steps of 250.
class DiagramTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    diagram = static_cast<CVorluneDiagramm*>(Load("CVorluneDiagramm Chart 100 100 300 200"));
    ASSERT_NE(diagram, nullptr);
    diagram->SetHorizontalAxis(0, 100, 25, 1, true);
    diagram->SetVerticalAxis(1000, 0, 250, 0, false);
    // The rectangle reads top 20, left 40, bottom 120, right 240. These edges are the ones the
    // label and curve positions below are built from.
    diagram->SetPlotRect(NPlexa::CRect{20, 40, 120, 240});  // 200 wide, 100 high
  }
  CVorluneDiagramm* diagram = nullptr;
};
}  // namespace

TEST_F(DiagramTest, TicksLieAtTheirShareOfThePlot) {
  ASSERT_EQ(diagram->GetHorizontalTickCount(), 5);
  // Five ticks (0, 25, 50, 75, 100) spread over 200 pixels lie 50 pixels apart.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(diagram->HorizontalTickOffset(i), 50 * i) << i;
  // With one subdivision per step, the first one, between 0 and 25, is expected at 12.
  EXPECT_EQ(diagram->HorizontalAxis().SubdivisionValue(0, 0), 12);
  // The vertical axis was given upside down: stored ascending, 1000 at the top edge.
  EXPECT_EQ(diagram->VerticalAxis().minimum, 0);
  // Vertical offsets count up from the plot's bottom, so tick 4 (value 1000) lies the full 100
  // pixels up.
  EXPECT_EQ(diagram->VerticalTickOffset(4), 100);
  EXPECT_EQ(diagram->VerticalTickOffset(0), 0);
  diagram->SetVerticalLabel(4, u"1000");
  // There are only five vertical labels, so index 9 is out of range.
  diagram->SetVerticalLabel(9, u"ignored");
  const auto& label = diagram->VerticalLabels()->at(4);
  EXPECT_EQ(label.text, u"1000");
  const NPlexa::CPoint size = NPlexa::g_pFontMgr->GetFont(CVorluneDiagramm::kFont)->GetStrSize(u"1000");
  // The label ends 6 pixels left of the plot's left edge at 40. It is centred on the top edge at
  // 20, where 1000 lies, less 3 pixels.
  EXPECT_EQ(label.position, (NPlexa::CPoint{40 - size.x - 6, 20 + size.y / 2 - 3}));
  diagram->SetHorizontalLabel(2, u"50");
  const NPlexa::CPoint fifty = NPlexa::g_pFontMgr->GetFont(CVorluneDiagramm::kFont)->GetStrSize(u"50");
  // Label 2 (value 50) is centred under x = 40 + 100, with its top a text height plus 4 below the
  // bottom edge at 120.
  EXPECT_EQ(diagram->HorizontalLabels()->at(2).position, (NPlexa::CPoint{40 + 100 - fifty.x / 2 - 3, 120 + fifty.y + 4}));
}

TEST_F(DiagramTest, AnAxisOfOneValueKeepsItsRangeButGetsNewEmptyLabels) {
  diagram->SetHorizontalLabel(1, u"25");
  // A range of one value, 7 to 7, leaves the range at 0 to 100. It still replaces the labels with
  // five empty ones, which drops "25".
  diagram->SetHorizontalAxis(7, 7, 1, 0, false);
  EXPECT_EQ(diagram->HorizontalAxis().maximum, 100);
  ASSERT_EQ(diagram->HorizontalLabels()->size(), 5u);
  EXPECT_TRUE(diagram->HorizontalLabels()->at(1).text.empty());
  // An axis never given a range places everything at its origin.
  CVorluneDiagramm fresh("Fresh", nullptr, -1);
  fresh.SetPlotRect(NPlexa::CRect{0, 0, 50, 50});
  EXPECT_EQ(fresh.HorizontalTickOffset(3), 0);
  EXPECT_EQ(fresh.GetHorizontalTickCount(), 0);
  EXPECT_EQ(fresh.AddCurve(0xFF000000u, {{0, 0}, {10, 10}}, 1, u"", 0), 0);
  // Without an axis range every point maps to the plot's origin. With the rectangle {0, 0, 50,
  // 50}, (10, 10) lands at x 0 on the bottom edge, y 50.
  EXPECT_EQ(fresh.Curves()[0]->screen[1], (NPlexa::CPoint{0, 50}));
}

TEST_F(DiagramTest, CurvesNeedTwoPointsAndFollowThePlot) {
  // A single point is refused with -1. Accepted curves get indices 0 and 1 in the order they are
  // added.
  EXPECT_EQ(diagram->AddCurve(0xFFFF0000u, {{50, 500}}, 1, u"", 0), -1);
  EXPECT_EQ(diagram->AddCurve(0xFFFF0000u, {{0, 0}, {50, 500}, {100, 1000}}, 3, u"Gold", -4), 0);
  EXPECT_EQ(diagram->AddCurve(0xFF0000FFu, {{0, 1000}, {100, 0}}, 1, u"", 0), 1);
  const auto& screen = diagram->Curves()[0]->screen;
  // Worked: (50, 500) goes to x = 40 + 50 × 200 / 100 = 140 and y = 120 − 500 × 100 / 1000 = 70.
  EXPECT_EQ(screen, (std::vector<NPlexa::CPoint>{{40, 120}, {140, 70}, {240, 20}}));
  // A new plot rectangle recomputes the stored screen points, so (100, 1000) moves to (100, 0).
  diagram->SetPlotRect(NPlexa::CRect{0, 0, 100, 100});
  EXPECT_EQ(diagram->Curves()[0]->screen[2], (NPlexa::CPoint{100, 0}));
  // Reset drops the curves and sets the label list to null, but keeps the axis ranges.
  diagram->Reset();
  EXPECT_TRUE(diagram->Curves().empty());
  EXPECT_EQ(diagram->HorizontalLabels(), nullptr);
  EXPECT_EQ(diagram->HorizontalAxis().maximum, 100);  // the ranges stay
}

TEST_F(InterfaceTest, AColourStaticReportsTheButtonsApartAndCanLetTheMouseThrough) {
  auto* marker = static_cast<CColorStatic*>(Load("CColorStatic Marker 10 10 40 40 tint=#C02020 blend=2"));
  ASSERT_NE(marker, nullptr);
  // The tint #C02020 is read with full alpha as 0xFFC02020.
  EXPECT_EQ(marker->GetColor(), 0xFFC02020u);
  EXPECT_EQ(marker->BlendMode(), 2u);
  int pressed = 0, other = 0;
  marker->ConnectPressed([&] { ++pressed; });
  marker->ConnectOtherButton([&] { ++other; });
  // A right press and release counts only as the other button; the left click from Click counts as
  // pressed.
  Window().MouseButton(NPlexa::EVENT_MOUSE_DOWN, NPlexa::CPoint{20, 20}, NPlexa::MOUSE_RIGHT, 0);
  Window().MouseButton(NPlexa::EVENT_MOUSE_UP, NPlexa::CPoint{20, 20}, NPlexa::MOUSE_RIGHT, 0);
  EXPECT_EQ(pressed, 0);
  EXPECT_EQ(other, 1);
  Click(20, 20);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(Window().HitTest(NPlexa::CPoint{20, 20}), marker);
  // Once it is not hittable, hit testing passes through the marker and finds nothing at that
  // point.
  marker->SetHittable(false);
  EXPECT_EQ(Window().HitTest(NPlexa::CPoint{20, 20}), nullptr);
  // A copy keeps the colour.
  NPlexa::CDrawable* copy = NPlexa::g_pDrawableFab->CreateTypeCopy("CColorStatic", "MarkerCopy", nullptr, marker);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<CColorStatic*>(copy)->GetColor(), 0xFFC02020u);
  // The copy belongs to the test, which deletes it itself.
  delete copy;
}

TEST_F(InterfaceTest, EveryClassOfTheTableIsRegisteredUnderItsNameAndId) {
  // Each row gives the factory name, the expected type id and the class name. CXPBar is the one
  // row where the factory name and the class name differ.
  struct {
    const char* factoryName;
    int id;
    const char* className;
  } const rows[] = {
      {"CExTooltip", 99, "CExTooltip"},           {"CXPBar", 109, "CXpBar"},
      {"CDynamicImg", 110, "CDynamicImg"},       {"CVorluneDiagramm", 111, "CVorluneDiagramm"},
      {"CColorStatic", 113, "CColorStatic"},     {"CIconButton", 119, "CIconButton"},
      {"CSpecialTextBox", 120, "CSpecialTextBox"}, {"CScrollObject", 121, "CScrollObject"},
      {"CTransferSlider", 124, "CTransferSlider"}, {"CInterfaceCreature", 126, "CInterfaceCreature"},
      {"CFlag", 127, "CFlag"},                   {"C3DHarbourScene", 128, "C3DHarbourScene"},
      {"CHourglas", 130, "CHourglas"},           {"CWindrose", 131, "CWindrose"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(NPlexa::g_pDrawableFab->TypeId(row.factoryName), row.id) << row.factoryName;
    NPlexa::CDrawable* d = NPlexa::g_pDrawableFab->CreateTypeRaw(row.factoryName, "Raw", nullptr);
    ASSERT_NE(d, nullptr) << row.factoryName;
    EXPECT_STREQ(d->ClassName(), row.className);
    EXPECT_TRUE(d->IsInitialized());
    delete d;
  }
  // Registering the table again changes nothing: each name keeps its first row.
  RegisterStartMenuDrawables();
  // CXpBar is the class name, not a factory name, so it has no type id.
  EXPECT_EQ(NPlexa::g_pDrawableFab->TypeId("CXpBar"), -1);
  EXPECT_EQ(NPlexa::g_pDrawableFab->TypeId("CWindrose"), 131);
}
