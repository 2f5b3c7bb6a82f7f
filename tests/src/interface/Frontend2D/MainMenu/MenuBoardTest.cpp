// The plank board: its planks from the two templates, the stack, the drop-in and roll-up with
// their speeds, swings and sounds, and the ends reported at once when nothing needs to move.

#include <gtest/gtest.h>

#include <vector>

#include "../InterfaceFixture.h"
#include "Base/SfxPlayer.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/MainMenu/MenuBoard.h"

namespace {
class MenuBoardTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    SetSfxPlayer([this](int effect) { sounds.push_back(effect); });
    board.Setup(nullptr);
    board.ConnectDroppedIn([this] { ++droppedIn; });
    board.ConnectRolledUp([this] { ++rolledUp; });
  }
  void TearDown() override {
    board.Close();
    SetSfxPlayer(nullptr);
    InterfaceTest::TearDown();
  }
  void AddPlanks(int n) {
    for (int i = 0; i < n; ++i)
      board.AddButton(i + 1, i == n - 1, u"Plank " + std::u16string(1, char16_t(u'0' + i)), [this, i] { clicked = i; });
  }
  // Frames of 16 ms until the board rests (or a limit).
  void RunUntilRest(int maxFrames = 2000) {
    for (int i = 0; i < maxFrames && board.IsBusy(); ++i) {
      now += 16;
      board.Update();
    }
  }

  CMenuBoard board;
  std::vector<int> sounds;
  int droppedIn = 0, rolledUp = 0, clicked = -1;
};
}  // namespace

TEST_F(MenuBoardTest, PlanksComeFromTheTemplatesOncePerIdAndStack) {
  board.AddButton(5, false, u"First", [] {});
  board.AddButton(6, false, u"Second", [] {});
  board.AddButton(6, true, u"Again", [] {});  // the id is on the board: nothing changes
  board.AddButton(7, true, u"Last", [] {});
  ASSERT_EQ(board.Buttons().size(), 3u);
  const auto height = [&](int id) { return board.FindButton(id)->button->Height(); };
  EXPECT_EQ(height(5), 104);  // the first plank of a page is long
  EXPECT_EQ(height(6), 84);
  EXPECT_EQ(board.FindButton(6)->button->Caption(), u"Second");
  EXPECT_EQ(board.FindButton(6)->button->Name(), "MAT_MenuBtn_6");
  EXPECT_EQ(board.FindButton(6)->button->ClickSound(), SFX_TYP_MENUCLICK_HOLZ);
  EXPECT_EQ(board.FindButton(6)->button->HitRect().top, 40);
  EXPECT_EQ(board.FindButton(7)->button->HitRect().top, 60);
  board.LayoutButtons();
  // Each plank hangs 22 over the next, and the last one 20 more.
  EXPECT_EQ(board.FindButton(6)->button->Pos().y, 104 - 22);
  EXPECT_EQ(board.FindButton(7)->button->Pos().y, 104 - 22 + 84 - 22 - 20);
  EXPECT_EQ(board.TotalHeight(), 104 - 22 + 84 - 22 - 20 + 104 - 22);
  board.PressButton(6);
  board.PressButton(99);
  board.EnableButton(7, false);
  EXPECT_FALSE(board.FindButton(7)->button->IsEnabled());
  board.ClearButtons();
  EXPECT_TRUE(board.Buttons().empty());
}

TEST_F(MenuBoardTest, ASinglePlankFallsFromItsOwnHeightAboveTheScreen) {
  AddPlanks(1);
  board.DropIn();
  const CPathMover& path = board.FindButton(1)->path;
  ASSERT_FALSE(path.Points().empty());
  EXPECT_EQ(path.Points().front().y, -104);
  EXPECT_TRUE(path.IsRunning());
  RunUntilRest();
  EXPECT_EQ(board.State(), CMenuBoard::STATE_SHOWN);
  EXPECT_EQ(droppedIn, 1);
  EXPECT_EQ(board.FindButton(1)->button->Pos().y, 0);
  EXPECT_TRUE(board.FindButton(1)->button->IsVisible());
}

TEST_F(MenuBoardTest, SpeedsSoundsAndSwingsFollowTheNumberOfPlanks) {
  struct Case {
    int planks;
    int sound;
    size_t boardSwings;
  } cases[] = {{3, CMenuBoard::kSoundDropShort, 4}, {4, CMenuBoard::kSoundDropLong, 5}, {6, CMenuBoard::kSoundDropLong, 5}};
  for (const Case& c : cases) {
    board.ClearButtons();
    AddPlanks(c.planks);
    sounds.clear();
    board.DropIn();
    EXPECT_EQ(sounds, std::vector<int>{c.sound}) << c.planks;
    // Each swing of the board runs from 180 to 540 degrees, a point a degree.
    EXPECT_EQ(board.BoardPath().Points().size(), c.boardSwings * 361) << c.planks;
    // Only the first plank falls at once; the next starts when it has arrived.
    EXPECT_TRUE(board.FindButton(1)->path.IsRunning());
    EXPECT_FALSE(board.FindButton(2)->path.IsRunning());
    board.Update();  // the paths' clocks start
    const uint32_t before = board.FindButton(1)->path.Index();
    now += 100;
    board.Update();
    EXPECT_EQ(board.FindButton(1)->path.Index() - before, c.planks < 4 ? 35u : 45u) << c.planks;
    RunUntilRest();
    EXPECT_EQ(board.State(), CMenuBoard::STATE_SHOWN);
    board.RollUp();
    RunUntilRest();
    EXPECT_EQ(board.State(), CMenuBoard::STATE_HIDDEN);
  }
  EXPECT_EQ(droppedIn, 3);
  EXPECT_EQ(rolledUp, 3);
}

TEST_F(MenuBoardTest, ABoardAtRestReportsAtOnce) {
  AddPlanks(2);
  board.RollUp();  // hidden already
  EXPECT_EQ(rolledUp, 1);
  EXPECT_FALSE(board.GetScreen()->IsVisible());
  board.DropIn();
  board.DropIn();  // dropping in: nothing new
  EXPECT_EQ(board.State(), CMenuBoard::STATE_DROPPING);
  RunUntilRest();
  board.DropIn();  // shown already
  EXPECT_EQ(droppedIn, 2);
  sounds.clear();
  board.RollUp();
  EXPECT_EQ(sounds, std::vector<int>{CMenuBoard::kSoundRollUp});
  // The board dips 20 pixels first, then leaves upwards above its stack.
  EXPECT_EQ(board.BoardPath().Points()[90].y - board.BoardPath().Points()[0].y, 20);
  EXPECT_EQ(board.BoardPath().Points().back().y, -board.TotalHeight());
  RunUntilRest();
  EXPECT_FALSE(board.GetScreen()->IsVisible());
  // A page without planks has nothing to wait for.
  board.ClearButtons();
  board.DropIn();
  EXPECT_EQ(board.State(), CMenuBoard::STATE_SHOWN);
  EXPECT_EQ(droppedIn, 3);
}

TEST_F(MenuBoardTest, ARollUpDuringTheDropInStopsThePlanksWhereTheyAre) {
  AddPlanks(4);
  board.DropIn();
  for (int i = 0; i < 10; ++i) {
    now += 16;
    board.Update();
  }
  const NPlexa::CPoint at = board.FindButton(1)->button->Pos();
  board.RollUp();
  EXPECT_EQ(board.State(), CMenuBoard::STATE_ROLLING_UP);
  now += 16;
  board.Update();
  EXPECT_EQ(board.FindButton(1)->button->Pos(), at);
  RunUntilRest();
  EXPECT_EQ(rolledUp, 1);
  EXPECT_EQ(droppedIn, 0);
}

// The controller rebuilds the board from the end of a roll-up: the step that ended it may
// belong to a plank that goes (ASan watches).
TEST_F(MenuBoardTest, RebuildingFromTheEndOfAMovementIsSafe) {
  AddPlanks(3);
  board.DropIn();
  board.ConnectDroppedIn([this] {
    board.ClearButtons();
    AddPlanks(2);
  });
  RunUntilRest();
  EXPECT_EQ(board.Buttons().size(), 2u);
}
