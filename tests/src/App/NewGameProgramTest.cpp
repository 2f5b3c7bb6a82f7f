// A whole game as the player goes through it, in the program as the entry point brings it up
// with "/novideo" on the offscreen driver: the start menu, the new-game set-up (a town chosen),
// the hourglass to 56, the main game on the chart at the player's town with its markers and the
// interface bar, a question of the world shown and answered, Escape opening the menu over the
// paused game and "back to the game" letting time run again, a quick save from that menu and its
// load over the running game, leaving to the start menu (the game's questions with it), loading
// that save from the menu (40), and "Quit" over the loaded game ending with 0. With
// CORVALA_SCREENSHOT_DIR set, the set-up and the first frame of the game are written there as
// new-game.png and sea-chart.png.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "App/Application.h"
#include "App/EngineHost.h"
#include "App/MainGame.h"
#include "App/MusicManager.h"
#include "App/SfxManager.h"
#include "App/SfxPlayer.h"
#include "App/SkarnelManager.h"
#include "App/StartMenu.h"
#include "App/UserFiles.h"
#include "App/WinMain.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/ProgressControl.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/NewGameSetup.h"
#include "Frontend2D/MainMenu/SaveLoadScreen.h"
#include "Frontend2D/Questions/QuestionStore.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "Simulation/LobbyRegistration.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"
#include "missions/MissionHandler.h"
#include "plexa/Button.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "plexa/WindowManager.h"
#include "skarnel/Skarnel.h"
#include "support/QuitMessage.h"
#include "support/RefusalCheck.h"
#include "support/TempTree.h"
#include "win/Keys.h"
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
    // Nothing the game handed its receivers on the way was refused but by their own rules.
    for (const std::string& failure : refusals.Check()) ADD_FAILURE() << failure;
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
      quietestMenuMusic = std::min(quietestMenuMusic, GetMusicManager().GetGroupVolume(MUSIC_GROUP_MAINMENU));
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
  // The quick save chosen on the save and load page and its load pressed.
  void LoadQuickSave(uint32_t fromPage) {
    Press(fromPage, CMainMenu::BUTTON_SAVE_LOAD);
    for (int i = 0; i < 600 && (Menu()->Page() != CMainMenu::PAGE_SAVE_LOAD || !Menu()->SaveLoad()); ++i) Frames(1);
    ASSERT_NE(Menu()->SaveLoad(), nullptr);
    CScrollListEntry* quick = nullptr;
    for (CScrollListEntry* entry : Menu()->SaveLoad()->Entries())
      if (static_cast<CSavegameListItem*>(entry)->name == "Quick save") quick = entry;
    ASSERT_NE(quick, nullptr);
    Menu()->SaveLoad()->Select(quick);
    Press(CMainMenu::PAGE_SAVE_LOAD, CMainMenu::BUTTON_LOAD);
  }
  // Escape as the window hears it, pressed and let go, and a frame for it.
  void PressEscape() {
    const win::HWND window = NKestrand::PluginManager().Find<IApplication>("Corvala2")->GetWindow();
    win::PostMessageA(window, win::WM_KEYDOWN, win::VK_ESCAPE, 0);
    win::PostMessageA(window, win::WM_KEYUP, win::VK_ESCAPE, 0xC0000000);
    PumpMessages();
    Frames(1);
  }
  std::string Screenshot(const char* name) {
    const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
    const std::string path = dir && *dir ? std::string(dir) + "/" + name : (home / name).string();
    g_pRenderer->GetPictureWriter()->Save(NSkarnel::kPicturePng, 100, path.c_str());
    return path;
  }

  static constexpr uint32_t kFrame = 200;
  CRefusalCheck refusals;
  TempTree home{"new_game_program"};
  uint32_t now = 1000;
  ISkarnelServer* server = nullptr;
  uint8_t quietestMenuMusic = 255;  // the main menu's music volume while loading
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
  EXPECT_TRUE(GetMusicManager().IsPlaying(MUSIC_GROUP_MAINMENU, -1));

  // The set-up: a home port other than the first listed, on the map of the Caribbean.
  Press(CMainMenu::PAGE_MAIN, CMainMenu::BUTTON_FREE_GAME);
  for (int i = 0; i < 300 && (!Menu()->NewGameSetup() || Menu()->Board()->IsBusy()); ++i) Frames(1);
  CNewGameSetup* setup = Menu()->NewGameSetup();
  ASSERT_NE(setup, nullptr);
  ASSERT_GT(setup->Towns().size(), 4u);
  // The chooser's arrows click.
  auto* next = dynamic_cast<CIconButton*>(GetStartMenu()->RootObject()->FindChild("SE_BtnInc_Stadt"));
  ASSERT_NE(next, nullptr);
  const NPlexa::CPoint middle = next->AbsPos() + NPlexa::CPoint{next->Width() / 2, next->Height() / 2};
  NPlexa::CMouseEvent down(NPlexa::EVENT_MOUSE_DOWN, middle, NPlexa::MOUSE_LEFT);
  NPlexa::CMouseEvent up(NPlexa::EVENT_MOUSE_UP, middle, NPlexa::MOUSE_LEFT);
  next->OnMouseDown(&down);
  next->OnMouseUp(&up);
  EXPECT_EQ(GetSfxManager().Instances(SFX_TYP_MENUCLICK_SOUND), 1);
  setup->TownChooser().SetIndex(2);
  const uint8_t chosen = setup->Towns()[2].town;
  Frames(3);
  EXPECT_GT(DifferingSamples(Screenshot("new-game.png")), 100);

  // Set sail: the hourglass runs to 56 and the main game takes over.
  Press(CMainMenu::PAGE_NEW_GAME, CMainMenu::BUTTON_START);
  EXPECT_EQ(RunUntil(GetMainGame(), 20000), 56);
  ASSERT_EQ(server->CurrentClient(), GetMainGame());
  // The menu's music faded while the world was made, and its volume setting is as it was.
  EXPECT_LT(quietestMenuMusic, 50);
  EXPECT_EQ(GetMusicManager().GetGroupVolume(MUSIC_GROUP_MAINMENU), 100);
  EXPECT_FALSE(GetMusicManager().IsPlaying(MUSIC_GROUP_MAINMENU, -1));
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
  // The chart's ambience.
  EXPECT_EQ(GetMusicManager().GetMode(), MUSIC_MODE_CHART);
  EXPECT_TRUE(GetMusicManager().IsPlaying(MUSIC_GROUP_ATMOS, 13));
  const std::string chartShot = Screenshot("sea-chart.png");
  EXPECT_GT(DifferingSamples(chartShot), 100);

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
  const CSeekarteStadt* homeMarker = chart->FindTownMarker(player->GetHomeTown());
  ASSERT_NE(homeMarker, nullptr);
  EXPECT_TRUE(homeMarker->IsVisible());
  EXPECT_EQ(homeMarker->GetAnchorCount(), 1);
  // The interface bar stands along the bottom: its planks beside the tab buttons' column.
  CGameMenu* gameMenu = GetInGameInterface().Menu();
  ASSERT_TRUE(gameMenu && gameMenu->GetInterfaceBar());
  EXPECT_TRUE(gameMenu->GetInterfaceBar()->IsShown());
  const std::unique_ptr<NYor::CImage> image = NYor::LoadImageFile(chartShot);
  ASSERT_NE(image, nullptr);
  const uint32_t plank = image->At(53, image->Height() - 68);
  EXPECT_TRUE(((plank >> 16) & 0xFF) > ((plank >> 8) & 0xFF) && ((plank >> 8) & 0xFF) > (plank & 0xFF))
      << std::hex << plank;

  // A free game greets the player with a box a tick after play starts; the game waits for its
  // OK. A few seconds of play later the prologue's mission asks its popup: the store shows
  // the mission's texts, and the button pressed reaches the script, which sets out the next
  // mission.
  const auto awaitBox = [&] {
    for (int i = 0; i < 100 && gameMenu->MessageBoxes().empty(); ++i) Frames(1);
    return gameMenu->MessageBoxes().size() == 1 ? gameMenu->MessageBoxes().front().box : nullptr;
  };
  const auto press = [](CGenericDialog* box) {
    NPlexa::CWindowManager::CBusy busy;
    box->GetButton(0)->SignalClicked().emit();
  };
  CGenericDialog* welcome = awaitBox();
  ASSERT_NE(welcome, nullptr);
  EXPECT_FALSE(GetMainGame()->IsGameRunning());
  press(welcome);
  EXPECT_TRUE(GetMainGame()->IsGameRunning());
  const size_t missions = GetMissionHandler()->GetCount();
  CGenericDialog* popup = awaitBox();
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(popup->Caption(), nullptr);
  EXPECT_GT(DifferingSamples(Screenshot("mission-popup.png")), 100);
  EXPECT_EQ(popup->Caption()->Text(), NPlexa::g_pStringMgr->GetText("ID_MISSION_PROLOGUE_TITLE"));
  press(popup);
  EXPECT_TRUE(gameMenu->MessageBoxes().empty());
  EXPECT_EQ(GetMissionHandler()->GetCount(), missions + 1);

  // A question the world asks shows as one of the game menu's boxes; the game waits for the
  // answer and runs on after it. The welcome and the popup had ids 0 and 1.
  IWorldQuestions* questions = GetWorldServices().questions;
  ASSERT_TRUE(questions && questions == GetQuestionStore());
  EXPECT_EQ(questions->AddQuestion(39, 0, 0, 0xFFFFFFFF), 2);
  for (int i = 0; i < 30 && gameMenu->MessageBoxes().empty(); ++i) Frames(1);
  ASSERT_EQ(gameMenu->MessageBoxes().size(), 1u);
  EXPECT_FALSE(GetMainGame()->IsGameRunning());
  const uint32_t asked = GetWelt().GetGameTime();
  Frames(5);
  EXPECT_EQ(GetWelt().GetGameTime(), asked);
  {
    NPlexa::CWindowManager::CBusy busy;
    gameMenu->MessageBoxes().front().box->GetButton(0)->SignalClicked().emit();
  }
  EXPECT_TRUE(gameMenu->MessageBoxes().empty());
  EXPECT_TRUE(GetMainGame()->IsGameRunning());
  Frames(5);
  EXPECT_GT(GetWelt().GetGameTime(), asked);

  // Escape opens the menu over the game, which stands still under it; "back to the game" rolls
  // the menu away, the game menu closes it and time runs again.
  PressEscape();
  ASSERT_TRUE(gameMenu->IsLocked());
  ASSERT_TRUE(Menu()->IsOpen() && Menu()->IsInGame());
  EXPECT_FALSE(GetMainGame()->IsGameRunning());
  EXPECT_TRUE(GetGameScreen()->IsInputLocked());
  EXPECT_FALSE(gameMenu->GetInterfaceBar()->IsShown());
  const uint32_t stopped = GetWelt().GetGameTime();
  Press(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_BACK);
  EXPECT_EQ(GetWelt().GetGameTime(), stopped);
  for (int i = 0; i < 300 && gameMenu->IsLocked(); ++i) Frames(1);
  EXPECT_FALSE(gameMenu->IsLocked());
  EXPECT_FALSE(Menu()->IsOpen());
  EXPECT_FALSE(GetGameScreen()->IsInputLocked());
  EXPECT_TRUE(gameMenu->GetInterfaceBar()->IsShown());
  EXPECT_TRUE(GetMainGame()->IsGameRunning());
  Frames(5);
  EXPECT_GT(GetWelt().GetGameTime(), stopped);

  // A quick save from that menu: the game stands still while it is saved, and the game menu
  // closes the menu once it has rolled away.
  const std::string saves = GetUserFiles().FilePath(USERFILE_SAVE);
  PressEscape();
  Press(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_QUICKSAVE);
  for (int i = 0; i < 10 && !std::filesystem::exists(saves + "Quick save.cv2"); ++i) Frames(1);
  ASSERT_TRUE(std::filesystem::exists(saves + "Quick save.cv2"));
  const uint32_t savedTime = GetWelt().GetGameTime();
  for (int i = 0; i < 300 && gameMenu->IsLocked(); ++i) Frames(1);
  EXPECT_FALSE(Menu()->IsOpen());
  EXPECT_TRUE(GetMainGame()->IsGameRunning());
  Frames(3);

  // That save loaded over the running game from the same menu: the game's screens are taken
  // down and put up again on the chart, the bars wait until the menu has gone, and the game
  // runs on from the saved time.
  PressEscape();
  ASSERT_NO_FATAL_FAILURE(LoadQuickSave(CMainMenu::PAGE_IN_GAME));
  AnswerYes();  // the running game will be lost
  for (int i = 0; i < 600 && GetWelt().GetGameTime() != savedTime; ++i) Frames(1);
  EXPECT_EQ(GetWelt().GetGameTime(), savedTime);
  EXPECT_TRUE(gameMenu->IsLocked());
  ASSERT_TRUE(gameMenu->GetInterfaceBar());
  EXPECT_FALSE(gameMenu->GetInterfaceBar()->IsShown());
  for (int i = 0; i < 300 && gameMenu->IsLocked(); ++i) Frames(1);
  EXPECT_FALSE(gameMenu->IsLocked());
  EXPECT_FALSE(Menu()->IsOpen());
  ASSERT_NE(GetGameScreen(), nullptr);
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_CHART);
  ASSERT_NE(GetGameScreen()->GetSeaChartPage(), nullptr);
  EXPECT_NE(GetGameScreen()->GetSeaChartPage()->FindTownMarker(GetPlayerHandle().Get()->GetHomeTown()), nullptr);
  EXPECT_TRUE(gameMenu->GetInterfaceBar()->IsShown());
  Frames(5);
  EXPECT_GT(GetWelt().GetGameTime(), savedTime);

  // Leaving: the question saves, "yes" returns to the start menu and the game is gone, with a
  // question of the game still waiting.
  GetWorldServices().questions->AddQuestion(39, 0, 0, 0xFFFFFFFF);
  PressEscape();
  Press(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_LEAVE);
  AnswerYes();
  RunUntil(GetStartMenu(), 100);
  ASSERT_EQ(server->CurrentClient(), GetStartMenu());
  EXPECT_EQ(GetWelt().GetGameTime(), 0u);
  EXPECT_TRUE(GetQuestionStore()->Questions().empty());
  EXPECT_EQ(GetWorldServices().questions, nullptr);
  EXPECT_FALSE(Menu()->IsInGame());

  // The quick save loaded from the start menu: 40 on the hourglass, and the game runs on.
  LoadQuickSave(CMainMenu::PAGE_MAIN);
  EXPECT_EQ(RunUntil(GetMainGame(), 5000), 40);
  ASSERT_EQ(server->CurrentClient(), GetMainGame());
  EXPECT_EQ(GetWelt().GetGameTime(), savedTime);
  EXPECT_EQ(GetPlayerHandle().Get()->GetHomeTown(), GetTownHandleByNumber(chosen));
  Frames(5);  // a tick is 800 ms at the first speed
  EXPECT_GT(GetWelt().GetGameTime(), savedTime);

  // "Quit" over the game: the program ends with 0.
  PressEscape();
  Press(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_EXIT);
  AnswerYes();
  EXPECT_EQ(TakeQuitMessage(), std::optional<win::WPARAM>(0));
  app->Shutdown();
  NKestrand::ExecuteFinalization(progress);
}

}  // namespace
