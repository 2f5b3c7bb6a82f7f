// The program started as the entry point starts it with "/novideo", on the offscreen driver:
// the start menu opens over the live harbour (water and fire moving behind the board), the
// plank board drops in (its pixels checked), the save and load page and the new-game page are
// shown, and the "Quit" plank ends the program with 0, the options file written at the end.
// With CORVALA_SCREENSHOT_DIR set, the pictures are written there as start-menu.png and
// save-load.png (NewGameProgramTest writes the set-up's).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "App/Application.h"
#include "App/EngineHost.h"
#include "App/SkarnelManager.h"
#include "App/StartMenu.h"
#include "App/UserFiles.h"
#include "App/WinMain.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/SaveLoadScreen.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Options.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"
#include "skarnel/Renderer.h"
#include "support/QuitMessage.h"
#include "support/RefusalCheck.h"
#include "support/TempTree.h"
#include "win/Time.h"

namespace {
struct SPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }
};

SPicture Grab() {
  SPicture p;
  NSkarnel::IGrabbedPicture* picture = g_pRenderer->GetPictureWriter()->Grab(0, "");
  if (!picture) return p;
  p.width = picture->Width();
  p.height = picture->Height();
  p.pixels.resize(size_t(p.width) * size_t(p.height));
  picture->CopyPixels(p.pixels.data(), 4 * p.width);
  picture->Release();
  return p;
}

void Screenshot(const char* name) {
  const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
  if (dir && *dir) g_pRenderer->GetPictureWriter()->Save(NSkarnel::kPicturePng, 100, (std::string(dir) + "/" + name).c_str());
}

// Wood of a plank: warm brown, red above green above blue.
bool IsWood(uint32_t c) {
  const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
  return r > g && g > b && r - b > 40 && r < 230;
}
}  // namespace

TEST(StartMenuProgram, OpensOverTheHarbourShowsItsPagesAndQuitsWithZero) {
  CRefusalCheck refusals;
  TempTree home("start_menu_program");
  ::setenv("XDG_DOCUMENTS_DIR", (home / "docs").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  DestroyUserFiles();
  uint32_t now = 1000;
  NSkarnel::SetClockSource([&] { return now; }, [&](uint32_t ms) { now += ms; });
  win::SetTimeSource([&] { return now; });
  GetSynchronisation().SetClockSource([&] { return now; });
  // A saved game to show on the save and load page, with a player's logo and names.
  std::filesystem::copy_file(CORVALA_SOURCE_DIR "/data/DefaultLogos/Logo_08.bmp",
                             GetUserFiles().FilePath(USERFILE_RUN) + "0.bmp");
  GetGameInfo().m_sFirstName = u"Anne";
  GetGameInfo().m_sSurname = u"Calloway";
  GetWelt().SetTime(CSynchronisation::kDefaultStartTime + 700);
  ASSERT_TRUE(GetSynchronisation().SaveGame("Port Royal"));
  GetSynchronisation().ResetGame();

  ASSERT_TRUE(StartEngine());
  std::ostringstream progress;
  NKestrand::ExecuteInitialization(progress);
  auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2");
  auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager");
  ASSERT_TRUE(app && server);
  ASSERT_TRUE(app->Create(nullptr));
  StopEngine();
  app->Show();
  server->SelectClient(FirstGameState("/novideo"));
  // Frames of at least `ms` (the engine's waits may add to them). Waits for the menu's
  // movements take frames of 200 ms until the menu is where the test needs it: the movements
  // go by the clock, and every frame draws the harbour on the software renderer.
  auto frames = [&](int n, uint32_t ms = 16) {
    for (int i = 0; i < n; ++i) {
      now += ms;
      server->Update();
    }
  };
  auto until = [&](auto done) {
    for (int i = 0; i < 100 && !done(); ++i) frames(1, 200);
  };
  frames(3);
  CStartMenu* state = GetStartMenu();
  ASSERT_EQ(server->CurrentClient(), state);
  CMainMenu* menu = state->FrontEnd();
  ASSERT_NE(menu, nullptr);
  // The board waits above the screen before it drops in; the harbour's sky is there.
  const SPicture before = Grab();
  ASSERT_EQ(before.width, 1024);
  const int woodX = 90, woodY = 48;
  EXPECT_FALSE(IsWood(before.At(woodX, woodY)));
  until([&] { return menu->Board()->State() == CMenuBoard::STATE_SHOWN; });
  ASSERT_EQ(menu->Board()->State(), CMenuBoard::STATE_SHOWN);
  const SPicture shown = Grab();
  EXPECT_TRUE(IsWood(shown.At(woodX, woodY))) << std::hex << shown.At(woodX, woodY);
  // The quit plank hangs lowest; the harbour shows beside the board.
  const BoardButton* quitPlank = menu->Board()->FindButton(CMainMenu::BUTTON_EXIT);
  ASSERT_NE(quitPlank, nullptr);
  const NPlexa::CRect quitRect = quitPlank->button->AbsRect();
  EXPECT_TRUE(IsWood(shown.At(quitRect.left + 20, quitRect.bottom - 20)));
  EXPECT_FALSE(IsWood(shown.At(700, 500)));
  Screenshot("start-menu.png");

  // The backdrop is the live harbour: water below the quay, and the water and the beacon's fire
  // change from one 40 ms step of the scene to the next, beside the board.
  const uint32_t water = shown.At(640, 700);
  EXPECT_GT(int(water & 0xFF), int(water >> 16 & 0xFF)) << std::hex << water;
  frames(3);
  const SPicture later = Grab();
  auto changed = [&](int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += shown.At(x, y) != later.At(x, y);
    return n;
  };
  EXPECT_GT(changed(450, 480, 1000, 760), 0);  // the water
  EXPECT_GT(changed(820, 160, 930, 300), 0);   // the fire and smoke over the beacon

  // The save and load page with the saved game chosen. A page is at rest once its board has
  // dropped in.
  auto atRest = [&](uint32_t page) {
    auto shown = [&] { return menu->Page() == page && menu->Board()->State() == CMenuBoard::STATE_SHOWN; };
    until(shown);
    return shown();
  };
  menu->Board()->PressButton(CMainMenu::BUTTON_SAVE_LOAD);
  ASSERT_TRUE(atRest(CMainMenu::PAGE_SAVE_LOAD));
  ASSERT_EQ(menu->Page(), uint32_t(CMainMenu::PAGE_SAVE_LOAD));
  ASSERT_NE(menu->SaveLoad(), nullptr);
  ASSERT_EQ(menu->SaveLoad()->Entries().size(), 1u);
  menu->SaveLoad()->Select(menu->SaveLoad()->Entries().front());
  frames(16, 200);  // the saved game's panel slides in
  Screenshot("save-load.png");
  menu->Board()->PressButton(CMainMenu::BUTTON_BACK);
  ASSERT_TRUE(atRest(CMainMenu::PAGE_MAIN));
  menu->Board()->PressButton(CMainMenu::BUTTON_FREE_GAME);
  ASSERT_TRUE(atRest(CMainMenu::PAGE_NEW_GAME));
  menu->Board()->PressButton(CMainMenu::BUTTON_BACK);
  ASSERT_TRUE(atRest(CMainMenu::PAGE_MAIN));

  // "Quit", clicked on its wood: the message loop ends, and the program with 0.
  std::filesystem::remove(COptions::FilePath());
  const NPlexa::CRect rect = menu->Board()->FindButton(CMainMenu::BUTTON_EXIT)->button->AbsRect();
  const int x = (rect.left + rect.right) / 2, y = rect.bottom - 10;
  state->MsgMouseMove(x, y, 0);
  state->MsgLButtonDown(x, y, win::MK_LBUTTON);
  state->MsgLButtonUp(x, y, 0);
  EXPECT_EQ(TakeQuitMessage(), std::optional<win::WPARAM>(0));
  app->Shutdown();
  NKestrand::ExecuteFinalization(progress);
  EXPECT_TRUE(std::filesystem::exists(COptions::FilePath()));  // written on the way out
  // Nothing the menu handed its receivers was refused but by their own rules.
  for (const std::string& failure : refusals.Check()) ADD_FAILURE() << failure;
  GetSynchronisation().SetClockSource(nullptr);
  win::SetTimeSource({});
  NSkarnel::SetClockSource({});
  DestroyUserFiles();
  ::unsetenv("XDG_DOCUMENTS_DIR");
  ::unsetenv("XDG_DATA_HOME");
}
