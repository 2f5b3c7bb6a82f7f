// A whole game as the player goes through it, in the program as the entry point brings it up
// with "/novideo" on the offscreen driver: the start menu, the new-game set-up (a town chosen),
// the hourglass to 56, the main game on the chart at the player's town, a quick save from the
// menu over the game, leaving to the start menu, loading that save from the menu (40), and
// "Quit" over the loaded game ending with 0. With CORVALA_SCREENSHOT_DIR set, the set-up and
// the first frame of the game are written there as new-game.png and sea-chart.png.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "App/Application.h"
#include "App/EngineHost.h"
#include "App/MainGame.h"
#include "App/SkarnelManager.h"
#include "App/StartMenu.h"
#include "App/UserFiles.h"
#include "App/WinMain.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/ProgressControl.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/NewGameSetup.h"
#include "Frontend2D/MainMenu/SaveLoadScreen.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "Simulation/LobbyRegistration.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"
#include "plexa/Button.h"
#include "skarnel/Skarnel.h"
#include "support/QuitMessage.h"
#include "support/TempTree.h"
#include "win/Registry.h"
#include "win/Time.h"
#include "win/Window.h"
#include "yor/Yor.h"

namespace {

// Pixels that are not all one colour, sampled every 16 pixels.
int DifferingSamples(const std::string& path) {
  const std::unique_ptr<NYor::CImage> image = NYor::LoadImageFile(path);
  if (!image) return 0;
  const uint32_t first = image->At(0, image->Height() / 2);
  int differing = 0;
  for (int x = 0; x < image->Width(); x += 16)
    for (int y = 0; y < image->Height(); y += 16) differing += image->At(x, y) != first ? 1 : 0;
  return differing;
}

class NewGameProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DOCUMENTS_DIR", (home / "docs").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    DestroyUserFiles();
    NSkarnel::SetClockSource([this] { return now; }, [this](uint32_t ms) { now += ms; });
    win::SetTimeSource([this] { return now; });
    GetSynchronisation().SetClockSource([this] { return now; });
  }
  void TearDown() override {
    GetSynchronisation().SetClockSource(nullptr);
    win::SetTimeSource({});
    NSkarnel::SetClockSource({});
    GetGameInfo().Reset();
    DestroyUserFiles();
    for (const char* name : {"XDG_DOCUMENTS_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) ::unsetenv(name);
  }
  // Frames of 200 ms: the menu's movements and the game's ticks go by the clock, and every
  // frame draws the whole screen on the software renderer.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      now += kFrame;
      server->Update();
    }
  }
  // Frames until the state is current; the progress the hourglass reached meanwhile.
  int32_t RunUntil(CGameState* state, int maxFrames) {
    int32_t done = 0;
    for (int i = 0; i < maxFrames && server->CurrentClient() != state; ++i) {
      if (CMainMenu* m = Menu(); m && m->Progress()) done = std::max(done, m->Progress()->Done());
      Frames(1);
    }
    return done;
  }
  CMainMenu* Menu() const { return GetStartMenu()->FrontEnd(); }
  // Presses a plank once the menu is at rest on the page.
  void Press(uint32_t page, int32_t id) {
    for (int i = 0; i < 600 && (Menu()->Page() != page || Menu()->Board()->IsBusy()); ++i) Frames(1);
    ASSERT_EQ(Menu()->Page(), page);
    Menu()->Board()->PressButton(id);
  }
  void AnswerYes() {
    for (int i = 0; i < 100 && !Menu()->HasMessage(); ++i) Frames(1);
    ASSERT_TRUE(Menu()->HasMessage());
    Menu()->Message()->GetButton(0)->Click();
  }
  std::string Screenshot(const char* name) {
    const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
    const std::string path = dir && *dir ? std::string(dir) + "/" + name : (home / name).string();
    g_pRenderer->GetPictureWriter()->Save(NSkarnel::kPicturePng, 100, path.c_str());
    return path;
  }

  static constexpr uint32_t kFrame = 200;
  TempTree home{"new_game_program"};
  uint32_t now = 1000;
  ISkarnelServer* server = nullptr;
};

TEST_F(NewGameProgram, ANewGameFromTheMenuIsPlayedSavedLeftLoadedAndQuit) {
  ASSERT_TRUE(StartEngine());
  std::ostringstream progress;
  NKestrand::ExecuteInitialization(progress);
  auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2");
  server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager");
  ASSERT_TRUE(app && server);
  ASSERT_TRUE(app->Create(nullptr));
  StopEngine();
  app->Show();
  server->SelectClient(FirstGameState("/novideo"));
  Frames(3);
  ASSERT_EQ(server->CurrentClient(), GetStartMenu());

  // The set-up: a home port other than the first listed, on the map of the Caribbean.
  Press(CMainMenu::PAGE_MAIN, CMainMenu::BUTTON_FREE_GAME);
  for (int i = 0; i < 300 && (!Menu()->NewGameSetup() || Menu()->Board()->IsBusy()); ++i) Frames(1);
  CNewGameSetup* setup = Menu()->NewGameSetup();
  ASSERT_NE(setup, nullptr);
  ASSERT_GT(setup->Towns().size(), 4u);
  setup->TownChooser().SetIndex(2);
  const uint8_t chosen = setup->Towns()[2].town;
  Frames(3);
  EXPECT_GT(DifferingSamples(Screenshot("new-game.png")), 100);

  // Set sail: the hourglass runs to 56 and the main game takes over.
  Press(CMainMenu::PAGE_NEW_GAME, CMainMenu::BUTTON_START);
  EXPECT_EQ(RunUntil(GetMainGame(), 20000), 56);
  ASSERT_EQ(server->CurrentClient(), GetMainGame());
  const CHaendler* player = GetPlayerHandle().Get();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetHomeTown(), GetTownHandleByNumber(chosen));
  EXPECT_EQ(GetGameInfo().m_iTown, static_cast<int32_t>(player->GetHomeTown().GetValue()));
  EXPECT_EQ(GetWelt().GetGameTime(), CSynchronisation::kDefaultStartTime + CSynchronisation::kPreRunTicks);
  EXPECT_EQ(GetSynchronisation().GetAutoSaveInterval(), 600000u);
  std::stringstream registry;
  registry << std::ifstream(win::RegistryFile()).rdbuf();
  EXPECT_NE(registry.str().find(LOBBY_APPLICATION_KEY), std::string::npos);
  EXPECT_TRUE(GetMainGame()->IsGameRunning());
  Frames(5);  // a tick is 800 ms at the first speed
  EXPECT_GT(GetWelt().GetGameTime(), CSynchronisation::kDefaultStartTime + CSynchronisation::kPreRunTicks);

  // The chart has a marker for every town; the towns the player knows show, and the start town
  // shows the player's convoy lying there by its anchor.
  CSeaChartScreen* chart = GetGameScreen() ? GetGameScreen()->GetSeaChartPage() : nullptr;
  ASSERT_NE(chart, nullptr);
  size_t towns = 0, known = 0, shown = 0;
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle town) {
    ++towns;
    const CSeekarteStadt* marker = chart->FindTownMarker(town);
    ASSERT_NE(marker, nullptr);
    known += marker->GetKind() != CSeekarteStadt::kHidden ? 1 : 0;
    shown += marker->IsVisible() && marker->GetKind() != CSeekarteStadt::kHidden ? 1 : 0;
  });
  EXPECT_EQ(chart->TownLayer.Count(), towns);
  EXPECT_GT(known, 1u);
  EXPECT_GT(shown, 0u);
  const CSeekarteStadt* home = chart->FindTownMarker(player->GetHomeTown());
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(home->IsVisible());
  EXPECT_EQ(home->GetAnchorCount(), 1);
  EXPECT_GT(DifferingSamples(Screenshot("sea-chart.png")), 100);

  // The menu over the game (as the game menu opens it): a quick save, then back to the game.
  const std::string saves = GetUserFiles().FilePath(USERFILE_SAVE);
  Menu()->Open(true, true, true);
  Press(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_QUICKSAVE);
  // The game runs on under the menu: the time of the save is the time of its frame.
  for (int i = 0; i < 10 && !std::filesystem::exists(saves + "Quick save.cv2"); ++i) Frames(1);
  ASSERT_TRUE(std::filesystem::exists(saves + "Quick save.cv2"));
  const uint32_t savedTime = GetWelt().GetGameTime();
  for (int i = 0; i < 300 && !Menu()->IsBackToGameDone(); ++i) Frames(1);
  EXPECT_TRUE(Menu()->IsBackToGameDone());
  Menu()->Close();
  Frames(3);

  // Leaving: the question saves, "yes" returns to the start menu and the game is gone.
  Menu()->Open(true, true, true);
  Press(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_LEAVE);
  AnswerYes();
  RunUntil(GetStartMenu(), 100);
  ASSERT_EQ(server->CurrentClient(), GetStartMenu());
  EXPECT_EQ(GetWelt().GetGameTime(), 0u);
  EXPECT_FALSE(Menu()->IsInGame());

  // The quick save loaded from the start menu: 40 on the hourglass, and the game runs on.
  Press(CMainMenu::PAGE_MAIN, CMainMenu::BUTTON_SAVE_LOAD);
  for (int i = 0; i < 600 && (Menu()->Page() != CMainMenu::PAGE_SAVE_LOAD || !Menu()->SaveLoad()); ++i) Frames(1);
  ASSERT_NE(Menu()->SaveLoad(), nullptr);
  CScrollListEntry* quick = nullptr;
  for (CScrollListEntry* entry : Menu()->SaveLoad()->Entries())
    if (static_cast<CSavegameListItem*>(entry)->name == "Quick save") quick = entry;
  ASSERT_NE(quick, nullptr);
  Menu()->SaveLoad()->Select(quick);
  Press(CMainMenu::PAGE_SAVE_LOAD, CMainMenu::BUTTON_LOAD);
  EXPECT_EQ(RunUntil(GetMainGame(), 5000), 40);
  ASSERT_EQ(server->CurrentClient(), GetMainGame());
  EXPECT_EQ(GetWelt().GetGameTime(), savedTime);
  EXPECT_EQ(GetPlayerHandle().Get()->GetHomeTown(), GetTownHandleByNumber(chosen));
  Frames(5);  // a tick is 800 ms at the first speed
  EXPECT_GT(GetWelt().GetGameTime(), savedTime);

  // "Quit" over the game: the program ends with 0.
  Menu()->Open(true, true, true);
  Press(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_EXIT);
  AnswerYes();
  EXPECT_EQ(TakeQuitMessage(), std::optional<win::WPARAM>(0));
  app->Shutdown();
  NKestrand::ExecuteFinalization(progress);
}

}  // namespace
