// The menu controller: opening and closing, the pages and their planks, the delay step, the
// options written when their pages are left, Escape, the quit and leave questions and the
// quick save.

#include <gtest/gtest.h>

#include <filesystem>

#include "MenuFixture.h"
#include "Frontend2D/MainMenu/SoundOptions.h"
#include "Simulation/Welt.h"
#include "support/QuitMessage.h"
#include "support/WorldFakes.h"
#include "win/Window.h"

// A menu that was never opened has no screen, no sequencer, page zero and every flag false. The
// fixture's menu is then opened twice, so the second call's in-game flag must not take effect.
TEST_F(MenuTest, OpensOnceOnTheMainPageOverTheHarbour) {
  CMainMenu fresh;  // closed without being opened: everything cleared
  EXPECT_EQ(fresh.Screen(), nullptr);
  EXPECT_EQ(fresh.Sequencer(), nullptr);
  EXPECT_EQ(fresh.Page(), 0u);
  EXPECT_FALSE(fresh.IsInGame() || fresh.IsSaveAllowed() || fresh.IsLoadAllowed() || fresh.IsBackToGameDone());

  menu.Open(false, true, true);
  menu.Open(true, false, false);  // open already: not even the flags change
  EXPECT_FALSE(menu.IsInGame());
  EXPECT_TRUE(menu.IsSaveAllowed() && menu.IsLoadAllowed());
  // Take also empties the log, so later checks see only what happens after opening.
  EXPECT_EQ(fakes.Take(), std::vector<std::string>{"menu music"});
  EXPECT_EQ(menu.Screen()->ShowMode(), uint32_t(CMainMenuScreen::SHOW_HARBOUR));
  ASSERT_NE(menu.Screen()->Harbour(), nullptr);
  EXPECT_TRUE(menu.Screen()->Harbour()->IsVisible());
  Settle();
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_MAIN));
  // The main page's planks in board order, checked only after Settle has let the drop-in finish.
  EXPECT_EQ(Planks(), (Ids{99, 77, 27, 36, 88, 63}));
  EXPECT_EQ(menu.Board()->State(), CMenuBoard::STATE_SHOWN);
  EXPECT_TRUE(FindAnyControl("MM_Cv2")->IsVisible());
  EXPECT_TRUE(FindAnyControl("MM_Version")->IsVisible());
  // The last plank hangs lowest and lies behind the one above it.
  EXPECT_GT(menu.Board()->FindButton(63)->button->Pos().y, menu.Board()->FindButton(88)->button->Pos().y);
}

TEST_F(MenuTest, ADelayEndsOnTheFirstFrameAtItsEndEvenAcrossTheClocksWrap) {
  menu.Open(false, true, true);
  Settle();
  // The second start lies 0x100 ms before the 32-bit clock wraps. Its end, start + 0x200, wraps to
  // 0x100, so the delay only ends on time if it is measured as an unsigned difference rather than
  // by comparing absolute times.
  for (uint32_t start : {100000u, 0xFFFFFF00u}) {
    int reached = 0;
    now = start;
    StepSequencer& seq = *menu.Sequencer();
    // Clear drops the steps that opening the menu left, so only the two steps added here run.
    seq.Clear();
    seq.AddStep(1, [&] { menu.SetDelay(0x200); });
    seq.AddStep(2, [&] { ++reached; });
    seq.Start();
    // At 0x1FF, one millisecond short of the delay, step 2 must not run yet; at exactly 0x200 it
    // runs on that same frame.
    now = start + 0x1FF;
    menu.Logic();
    EXPECT_EQ(reached, 0) << std::hex << start;
    now = start + 0x200;
    menu.Logic();
    EXPECT_EQ(reached, 1) << std::hex << start;
  }
}

TEST_F(MenuTest, PagesChangeThroughTheirPlanksAndEscapeIsTheBackPlank) {
  menu.Open(false, true, true);
  Settle();
  // 27 is Escape's key code, which the menu treats as a press of the back plank.
  client->MsgKeyDown(27, false);  // the main page has no back plank
  Settle();
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_MAIN));

  Press(CMainMenu::BUTTON_OPTIONS);
  Settle();
  EXPECT_EQ(Planks(), (Ids{22, 33, 44, 55, 45}));
  Press(CMainMenu::BUTTON_SOUND);
  Settle();
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_SOUND));
  EXPECT_TRUE(PlankEnabled(CMainMenu::BUTTON_DEFAULTS));  // the sound page's defaults
  EXPECT_NE(menu.SoundOptions(), nullptr);
  client->MsgKeyDown(27, false);
  Settle();
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_OPTIONS));
  client->MsgKeyDown(27, false);
  Settle();
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_MAIN));

  // A free game's set-up leads back to the main page, a scenario's to the scenario page.
  Press(CMainMenu::BUTTON_FREE_GAME);
  Settle();
  // The free game's set-up shows three planks, and IsScenarioFlow stays false because it was
  // entered from the main page's free-game plank.
  EXPECT_EQ(Planks(), (Ids{54, 44, 45}));
  EXPECT_FALSE(menu.IsScenarioFlow());
  Press(CMainMenu::BUTTON_BACK);
  Settle();
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_MAIN));
  Press(CMainMenu::BUTTON_SCENARIO);
  Settle();
  EXPECT_TRUE(menu.IsScenarioFlow());
  // On the scenario page the start plank opens the set-up page rather than a game, and back then
  // returns to the scenario page, not the main page.
  Press(CMainMenu::BUTTON_START);
  Settle();
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_NEW_GAME));
  Press(CMainMenu::BUTTON_BACK);
  Settle();
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_SCENARIO));

  // Gameplay from the set-up returns to it with the set-up kept; from the options to them.
  Press(CMainMenu::BUTTON_START);
  Settle();
  // The set-up's address is kept, so the checks after the gameplay detour can show the same object
  // survived rather than being rebuilt.
  const CNewGameSetup* setup = menu.NewGameSetup();
  ASSERT_NE(setup, nullptr);
  Press(CMainMenu::BUTTON_GAMEPLAY);
  Settle();
  EXPECT_EQ(menu.NewGameSetup(), setup);
  Press(CMainMenu::BUTTON_BACK);
  Settle();
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_NEW_GAME));
  EXPECT_EQ(menu.NewGameSetup(), setup);
}

TEST_F(MenuTest, TheOptionsAreWrittenWhenTheOptionsOrGameplayPageIsLeft) {
  menu.Open(false, true, true);
  Settle();
  struct Case {
    uint32_t page;
    int32_t leaveBy;
    bool written;
  } cases[] = {
      {CMainMenu::PAGE_OPTIONS, CMainMenu::BUTTON_BACK, true},   {CMainMenu::PAGE_GAMEPLAY, CMainMenu::BUTTON_BACK, true},
      {CMainMenu::PAGE_SOUND, CMainMenu::BUTTON_BACK, false},    {CMainMenu::PAGE_GRAPHICS, CMainMenu::BUTTON_BACK, false},
      {CMainMenu::PAGE_KEYBOARD, CMainMenu::BUTTON_BACK, false}, {CMainMenu::PAGE_SAVE_LOAD, CMainMenu::BUTTON_BACK, false},
      {CMainMenu::PAGE_OPTIONS, CMainMenu::BUTTON_GAMEPLAY, true},
  };
  // Each case jumps straight to a page, deletes the options file and leaves by the given plank.
  // The file exists again only if leaving wrote it. The last case shows that moving from options
  // to gameplay writes it too.
  for (const Case& c : cases) {
    menu.GoToPage(c.page);
    Settle();
    std::filesystem::remove(COptions::FilePath());
    Press(c.leaveBy);
    Settle();
    EXPECT_EQ(std::filesystem::exists(COptions::FilePath()), c.written) << c.page << " by " << c.leaveBy;
  }
}

TEST_F(MenuTest, QuittingEndsTheProgramWithZero) {
  menu.Open(false, true, true);
  Settle();
  Press(CMainMenu::BUTTON_EXIT);  // at once in the start menu
  EXPECT_EQ(TakeQuitMessage(), std::optional<win::WPARAM>(0));
}

// SetUp sets a game time and enters the main game, then world.Take takes what the fake world
// recorded so far, so each test counts only its own saves. TearDown resets the game before the
// base teardown.
class InGameMenuTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    GetWelt().SetTime(149504000);
    GetSynchronisation().EnterMainGame();
    world.Take();
  }
  void TearDown() override {
    GetSynchronisation().ResetGame();
    MenuTest::TearDown();
  }
  CFakeWorld world;
};

TEST_F(InGameMenuTest, LeavingSavesEvenWhenTheAnswerIsNo) {
  menu.Open(true, true, true);
  Settle();
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_IN_GAME));
  EXPECT_EQ(Planks(), (Ids{18, 27, 36, 72, 63, 45}));
  Press(CMainMenu::BUTTON_LEAVE);
  // The save happens on pressing leave, before the question is answered. A no keeps the menu and
  // selects no state; a yes saves again and switches to the start menu.
  EXPECT_EQ(world.saves.size(), 1u);
  Answer(1);  // no
  EXPECT_FALSE(menu.HasMessage());
  EXPECT_TRUE(server.selected.empty());
  Press(CMainMenu::BUTTON_LEAVE);
  Answer(0);  // yes
  EXPECT_EQ(world.saves.size(), 2u);
  EXPECT_EQ(server.selected, std::vector<std::string>{"StartMenu"});
}

TEST_F(InGameMenuTest, QuickSaveAndEscapeLeadBackToTheGame) {
  menu.Open(true, true, true);
  Settle();
  Press(CMainMenu::BUTTON_QUICKSAVE);
  // The quick save goes under the name "Quick save", after which the menu returns to the game with
  // the board hidden.
  EXPECT_EQ(world.saves, std::vector<std::string>{"Quick save"});
  Settle();
  EXPECT_TRUE(menu.IsBackToGameDone());
  EXPECT_EQ(menu.Board()->State(), CMenuBoard::STATE_HIDDEN);

  menu.Close();
  // Reopened with saving disallowed (second argument false): quick save is disabled and the
  // save/load plank reads "Load game".
  menu.Open(true, false, true);
  Settle();
  EXPECT_FALSE(PlankEnabled(CMainMenu::BUTTON_QUICKSAVE));
  EXPECT_EQ(menu.Board()->FindButton(CMainMenu::BUTTON_SAVE_LOAD)->button->Caption(), u"Load game");
  client->MsgKeyDown(27, false);
  Settle();
  EXPECT_TRUE(menu.IsBackToGameDone());
}

TEST_F(InGameMenuTest, QuittingAGameSavesItFromTheChartOrTheTown) {
  // Each view mode reopens the menu, quits and answers yes. Mode 0 leaves without a save; modes 1
  // and 2 save once.
  for (uint32_t mode : {0u, 1u, 2u}) {
    fakes.viewMode = mode;
    world.saves.clear();
    GetWelt().SetTime(149504000);  // quitting left the game before
    menu.Close();
    menu.Open(true, true, true);
    Settle();
    Press(CMainMenu::BUTTON_EXIT);
    Answer(0);
    EXPECT_EQ(world.saves.size(), mode == 0 ? 0u : 1u) << mode;
    win::MSG msg;
    // Drains the thread's message queue, so the quit posted in one case is not seen by the next.
    while (win::PeekMessageA(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
    }
  }
}
