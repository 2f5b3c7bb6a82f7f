// The message book on the game's own page, on the test's clock: messages are written one after
// another with separators between them, make room by scrolling, go once they lie far above the
// page, scroll away ten seconds after the last, and give way to the battle views' hourglass and
// wind rose. Messages are inline pictures of known sizes, so that heights are exact.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../InterfaceFixture.h"
#include "Frontend2D/Drawables/Hourglas.h"
#include "Frontend2D/Drawables/ScrollObject.h"
#include "Frontend2D/Drawables/SpecialTextBox.h"
#include "Frontend2D/Drawables/Windrose.h"
#include "Frontend2D/Screens/Interface/MessageBox.h"
#include "plexa/TextBoxEx.h"
#include "support/TempTree.h"

namespace {
class MessageBoxTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    // Pictures 100 pixels wide (written in 1.25 s at 80 pixels a second) of three heights.
    for (int h : {20, 40, 100}) tree.Write("scripts/line" + std::to_string(h) + ".screen", "CScreen L 0 0 100 " + std::to_string(h) + "\n");
    NPlexa::g_pArchiveMgr->SetDiscFolder(tree.Root().string());
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    book.Setup(nullptr);
    ASSERT_NE(book.GetScreen(), nullptr);
    book.SignalHandleClicked.connect([this](uint32_t link) { clicked.push_back(link); });
    book.SignalConvoyPicked.connect([this](uint32_t link) { picked.push_back(link); });
  }
  void TearDown() override {
    book.Close();
    InterfaceTest::TearDown();
  }
  static std::u16string Line(int height) {
    const std::string name = "line" + std::to_string(height) + ".screen";
    return u"<g:" + std::u16string(name.begin(), name.end()) + u">";
  }
  // Time passes in frames of 20 ms: the timers, then the page's drawing.
  void Run(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 20) {
      now += 20;
      client->Render();
      Frame(book.GetScreen());
    }
  }
  void RunUntil(CMessageBox::EState state, uint32_t atMost = 60000) {
    for (uint32_t t = 0; t < atMost && book.State() != state; t += 20) Run(20);
  }
  const CMessageBoxEntry* Entry(int32_t id) const {
    for (const CMessageBoxEntry* e : book.Entries())
      if (e->id == id) return e;
    return nullptr;
  }
  int Top(int32_t id) const { return Entry(id)->textBox->Pos().y; }
  int Bottom(int32_t id) const { return Top(id) + Entry(id)->textBox->Height(); }

  TempTree tree{"message_book"};
  CMessageBox book;
  std::vector<uint32_t> clicked, picked;
};
}  // namespace

TEST_F(MessageBoxTest, MessagesAreWrittenInTurnWithASeparatorBetweenThem) {
  const int start = book.FillPosition();
  book.AddMessage(1, Line(20), 0, 0, 1);
  book.AddMessage(2, Line(20), 0, 0, 1);
  book.AddMessage(1, Line(40), 0, 0, 1);  // its id is on the page already
  book.AddMessage(-1, Line(20), 0, 0, 1);
  book.AddMessage(-1, Line(20), 0, 0, 1);
  book.AddMessage(3, u"", 0, 0, 1);  // nothing to write
  ASSERT_EQ(book.Entries().size(), 4u);
  EXPECT_EQ(book.State(), CMessageBox::STATE_WRITING);
  EXPECT_EQ(book.Current(), Entry(1));
  EXPECT_EQ(Top(1), start);  // the entry template's place
  EXPECT_FALSE(Entry(1)->separator);
  Run(1400);
  // The first is written; the second follows below a separator, one gap below each.
  EXPECT_EQ(book.Current(), Entry(2));
  ASSERT_TRUE(Entry(2)->separator);
  const int sepTop = Entry(2)->separator->Pos().y;
  EXPECT_EQ(sepTop, Bottom(1) + book.Gap());
  EXPECT_EQ(Top(2), sepTop + Entry(2)->separator->Height() + book.Gap());
  // The quill follows the pen: its tip on the written line.
  EXPECT_TRUE(book.Quill()->IsVisible());
  const NPlexa::CPoint tip = book.Quill()->AbsPos() + CMessageBox::kQuillTip;
  const NPlexa::CRect line = Entry(2)->textBox->AbsRect();
  EXPECT_TRUE(tip.y >= line.top && tip.y <= line.bottom && tip.x >= line.left && tip.x <= line.right)
      << tip.x << "," << tip.y;
  RunUntil(CMessageBox::STATE_WAITING);
  EXPECT_FALSE(book.Quill()->IsVisible());
  EXPECT_TRUE(book.IsWaitTimerRunning());
  // Both entries without an id were written; the page moves its children by name, so when it
  // makes room for the next they move apart, each by the same distance.
  std::vector<const CMessageBoxEntry*> unnamed;
  for (const CMessageBoxEntry* e : book.Entries())
    if (e->id == -1) unnamed.push_back(e);
  ASSERT_EQ(unnamed.size(), 2u);
  const int apart = unnamed[1]->textBox->Pos().y - unnamed[0]->textBox->Pos().y;
  const int before = unnamed[0]->textBox->Pos().y;
  book.AddMessage(4, Line(100), 0, 0, 1);
  RunUntil(CMessageBox::STATE_WRITING);
  EXPECT_LT(unnamed[0]->textBox->Pos().y, before);
  EXPECT_EQ(unnamed[1]->textBox->Pos().y - unnamed[0]->textBox->Pos().y, apart);
  EXPECT_EQ(unnamed[1]->separator->Pos().y + unnamed[1]->separator->Height() + book.Gap(), unnamed[1]->textBox->Pos().y);
}

TEST_F(MessageBoxTest, AMessageAtTheFrontIsWrittenBeforeThoseWaiting) {
  book.AddMessage(1, Line(20), 0, 0, 1);
  book.AddMessage(2, Line(20), 0, 0, 1);
  book.AddMessage(-1, Line(20), 0, 1, 1);
  Run(1400);
  EXPECT_EQ(book.Current(), Entry(-1));
  Run(1400);
  EXPECT_EQ(book.Current(), Entry(2));
}

TEST_F(MessageBoxTest, OneArrivingInTheWaitStopsItAndIsWrittenBelowASeparator) {
  book.AddMessage(1, Line(20), 0, 0, 1);
  RunUntil(CMessageBox::STATE_WAITING);
  Run(5000);
  book.AddMessage(2, Line(20), 0, 0, 1);
  EXPECT_FALSE(book.IsWaitTimerRunning());
  EXPECT_EQ(book.State(), CMessageBox::STATE_WRITING);
  ASSERT_TRUE(Entry(2)->separator);
  EXPECT_EQ(Entry(2)->separator->Pos().y, Bottom(1) + book.Gap());
  // The wait starts again after it: nine seconds on, the page still stands.
  RunUntil(CMessageBox::STATE_WAITING);
  Run(9000);
  EXPECT_EQ(book.State(), CMessageBox::STATE_WAITING);
  EXPECT_EQ(book.Entries().size(), 2u);
}

TEST_F(MessageBoxTest, ATallMessageScrollsThePageUntilItsBottomIsTenPixelsAboveTheEdge) {
  book.AddMessage(1, Line(20), 0, 0, 1);
  RunUntil(CMessageBox::STATE_WAITING);
  book.AddMessage(2, Line(100), 0, 0, 1);
  EXPECT_EQ(book.State(), CMessageBox::STATE_MAKING_ROOM);
  EXPECT_FALSE(Entry(2)->textBox->IsVisible());
  RunUntil(CMessageBox::STATE_WRITING);
  const int page = book.Page()->Height();
  EXPECT_EQ(Bottom(2), page - CMessageBox::kScrollMargin);
  // What was written moved up with the page, its separator too.
  EXPECT_EQ(Entry(2)->separator->Pos().y, Bottom(1) + book.Gap());
  EXPECT_EQ(Top(2), Entry(2)->separator->Pos().y + Entry(2)->separator->Height() + book.Gap());
}

TEST_F(MessageBoxTest, EntriesFarAboveThePageGoWhenTheNextIsStarted) {
  for (int32_t id = 1; id <= 3; ++id) book.AddMessage(id, Line(100), 0, 0, 1);
  RunUntil(CMessageBox::STATE_WAITING, 120000);
  // Each tall entry pushes the ones before further up, also those already off the page: the
  // first lies more than 100 pixels above it and went; the second lies just above it.
  EXPECT_FALSE(Entry(1));
  ASSERT_TRUE(Entry(2));
  EXPECT_LT(Bottom(2), 0);
  EXPECT_GE(Bottom(2), -CMessageBox::kDropAbove);
  book.AddMessage(4, Line(100), 0, 0, 1);
  RunUntil(CMessageBox::STATE_WRITING);
  // Pushed far up by the fourth, the second stays until the next entry starts (or, with none
  // waiting, until the wait begins).
  ASSERT_TRUE(Entry(2));
  EXPECT_LT(Bottom(2), -CMessageBox::kDropAbove);
  RunUntil(CMessageBox::STATE_WAITING);
  EXPECT_FALSE(Entry(2));
  EXPECT_EQ(book.Entries().size(), 2u);
}

TEST_F(MessageBoxTest, NoSeparatorAfterEmptyingNorAfterAMessageThatAsksForNone) {
  book.AddMessage(1, Line(20), 0, 0, 0);
  book.AddMessage(2, Line(20), 0, 0, 1);
  RunUntil(CMessageBox::STATE_WAITING);
  EXPECT_FALSE(Entry(2)->separator);
  EXPECT_EQ(Top(2), Bottom(1) + book.Gap());
  const int start = Top(1);
  book.Clear(CMessageBox::CLEAR_NOW, false);
  EXPECT_TRUE(book.Entries().empty());
  EXPECT_EQ(book.State(), CMessageBox::STATE_IDLE);
  book.AddMessage(3, Line(20), 0, 0, 1);
  EXPECT_FALSE(Entry(3)->separator);
  EXPECT_EQ(Top(3), start);
}

TEST_F(MessageBoxTest, TenSecondsAfterTheLastThePageScrollsAwayKeepingWhatCameMeanwhile) {
  book.SetDefaultText(u"No current mission.");
  book.AddMessage(1, Line(20), 0, 0, 1);
  book.AddMessage(2, Line(20), 0, 0, 1);
  RunUntil(CMessageBox::STATE_WAITING);
  const int start = Top(1), filled = book.FillPosition();
  Run(9900);
  EXPECT_EQ(book.State(), CMessageBox::STATE_WAITING);
  Run(200);
  ASSERT_EQ(book.State(), CMessageBox::STATE_SCROLLING_AWAY);
  book.AddMessage(3, Line(20), 0, 0, 1);
  EXPECT_EQ(book.State(), CMessageBox::STATE_SCROLLING_AWAY);
  Run(500);
  // The written entries move up as the page scrolls by its filled height.
  EXPECT_LT(Top(1), start);
  RunUntil(CMessageBox::STATE_WRITING);
  ASSERT_EQ(book.Entries().size(), 1u);
  EXPECT_EQ(book.Current(), Entry(3));
  EXPECT_EQ(Top(3), start);
  EXPECT_FALSE(Entry(3)->separator);
  EXPECT_GT(filled, start);
  // Once it is written and its page gone, the mission line fades in.
  RunUntil(CMessageBox::STATE_WAITING);
  RunUntil(CMessageBox::STATE_DEFAULT_SHOWN);
  EXPECT_TRUE(book.Entries().empty());
  EXPECT_TRUE(book.DefaultBox()->IsVisible());
  EXPECT_EQ(book.DefaultBox()->Text(), u"No current mission.");
}

TEST_F(MessageBoxTest, AMessageWaitsForTheMissionLineToFadeOut) {
  book.SetDefaultText(u"No current mission.");
  EXPECT_EQ(book.State(), CMessageBox::STATE_FADING_IN);
  RunUntil(CMessageBox::STATE_DEFAULT_SHOWN);
  book.AddMessage(1, Line(20), 0, 0, 1);
  EXPECT_EQ(book.State(), CMessageBox::STATE_FADING_OUT);
  RunUntil(CMessageBox::STATE_WRITING);
  EXPECT_FALSE(book.DefaultBox()->IsVisible());
  EXPECT_EQ(book.Current(), Entry(1));
}

TEST_F(MessageBoxTest, TheBattleViewsDropTheStartedEntryAndKeepTheRestQueued) {
  for (int32_t mode : {CMessageBox::MODE_HOURGLASS, CMessageBox::MODE_WINDROSE}) {
    SCOPED_TRACE(mode);
    book.SetMode(CMessageBox::MODE_PAGE);
    book.AddMessage(1, Line(20), 0, 0, 1);
    book.AddMessage(2, Line(20), 0, 0, 1);
    book.AddMessage(3, Line(20), 0, 0, 1);
    Run(300);
    ASSERT_EQ(book.Current(), Entry(1));
    book.SetMode(mode);
    ASSERT_EQ(book.Entries().size(), 2u);
    EXPECT_TRUE(Entry(2) && Entry(3));
    EXPECT_EQ(book.State(), CMessageBox::STATE_IDLE);
    book.AddMessage(4, Line(20), 0, 0, 1);  // not taken in these views
    EXPECT_EQ(book.Entries().size(), 2u);
    EXPECT_FALSE(book.Page()->IsVisible());
    EXPECT_EQ(book.Hourglass()->IsVisible(), mode == CMessageBox::MODE_HOURGLASS);
    EXPECT_EQ(book.Windrose()->IsVisible(), mode == CMessageBox::MODE_WINDROSE);
    book.Clear(CMessageBox::CLEAR_NOW, false);
  }
  // The sea battle of game kind 5 keeps the page with a faint rose behind it.
  book.SetMode(CMessageBox::MODE_FAINT_ROSE);
  EXPECT_TRUE(book.Page()->IsVisible());
  EXPECT_TRUE(book.Windrose()->IsVisible());
  EXPECT_EQ(book.Windrose()->Alpha(), CMessageBox::kFaintRose);
  book.AddMessage(5, Line(20), 0, 0, 1);
  EXPECT_EQ(book.Current(), Entry(5));
}

TEST_F(MessageBoxTest, TheHourglassShowsTheTimeLeftAndFadesItsNumber) {
  book.SetMode(CMessageBox::MODE_HOURGLASS);
  EXPECT_TRUE(book.Hourglass()->IsSandRunning());
  EXPECT_EQ(book.TimeLeftText()->Text(), NPlexa::g_pStringMgr->GetText("IDCV_MEB_TIME_LEFT"));
  book.SetHourglassMaximum(400);
  book.SetHourglassValue(250);
  EXPECT_EQ(book.GetHourglassMaximum(), 400);
  EXPECT_EQ(book.GetHourglassValue(), 250);
  book.RunSand(false);
  EXPECT_FALSE(book.Hourglass()->IsSandRunning());
  book.ShowBigNumber(true, u"7", 600);
  EXPECT_TRUE(book.TimeLeftText()->IsVisible());
  EXPECT_EQ(book.TimeLeftText()->Text(), u"7");
  EXPECT_EQ(book.TimeLeftText()->GetTextColor() >> 24, 0xFFu);
  Run(300);
  const uint32_t half = book.TimeLeftText()->GetTextColor() >> 24;
  EXPECT_GT(half, 80u);
  EXPECT_LT(half, 180u);
  Run(400);
  EXPECT_EQ(book.TimeLeftText()->GetTextColor() >> 24, 0u);
  book.ShowBigNumber(false, u"", 600);
  EXPECT_FALSE(book.TimeLeftText()->IsVisible());
}

TEST_F(MessageBoxTest, AClickOnALinkReportsItsHandle) {
  book.AddMessage(7, u"Off to <col:FF000078>Havana<col>", 0x10005, 0, 1);
  book.AddMessage(8, u"Nothing to click", 0, 0, 1);
  RunUntil(CMessageBox::STATE_WAITING);
  const CSpecialTextBox* linked = Entry(7)->textBox;
  const NPlexa::CDrawable* link = nullptr;
  for (const NPlexa::CDrawable* piece : linked->Pieces())
    if (linked->IsLinkPiece(piece)) link = piece;
  ASSERT_NE(link, nullptr);
  const NPlexa::CRect r = link->AbsRect();
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  Click(x, y);
  EXPECT_EQ(clicked, std::vector<uint32_t>{0x10005u});
  client->MsgLButtonDblClk(x, y, win::MK_LBUTTON);
  EXPECT_EQ(picked, std::vector<uint32_t>{0x10005u});
  EXPECT_FALSE(Entry(8)->textBox->IsLinkMode());
}
