// The way into the game: a new game through the weighted hourglass to the main game, a save
// game loaded from the start menu and over a running game, loads that fail, the music fading
// with the sand, and the town scene's stages.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Frontend2D/Drawables/Hourglas.h"
#include "Frontend2D/Drawables/ProgressControl.h"
#include "Frontend2D/MainMenu/NewGameSetup.h"
#include "MenuFixture.h"
#include "Simulation/Welt.h"
#include "support/WorldFakes.h"

namespace {
class LoadingTest : public MenuTest {
 protected:
  void TearDown() override {
    GetSynchronisation().ResetGame();
    MenuTest::TearDown();
  }
  // The new game the stand-in stages make: a world at its start time with one trader.
  void MakeWorldOnFirstStage() {
    fakes.onFirstStage = [this] {
      GetWelt().SetTime(world.startTime);
      world.AddTrader();
    };
  }
  void WriteSave(const std::string& name) {
    GetWelt().SetTime(world.startTime + 512);
    ASSERT_TRUE(GetSynchronisation().SaveGame(name));
    GetSynchronisation().ResetGame();
  }
  CFakeWorld world;
};
}  // namespace

TEST_F(LoadingTest, ANewGameRunsItsFourWeightedStepsTo56AndSwitchesToTheMainGame) {
  MakeWorldOnFirstStage();
  menu.Open(false, true, true);
  Settle();
  Press(CMainMenu::BUTTON_FREE_GAME);
  Settle();
  ASSERT_TRUE(PlankEnabled(CMainMenu::BUTTON_START));
  fakes.Take();
  Press(CMainMenu::BUTTON_START);
  RunUntilSelected();
  ASSERT_EQ(server.selected, std::vector<std::string>{"MainGame"});
  ASSERT_NE(menu.Progress(), nullptr);
  EXPECT_EQ(menu.Progress()->Done(), 56);
  EXPECT_EQ(menu.Progress()->Hourglass()->Maximum(), 56u);
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_LOADING));
  // The still picture replaced the harbour for loading.
  EXPECT_FALSE(menu.Screen()->Harbour()->IsVisible());
  // The music faded with the sand, stopped silent, and its volume setting stays.
  const auto log = fakes.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "start play"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "music stopped at 0"), log.end());
  EXPECT_EQ(fakes.volume, 200);
  ASSERT_GE(fakes.volumes.size(), 3u);
  EXPECT_EQ(fakes.volumes[fakes.volumes.size() - 2], 0);
  // The town scene took its fifteen stages.
  EXPECT_EQ(fakes.stages.size(), 15u);
  EXPECT_EQ(fakes.stages.back(), 14);
  // The main game starts with automatic saves every ten minutes.
  EXPECT_EQ(GetSynchronisation().GetAutoSaveInterval(), 600000u);
  // The set-up's choices were committed: the logo the new game reads is in the run folder.
  EXPECT_TRUE(std::filesystem::exists(GetUserFiles().FilePath(USERFILE_RUN) + "0.bmp"));
  EXPECT_EQ(GetGameInfo().m_iStartTown, 12);  // the last listed town: none was remembered
}

TEST_F(LoadingTest, WithoutTheNewGameStagesNoGameCanBeStarted) {
  GetFrontEndServices().newGame = nullptr;
  menu.Open(false, true, true);
  Settle();
  Press(CMainMenu::BUTTON_FREE_GAME);
  Settle();
  EXPECT_FALSE(PlankEnabled(CMainMenu::BUTTON_START));
  menu.StartGameSequence();
  Settle();
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_NEW_GAME));
}

TEST_F(LoadingTest, ALoadFromTheMenuRunsTo40) {
  WriteSave("Harbour");
  menu.Open(false, true, true);
  Settle();
  menu.ShowSaveLoad();
  Settle();
  ASSERT_NE(menu.SaveLoad(), nullptr);
  ASSERT_EQ(menu.SaveLoad()->Entries().size(), 1u);
  menu.SaveLoad()->Select(menu.SaveLoad()->Entries().front());
  ASSERT_TRUE(PlankEnabled(CMainMenu::BUTTON_LOAD));
  Press(CMainMenu::BUTTON_LOAD);
  RunUntilSelected();
  ASSERT_EQ(server.selected, std::vector<std::string>{"MainGame"});
  EXPECT_EQ(menu.Progress()->Done(), 40);
  EXPECT_EQ(GetWelt().GetGameTime(), world.startTime + 512);
  EXPECT_EQ(fakes.volume, 200);
}

TEST_F(LoadingTest, AFailedLoadFromTheMenuReturnsToTheSaveListWithTheHarbourAndTheVolume) {
  std::filesystem::create_directories(SaveFolder());
  std::ofstream(SaveFolder() + "Broken.cv2", std::ios::binary) << std::string(300, '\x5A');
  menu.Open(false, true, true);
  Settle();
  menu.ShowSaveLoad();
  Settle();
  menu.LoadGame("Broken");
  for (int i = 0; i < 2000 && !menu.HasMessage(); ++i) Step();
  ASSERT_TRUE(menu.HasMessage());
  EXPECT_EQ(fakes.volume, 200);
  EXPECT_TRUE(menu.Screen()->Harbour()->IsVisible());
  Answer(0);
  Settle();
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_SAVE_LOAD));
  EXPECT_TRUE(server.selected.empty());
  ASSERT_NE(menu.SaveLoad(), nullptr);
  EXPECT_EQ(menu.SaveLoad()->Entries().size(), 1u);
}

TEST_F(LoadingTest, AFailedLoadOverARunningGameEndsInTheStartMenu) {
  std::filesystem::create_directories(SaveFolder());
  std::ofstream(SaveFolder() + "Broken.cv2", std::ios::binary) << std::string(300, '\x5A');
  GetWelt().SetTime(world.startTime);
  menu.Open(true, true, true);
  Settle();
  menu.LoadGame("Broken");
  for (int i = 0; i < 200 && !menu.HasMessage(); ++i) Step();
  ASSERT_TRUE(menu.HasMessage());
  EXPECT_FALSE(menu.IsInGame());
  Answer(0);
  RunUntilSelected();
  EXPECT_EQ(server.selected, std::vector<std::string>{"StartMenu"});
}

TEST_F(LoadingTest, ALoadOverARunningGameShowsTheLoadedGameAndGoesBack) {
  WriteSave("Voyage");
  GetWelt().SetTime(world.startTime);
  menu.Open(true, true, true);
  Settle();
  fakes.Take();
  menu.LoadGame("Voyage");
  Settle();
  EXPECT_TRUE(menu.IsBackToGameDone());
  EXPECT_EQ(GetWelt().GetGameTime(), world.startTime + 512);
  EXPECT_EQ(fakes.Take(),
            (std::vector<std::string>{"prepare load", "music stopped at 200", "show loaded game", "refresh"}));
  EXPECT_NE(menu.LoadingScreen(), nullptr);
}

TEST_F(LoadingTest, FifteenTownSceneStepsLoadOneTown) {
  GetGameInfo().m_iTown = int32_t(CStadtHandle::Make(4, 1).GetValue());
  for (int32_t call = 1; call <= 16; ++call) EXPECT_EQ(menu.TownSceneStep(), call == 16 ? 1 : call);
  EXPECT_EQ(fakes.Take(), (std::vector<std::string>{"enter town " + std::to_string(CStadtHandle::Make(4, 1).GetValue()),
                                                    "enter town " + std::to_string(CStadtHandle::Make(4, 1).GetValue())}));
  EXPECT_EQ(fakes.stages.front(), 0);
  EXPECT_EQ(fakes.stages[14], 14);
  // Without the town view the stages count all the same.
  GetFrontEndServices().townScene = nullptr;
  CMainMenu::TownSceneCounter() = CMainMenu::kTownSceneWeight;
  int32_t last = 0;
  for (int i = 0; i < 15; ++i) last = menu.TownSceneStep();
  EXPECT_EQ(last, 15);
}
