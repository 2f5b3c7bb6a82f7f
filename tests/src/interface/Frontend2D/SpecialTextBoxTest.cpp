// Writing text out piece by piece on the test clock, and the link pieces that light up and
// report clicks together.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Frontend2D/Drawables/SpecialTextBox.h"
#include "InterfaceFixture.h"
#include "plexa/Event.h"
#include "plexa/TextBox.h"
#include "support/TempTree.h"

namespace {
class SpecialTextBoxTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    // Inline pictures of exactly 100 pixels make pieces of a known width.
    tree.Write("scripts/piece100.screen", "CScreen PIECE 0 0 100 16\n");
    NPlexa::g_pArchiveMgr->SetDiscFolder(tree.Root().string());
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    box = static_cast<CSpecialTextBox*>(Load("CSpecialTextBox Msg 10 10 600 80 font=FONT_BLACK_14 linespacing=-17"));
    ASSERT_NE(box, nullptr);
    box->ConnectFinished([this] { ++finished; });
    box->ConnectClicked([this] { ++clicked; });
    box->ConnectDoubleClicked([this] { ++doubleClicked; });
    box->ConnectWritingPosition([this](NPlexa::CPoint p) { positions.push_back(p); });
  }
  void FrameAt(uint32_t t) {
    now = start + t;
    Frame(box);
  }
  void Mouse(int type, NPlexa::CPoint at) {
    if (type == NPlexa::EVENT_MOUSE_MOVE)
      Window().MouseMove(at, 0, 0);
    else
      Window().MouseButton(type, at, NPlexa::MOUSE_LEFT, 0);
  }
  TempTree tree{"special_text"};
  CSpecialTextBox* box = nullptr;
  uint32_t start = now;
  int finished = 0, clicked = 0, doubleClicked = 0;
  std::vector<NPlexa::CPoint> positions;
};

const std::u16string kTwoPictures = u"<g:piece100.screen><g:piece100.screen>";
}  // namespace

TEST_F(SpecialTextBoxTest, APieceOfAHundredPixelsAtSpeed25TakesFourSeconds) {
  box->WriteText(kTwoPictures);
  ASSERT_EQ(box->Pieces().size(), 2u);
  EXPECT_FALSE(box->Pieces()[1]->IsVisible());  // waiting for its turn
  FrameAt(0);
  FrameAt(2500);
  EXPECT_EQ(box->Pieces()[0]->Width(), 63);  // 62.5 rounded up
  FrameAt(4500);
  EXPECT_EQ(box->Pieces()[0]->Width(), 100);
  EXPECT_TRUE(box->Pieces()[1]->IsVisible());
  EXPECT_EQ(box->Pieces()[1]->Width(), 0);
  // The second piece started with the frame that finished the first: the half second left
  // over then is not carried.
  FrameAt(8400);
  EXPECT_EQ(finished, 0);
  FrameAt(8500);
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(box->IsDone());
  // The position moved with every step; the frame that finishes reports the end, not the
  // position, and nothing is reported after it.
  const NPlexa::CPoint second = box->Pieces()[1]->AbsPos();
  EXPECT_EQ(box->WritingPosition(), second + NPlexa::CPoint({100, 0}));
  EXPECT_EQ(positions.back(), second + NPlexa::CPoint({98, 0}));
  const size_t seen = positions.size();
  FrameAt(9000);
  EXPECT_EQ(positions.size(), seen);
  EXPECT_EQ(finished, 1);
}

TEST_F(SpecialTextBoxTest, SpeedZeroNeverFinishesAndAnEmptyTextFinishesAtTheNextFrame) {
  box->SetWritingSpeed(0);
  box->WriteText(kTwoPictures);
  FrameAt(0);  // the position goes to the start of the first piece ...
  FrameAt(60000);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(positions.size(), 1u);  // ... and stays there
  box->WriteText(u"");
  EXPECT_EQ(finished, 0);
  FrameAt(60016);
  EXPECT_EQ(finished, 1);
}

TEST_F(SpecialTextBoxTest, LinkPiecesLightUpTogetherAndOverlappingOnesReportEach) {
  // Two lines written over each other (line spacing -17): the links lie on one another.
  box->WriteText(u"Sail to <col:FF0000C0>Havana<col> now<n><col:FF0000C0>Havana<col>");
  box->SetWritingSpeed(100000);
  FrameAt(0);
  for (uint32_t t = 16; t < 200; t += 16) FrameAt(t);
  ASSERT_TRUE(box->IsDone());
  std::vector<NPlexa::CTextBox*> links;
  for (NPlexa::CDrawable* piece : box->Pieces())
    if (box->IsLinkPiece(piece)) links.push_back(static_cast<NPlexa::CTextBox*>(piece));
  ASSERT_EQ(links.size(), 2u);
  const NPlexa::CRect first = links[0]->AbsRect(), second = links[1]->AbsRect();
  const NPlexa::CPoint onFirstOnly{first.right - 1, first.top + 2};
  const NPlexa::CPoint onBoth{std::max(first.left, second.left) + 1, second.top + 2};
  ASSERT_TRUE(second.Contains(onBoth) && first.Contains(onBoth)) << "the links should overlap";
  // Without link mode the mouse changes nothing.
  Mouse(NPlexa::EVENT_MOUSE_DOWN, onBoth);
  Mouse(NPlexa::EVENT_MOUSE_UP, onBoth);
  EXPECT_EQ(clicked, 0);
  box->SetLinkMode(true);
  Mouse(NPlexa::EVENT_MOUSE_MOVE, onFirstOnly);
  for (auto* link : links) EXPECT_EQ(link->GetTextColor(), CSpecialTextBox::kLinkHoverColor);
  Mouse(NPlexa::EVENT_MOUSE_MOVE, NPlexa::CPoint{15, 70});  // inside the box, beside the links
  for (auto* link : links) EXPECT_EQ(link->GetTextColor(), CSpecialTextBox::kLinkColor);
  Mouse(NPlexa::EVENT_MOUSE_DOWN, onFirstOnly);
  Mouse(NPlexa::EVENT_MOUSE_UP, onFirstOnly);
  EXPECT_EQ(clicked, 1);
  Mouse(NPlexa::EVENT_MOUSE_DOWN, onBoth);
  Mouse(NPlexa::EVENT_MOUSE_UP, onBoth);
  EXPECT_EQ(clicked, 3);
  Mouse(NPlexa::EVENT_MOUSE_DOUBLE_CLICK, onBoth);
  EXPECT_EQ(doubleClicked, 2);
  // Leaving the box puts every link back in its resting colour.
  Mouse(NPlexa::EVENT_MOUSE_MOVE, onFirstOnly);
  Mouse(NPlexa::EVENT_MOUSE_MOVE, NPlexa::CPoint{900, 700});
  for (auto* link : links) EXPECT_EQ(link->GetTextColor(), CSpecialTextBox::kLinkColor);
}

TEST_F(SpecialTextBoxTest, TextInTheBoxColourOnlyHasNoLinks) {
  box->WriteText(u"Nothing to follow here");
  box->SetLinkMode(true);
  box->SetWritingSpeed(100000);
  FrameAt(0);
  FrameAt(100);
  for (NPlexa::CDrawable* piece : box->Pieces()) EXPECT_FALSE(box->IsLinkPiece(piece));
  const NPlexa::CPoint on = box->Pieces()[0]->AbsPos() + NPlexa::CPoint{5, 5};
  Mouse(NPlexa::EVENT_MOUSE_DOWN, on);
  Mouse(NPlexa::EVENT_MOUSE_UP, on);
  EXPECT_EQ(clicked, 0);
}

TEST_F(SpecialTextBoxTest, ANewWidthLaysTheTextOutAgainAndWritingStartsOver) {
  box->WriteText(u"A text long enough to wrap differently when the box is narrowed to a small width");
  FrameAt(0);
  FrameAt(500);
  const uint32_t before = box->LayoutSerial();
  box->SetSize(120, 80);
  FrameAt(600);  // the pieces of the old layout are gone; the new ones are written from the start
  EXPECT_NE(box->LayoutSerial(), before);
  EXPECT_FALSE(box->IsDone());
  for (size_t i = 1; i < box->Pieces().size(); ++i) EXPECT_FALSE(box->Pieces()[i]->IsVisible());
}
