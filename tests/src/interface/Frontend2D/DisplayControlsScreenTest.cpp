// Every display control on one screen, drawn under the offscreen driver and checked by its
// pixels: waving flags, the loading hourglass, a spinner, text written by hand and a link,
// the transfer slider, two wind roses, the experience bar, tinted markers, a figure of the
// town view and a diagram. With CORVALA_SCREENSHOT_DIR set, the picture is written there as
// display-controls.png (docs/screens/ keeps the one the project shows).

#include <gtest/gtest.h>

#include <cstdlib>

#include "Frontend2D/Drawables/ColorStatic.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Frontend2D/Drawables/Hourglas.h"
#include "Frontend2D/Drawables/InterfaceCreature.h"
#include "Frontend2D/Drawables/ProgressControl.h"
#include "Frontend2D/Drawables/SpecialTextBox.h"
#include "Frontend2D/Drawables/TransferSlider.h"
#include "Frontend2D/Drawables/ValueSpinner.h"
#include "Frontend2D/Drawables/VorluneDiagramm.h"
#include "Frontend2D/Drawables/Windrose.h"
#include "Frontend2D/Drawables/XpBar.h"
#include "InterfaceFixture.h"

namespace {
const char* kScreen =
    "CScreen DISPLAY_CONTROLS 0 0 1024 768\n"
    "\tCStatic DC_Bg 0 0 1024 768 image=images/interface/panel_bg.yor border=6\n"
    "\tCTextBox DC_Title 20 14 600 24 font=FONT_CAPTION text=\"Display controls\"\n"
    "\tCFlag DC_Flag0 30 56 64 40\n"
    "\tCFlag DC_Flag1 110 56 64 40\n"
    "\tCFlag DC_Flag2 190 56 64 40\n"
    "\tCFlag DC_Flag3 270 56 64 40\n"
    "\tCFlag DC_Flag4 350 56 64 40\n"
    "\tCButton DC_Prev 180 160 40 30 caption=\"<\"\n"
    "\tCTextBox DC_Value 224 160 132 30 font=FONT_WHITE_14 align=center valign=middle\n"
    "\tCButton DC_Next 360 160 40 30 caption=\">\"\n"
    "\tCStatic DC_Page 430 50 574 190 image=images/interface/page_bg.yor border=8\n"
    "\tCSpecialTextBox DC_Writing 450 66 534 60 font=FONT_BLACK_14\n"
    "\tCSpecialTextBox DC_Link 450 150 534 60 font=FONT_BLACK_14\n"
    "\tCTransferSlider DC_Slider 180 250 380 22 horizontal min=0 max=200 value=100 dragsize=40\n"
    "\tCStatic DC_TmplIcon 170 0 28 28 image=images/interface/intext/fass.yor hidden\n"
    "\tCTextBoxEx DC_TmplLeft 0 26 90 20 font=FONT_WHITE_14 hidden\n"
    "\tCTextBoxEx DC_TmplRight 290 26 90 20 font=FONT_WHITE_14 hidden\n"
    "\tCTextBox DC_TmplFirst 0 -22 120 20 font=FONT_WHITE_12 hidden\n"
    "\tCTextBox DC_TmplSecond 260 -22 120 20 font=FONT_WHITE_12 align=right hidden\n"
    "\tCInterfaceCreature DC_Creature 190 310 40 40\n"
    "\tCWindrose DC_Rose0 20 420 248 186 image=images/interface/windrose.yor\n"
    "\tCWindrose DC_Rose90 280 420 248 186 image=images/interface/windrose.yor\n"
    "\tCTextBox DC_XpCaption 600 250 200 20 font=FONT_WHITE_12 text=\"Experience\"\n"
    "\tCXPBar DC_Xp 600 272 200 12 anim=scripts/Cv2_XpBar.anim\n"
    "\tCColorStatic DC_Mark0 600 300 16 16 image=images/interface/intext/haus.yor tint=#E04030\n"
    "\tCColorStatic DC_Mark1 624 300 16 16 image=images/interface/intext/haus.yor tint=#40A0E0\n"
    "\tCColorStatic DC_Mark2 648 300 16 16 image=images/interface/intext/haus.yor tint=#F0C040 blend=2\n"
    "\tCColorStatic DC_Mark3 672 300 16 16 image=images/interface/intext/haus.yor\n"
    "\tCStatic DC_ChartBg 550 340 454 300 image=images/interface/page_bg.yor border=8\n"
    "\tCVorluneDiagramm DC_Chart 550 340 454 300\n";

// A soldier of the town view, drawn as the walkers draw their frames: a body and a head.
class CDemoWalker : public IInterfaceWalker {
 public:
  void DrawAt(NPlexa::CRenderData& render, int x, int y) override {
    render.FillRect(NPlexa::CRect{y + 8, x + 2, y + 26, x + 12}, 0xFFB02020u);
    render.FillRect(NPlexa::CRect{y, x + 3, y + 8, x + 11}, 0xFFE8B080u);
    render.FillRect(NPlexa::CRect{y + 26, x + 3, y + 34, x + 11}, 0xFF303040u);
  }
  NPlexa::CPoint drawnAt;
};

constexpr uint32_t kBackground = 0xFF1B2A36;
constexpr uint32_t kCurveRed = 0xFFD02020u;

class DisplayControlsScreenTest : public InterfaceDrawTest {
 protected:
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    now = 200000;
    screen = Load(kScreen);
    ASSERT_NE(screen, nullptr);
    const char* flags[5] = {"images/interface/nation00.yor", "images/interface/nation01.yor",
                            "images/interface/nation02.yor", "images/interface/nation03.yor",
                            "images/interface/piraten/pirat00.yor"};
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Find<CFlag>("DC_Flag" + std::to_string(i))->LoadFlag(flags[i]));

    progress.Setup(nullptr);
    progress.SetPos(40, 110);
    progress.AddStep(1, [] { return 50; }, 100);
    progress.Start();
    hourglass = progress.Hourglass();
    hourglass->SetSmooth(false);
    hourglass->SetSquareLaw(true);
    progress.Update();  // half the work done

    spinner.SetButtons(Find<NPlexa::CButton>("DC_Next"), Find<NPlexa::CButton>("DC_Prev"));
    spinner.SetCount(3);
    spinner.ConnectValueChanged([this](int index) {
      static const char16_t* names[3] = {u"Merchant", u"Captain", u"Admiral"};
      Find<NPlexa::CTextBox>("DC_Value")->SetText(names[index]);
    });
    spinner.SetIndex(1);

    writing = Find<CSpecialTextBox>("DC_Writing");
    writing->SetWritingSpeed(120);
    writing->WriteText(u"A letter from the governor of Havana: the fleet sails at dawn.");
    link = Find<CSpecialTextBox>("DC_Link");
    link->SetWritingSpeed(100000);
    link->WriteText(u"Pirates were seen near <col:FF0000C0>Tortuga<col> and <col:FF0000C0>Nassau<col>.");
    link->SetLinkMode(true);

    slider = Find<CTransferSlider>("DC_Slider");
    slider->CreateChildren(NPlexa::CPoint{}, Find<NPlexa::CStatic>("DC_TmplIcon"), Find<NPlexa::CTextBoxEx>("DC_TmplLeft"),
                           Find<NPlexa::CTextBoxEx>("DC_TmplRight"), Find<NPlexa::CTextBox>("DC_TmplFirst"),
                           Find<NPlexa::CTextBox>("DC_TmplSecond"));
    slider->SetLabels(u"Ship", u"Havana");
    slider->SetRange(40, 120);
    slider->SetValue(140);
    slider->SetNumbers(24, 60);
    slider->SetButtonNumber(slider->GetAmount());
    slider->UpdateTexts();

    creature = Find<CInterfaceCreature>("DC_Creature");
    creature->SetWalker(&walker);
    creature->SetOffset(NPlexa::CPoint{15, 15});

    rose0 = Find<CWindrose>("DC_Rose0");
    rose90 = Find<CWindrose>("DC_Rose90");
    rose90->SetDirection(90, false);
    rose90->SetDirection(90, true);
    rose0->SetNeedleAngle(45);
    rose90->SetNeedleAngle(-30);

    xp = Find<CXpBar>("DC_Xp");
    xp->SetMaximum(1000);
    xp->SetValue(625);

    chart = Find<CVorluneDiagramm>("DC_Chart");
    chart->SetHorizontalAxis(1600, 1700, 20, 1, true);
    chart->SetVerticalAxis(0, 1000, 250, 1, true);
    chart->SetPlotRect(NPlexa::CRect{24, 60, 250, 430});
    for (int i = 0; i < 6; ++i) chart->SetHorizontalLabel(i, FormatYear(1600 + 20 * i));
    for (int i = 0; i < 5; ++i) chart->SetVerticalLabel(i, FormatYear(250 * i));
    std::vector<NPlexa::CPoint> gold, cargo;
    for (int year = 1600; year <= 1700; year += 5) {
      gold.push_back(NPlexa::CPoint{year, 100 + (year - 1600) * 9 + ((year / 5) % 3) * 60});  // runs above the plot
      cargo.push_back(NPlexa::CPoint{year, 600 - (year - 1600) * 4 + ((year / 5) % 2) * 50});
    }
    chart->AddCurve(kCurveRed, gold, 2, u"Gold", -6);
    chart->AddCurve(0xFF2050C0u, cargo, 1, u"", 0);

    // Let the animations and the writing run a little.
    for (int i = 0; i < 12; ++i) {
      now += 100;
      Draw();
    }
    // Lights both links with the mouse on the first.
    Window().MouseMove(LinkPieces()[0]->AbsPos() + NPlexa::CPoint{4, 6}, 0, 0);
  }
  void TearDown() override {
    if (creature) creature->SetWalker(nullptr);
    progress.Close();
    InterfaceDrawTest::TearDown();
  }
  template <class T>
  T* Find(const std::string& name) {
    return static_cast<T*>(screen->FindChild(name));
  }
  static std::u16string FormatYear(int year) {
    std::u16string text;
    for (char c : std::to_string(year)) text += char16_t(c);
    return text;
  }
  std::vector<NPlexa::CDrawable*> LinkPieces() {
    std::vector<NPlexa::CDrawable*> out;
    for (NPlexa::CDrawable* piece : link->Pieces())
      if (link->IsLinkPiece(piece)) out.push_back(piece);
    return out;
  }
  std::string SavePath() const {
    const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
    return dir && *dir ? std::string(dir) + "/display-controls.png" : "";
  }

  NPlexa::CDrawable* screen = nullptr;
  CProgressControl progress;
  CHourglas* hourglass = nullptr;
  CValueSpinner spinner;
  CSpecialTextBox *writing = nullptr, *link = nullptr;
  CTransferSlider* slider = nullptr;
  CInterfaceCreature* creature = nullptr;
  CDemoWalker walker;
  CWindrose *rose0 = nullptr, *rose90 = nullptr;
  CXpBar* xp = nullptr;
  CVorluneDiagramm* chart = nullptr;
};

bool IsSand(uint32_t argb) {
  const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  return r > 150 && g > 110 && b < 130 && r > b + 60;
}
}  // namespace

TEST_F(DisplayControlsScreenTest, EveryControlDrawsWhereItShould) {
  auto shot = Draw(SavePath());
  ASSERT_TRUE(shot);

  // The nation flags hang across their rows: cloth of their colours, not the wood behind.
  for (int i = 0; i < 4; ++i) {
    const NPlexa::CPoint at = Find<CFlag>("DC_Flag" + std::to_string(i))->AbsPos();
    const uint32_t wood = shot->At(at.x - 4, at.y + 20);
    int cloth = 0;
    for (int x = at.x; x < at.x + 60; ++x) cloth += !ColourNear(shot->At(x, at.y + 20), wood, 40);
    EXPECT_GT(cloth, 40) << i;
  }

  // The hourglass at half its work: sand at the bottom of the upper bulb only, and at the
  // bottom of the lower bulb only.
  const NPlexa::CPoint glass = hourglass->AbsPos();
  EXPECT_FALSE(IsSand(shot->At(glass.x + 50, glass.y + 30))) << std::hex << shot->At(glass.x + 50, glass.y + 30);
  EXPECT_TRUE(IsSand(shot->At(glass.x + 50, glass.y + 64))) << std::hex << shot->At(glass.x + 50, glass.y + 64);
  EXPECT_FALSE(IsSand(shot->At(glass.x + 50, glass.y + 95)));
  EXPECT_TRUE(IsSand(shot->At(glass.x + 50, glass.y + 128)));

  // Only what is written shows: no ink right of the writing position on its line.
  const NPlexa::CPoint pen = writing->WritingPosition();
  ASSERT_FALSE(writing->IsDone());
  int inkBefore = 0, inkAfter = 0;
  for (int y = pen.y + 2; y < pen.y + 15; ++y) {
    for (int x = writing->AbsPos().x; x < pen.x; ++x) inkBefore += ColourNear(shot->At(x, y), 0xFF2A1A0C, 60);
    for (int x = pen.x + 1; x < writing->AbsPos().x + writing->Width(); ++x) inkAfter += ColourNear(shot->At(x, y), 0xFF2A1A0C, 60);
  }
  EXPECT_GT(inkBefore, 20);
  EXPECT_EQ(inkAfter, 0);

  // Both links lit together although the mouse lies on the first.
  for (NPlexa::CDrawable* piece : LinkPieces()) {
    int blue = 0;
    const NPlexa::CRect r = piece->AbsRect();
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const uint32_t c = shot->At(x, y);
        blue += (c & 0xFF) > 0xC0 && ((c >> 16) & 0xFF) < 0x90;
      }
    EXPECT_GT(blue, 10) << piece->Name();
  }

  // The balls: above the centre at 0 degrees, right of it at 90.
  auto ballAt = [&](const CWindrose* rose, int dx, int dy) {
    const NPlexa::CPoint c = rose->AbsPos() + NPlexa::CPoint{124 + dx, 93 + dy};
    return shot->At(c.x, c.y);
  };
  auto isBall = [](uint32_t c) { return int(c & 0xFF) > int((c >> 16) & 0xFF) + 30; };  // the blue ball
  EXPECT_TRUE(isBall(ballAt(rose0, 0, -77)));
  EXPECT_FALSE(isBall(ballAt(rose0, 77, 0)));
  EXPECT_TRUE(isBall(ballAt(rose90, 77, 0)));
  EXPECT_FALSE(isBall(ballAt(rose90, 0, -77)));

  // The experience bar is 625 of 1000 of its 200 pixels wide.
  ASSERT_EQ(xp->BarWidth(), 125u);
  const NPlexa::CPoint bar = xp->AbsPos() + NPlexa::CPoint{0, 6};
  EXPECT_GT((shot->At(bar.x + 120, bar.y) >> 16) & 0xFF, 0xC0u);
  EXPECT_TRUE(ColourNear(shot->At(bar.x + 131, bar.y), shot->At(bar.x + 190, bar.y), 4));

  // The curves stay inside the plot: the gold curve runs above it and is cut at its top.
  const NPlexa::CPoint chartAt = chart->AbsPos();
  const NPlexa::CRect plot = chart->PlotRect().Offsetted(chartAt);
  int inside = 0, outside = 0;
  for (int y = chartAt.y; y < chartAt.y + chart->Height(); ++y)
    for (int x = chartAt.x; x < chartAt.x + chart->Width(); ++x)
      if (ColourNear(shot->At(x, y), kCurveRed, 24)) (plot.Contains(NPlexa::CPoint{x, y}) ? inside : outside)++;
  EXPECT_GT(inside, 300);
  EXPECT_LT(outside, 12);  // the legend's letters only
  EXPECT_GT(chart->Curves()[0]->screen.back().y, 0);

  // The figure stands twice its offset from the creature's corner.
  const NPlexa::CPoint figure = creature->AbsPos() + NPlexa::CPoint{30 + 6, 30 + 14};
  EXPECT_TRUE(ColourNear(shot->At(figure.x, figure.y), 0xFFB02020u, 8));
}

TEST_F(DisplayControlsScreenTest, TheControlsSurviveTheirScreenGoing) {
  Draw();
  spinner.Reset();
  creature->SetWalker(nullptr);
  creature = nullptr;
  screen->Destroy();
  progress.Close();
  EXPECT_EQ(progress.Hourglass(), nullptr);
  Draw();
}
