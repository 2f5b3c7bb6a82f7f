// The program started as the entry point starts it with "/novideo", on the offscreen driver,
// and played by the mouse through the window's messages: the start menu opens over the live
// harbour (water and fire moving behind the board), the plank board drops in (its pixels
// checked), the save and load page shows a saved game chosen by a click (dated with the whole
// year) and a save the game cannot read and whose deletion is asked and declined, the new-game
// page is shown, and the "Quit" plank ends the program with 0, the options file written at the
// end. With CORVALA_SCREENSHOT_DIR set, the pictures are written there as start-menu.png,
// save-load.png, unreadable-save.png and delete-question.png (NewGameProgramTest writes the
// set-up's).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "App/StartMenu.h"
#include "Base/UserFiles.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/SaveLoadScreen.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/UserFileList.h"
#include "Frontend2D/MainMenu/SavegameInfoPanel.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Options.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/Button.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"
#include "support/BuildTree.h"
#include "support/PlayHarness.h"
#include "support/QuitMessage.h"

namespace {
// Wood of a plank: warm brown, red above green above blue.
bool IsWood(uint32_t c) {
  const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
  return r > g && g > b && r - b > 40 && r < 230;
}

std::string Plank(int32_t id) { return "MAT_MenuBtn_" + std::to_string(id); }
}  // namespace

TEST(StartMenuProgram, OpensOverTheHarbourShowsItsPagesAndQuitsWithZero) {
  play::CPlayedProgram program("start_menu_program");
  // A saved game to show on the save and load page, with a player's logo and names, and a file
  // under a save's name that is no save.
  std::filesystem::copy_file(SourcePath("data/DefaultLogos/Logo_08.bmp"),
                             GetUserFiles().FilePath(USERFILE_RUN) + "0.bmp");
  GetGameInfo().m_sFirstName = u"Anne";
  GetGameInfo().m_sSurname = u"Calloway";
  GetWelt().SetTime(CSynchronisation::kDefaultStartTime + 700);
  ASSERT_TRUE(GetSynchronisation().SaveGame("Port Royal"));
  GetSynchronisation().ResetGame();
  std::ofstream(GetUserFiles().FilePath(USERFILE_SAVE) + "Torn logbook.cv2") << "not a saved game";
  std::filesystem::last_write_time(GetUserFiles().FilePath(USERFILE_SAVE) + "Torn logbook.cv2",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));

  ASSERT_TRUE(program.Start());
  play::CPlayHarness& player = *program.player;
  program.Frames(3, 16);
  CStartMenu* state = GetStartMenu();
  ASSERT_EQ(program.server->CurrentClient(), state);
  CMainMenu* menu = state->FrontEnd();
  ASSERT_NE(menu, nullptr);
  // The board waits above the screen before it drops in; the harbour's sky is there.
  const play::SPicture before = program.Grab();
  ASSERT_EQ(before.width, 1024);
  const int woodX = 90, woodY = 48;
  EXPECT_FALSE(IsWood(before.At(woodX, woodY)));
  ASSERT_TRUE(program.Until([&] { return menu->Board()->State() == CMenuBoard::STATE_SHOWN; }, 100));
  const play::SPicture shown = program.Grab();
  EXPECT_TRUE(IsWood(shown.At(woodX, woodY))) << std::hex << shown.At(woodX, woodY);
  // The quit plank hangs lowest; the harbour shows beside the board.
  const NPlexa::CDrawable* quitPlank = player.Find(Plank(CMainMenu::BUTTON_EXIT));
  ASSERT_NE(quitPlank, nullptr);
  const NPlexa::CRect quitRect = quitPlank->AbsRect();
  EXPECT_TRUE(IsWood(shown.At(quitRect.left + 20, quitRect.bottom - 20)));
  EXPECT_FALSE(IsWood(shown.At(700, 500)));
  program.Screenshot("start-menu.png");

  // The backdrop is the live harbour: water below the quay, and the water and the beacon's fire
  // change from one 40 ms step of the scene to the next, beside the board.
  const uint32_t water = shown.At(640, 700);
  EXPECT_GT(int(water & 0xFF), int(water >> 16 & 0xFF)) << std::hex << water;
  program.Frames(3, 16);
  const play::SPicture later = program.Grab();
  auto changed = [&](int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += shown.At(x, y) != later.At(x, y);
    return n;
  };
  EXPECT_GT(changed(450, 480, 1000, 760), 0);  // the water
  EXPECT_GT(changed(820, 160, 930, 300), 0);   // the fire and smoke over the beacon

  // A plank is clicked on its wood once the page's board is at rest.
  auto atRest = [&](uint32_t page) {
    return program.Until([&] { return menu->Page() == page && menu->Board()->State() == CMenuBoard::STATE_SHOWN; },
                         100);
  };
  // The save and load page: the saved game chosen by a click on its row, its details sliding
  // in beside the list.
  ASSERT_TRUE(player.Click(Plank(CMainMenu::BUTTON_SAVE_LOAD)));
  ASSERT_TRUE(atRest(CMainMenu::PAGE_SAVE_LOAD));
  ASSERT_NE(menu->SaveLoad(), nullptr);
  ASSERT_EQ(menu->SaveLoad()->Entries().size(), 2u);
  CScrollListEntry* saved = menu->SaveLoad()->Entries().front();
  ASSERT_EQ(static_cast<CSavegameListItem*>(saved)->name, "Port Royal");
  ASSERT_TRUE(player.Click(*saved->drawable));
  EXPECT_EQ(menu->SaveLoad()->Selected(), saved);
  program.Frames(16);  // the saved game's panel slides in
  program.Screenshot("save-load.png");
  // The row's date carries the whole year of the file's time.
  FileDateTime written;
  ASSERT_TRUE(FileLocalTime(GetUserFiles().FilePath(USERFILE_SAVE) + "Port Royal.cv2", written));
  char date[32];
  std::snprintf(date, sizeof date, "%02d/%02d/%d", written.day, written.month, written.year);
  const auto* dateText = dynamic_cast<NPlexa::CTextBox*>(menu->SaveLoad()->FindEntryControl(saved->id, "SLE_TxtDate"));
  ASSERT_NE(dateText, nullptr);
  EXPECT_EQ(dateText->Text(), std::u16string(date, date + std::strlen(date)));
  ASSERT_TRUE(player.Find(Plank(CMainMenu::BUTTON_LOAD)));
  EXPECT_TRUE(player.Find(Plank(CMainMenu::BUTTON_LOAD))->IsEnabled());

  // The file that is no save: its one line stands in the middle of the details panel, and
  // it cannot be loaded.
  CScrollListEntry* torn = menu->SaveLoad()->Entries().back();
  ASSERT_TRUE(player.Click(*torn->drawable));
  program.Frames(16);
  const NPlexa::CDrawable* invalid = player.Find("SGI_invalid");
  const NPlexa::CDrawable* panel = player.Find("SGI_Bg");
  ASSERT_TRUE(invalid && panel);
  const NPlexa::CRect line = invalid->AbsRect(), details = panel->AbsRect();
  EXPECT_NEAR(line.left + line.right, details.left + details.right, 2);
  EXPECT_NEAR(line.top + line.bottom, details.top + details.bottom, 2);
  const play::SPicture unreadable = program.Grab();
  program.Screenshot("unreadable-save.png");
  // The red words lie about the panel's middle: as much ink left of it as right.
  const int middle = (details.left + details.right) / 2;
  const uint32_t paper = unreadable.At(details.left + 30, line.bottom + 20);
  const int inkLeft = unreadable.Differing({line.top, line.left, line.bottom, middle}, paper, 40);
  const int inkRight = unreadable.Differing({line.top, middle, line.bottom, line.right}, paper, 40);
  EXPECT_GT(inkLeft, 20);
  EXPECT_NEAR(inkLeft, inkRight, (inkLeft + inkRight) / 4);
  EXPECT_FALSE(player.Find(Plank(CMainMenu::BUTTON_LOAD))->IsEnabled());

  // Deleting asks first: the question stands in the middle of the list's panel, clear of the
  // planks; "no" keeps the file.
  ASSERT_TRUE(player.Click(Plank(CMainMenu::BUTTON_DELETE)));
  ASSERT_TRUE(program.Until([&] { return menu->HasMessage(); }, 10));
  program.Frames(1);
  program.Screenshot("delete-question.png");
  const NPlexa::CRect question = menu->Message()->GetScreen()->AbsRect();
  const NPlexa::CRect list = menu->SaveLoad()->GetScreen()->AbsRect();
  EXPECT_NEAR(question.left + question.right, list.left + list.right, 2);
  EXPECT_NEAR(question.top + question.bottom, list.top + list.bottom, 2);
  EXPECT_GT(question.left, player.Find(Plank(CMainMenu::BUTTON_BACK))->AbsRect().right);
  ASSERT_EQ(menu->Message()->ButtonCount(), 2);
  ASSERT_TRUE(player.Click(*menu->Message()->GetButton(1)));
  EXPECT_FALSE(menu->HasMessage());
  EXPECT_EQ(menu->SaveLoad()->Entries().size(), 2u);

  ASSERT_TRUE(player.Click(Plank(CMainMenu::BUTTON_BACK)));
  ASSERT_TRUE(atRest(CMainMenu::PAGE_MAIN));
  ASSERT_TRUE(player.Click(Plank(CMainMenu::BUTTON_FREE_GAME)));
  ASSERT_TRUE(atRest(CMainMenu::PAGE_NEW_GAME));
  ASSERT_TRUE(player.Click(Plank(CMainMenu::BUTTON_BACK)));
  ASSERT_TRUE(atRest(CMainMenu::PAGE_MAIN));

  // "Quit", clicked on its wood: the message loop ends, and the program with 0.
  std::filesystem::remove(COptions::FilePath());
  ASSERT_TRUE(player.Click(Plank(CMainMenu::BUTTON_EXIT)));
  EXPECT_EQ(TakeQuitMessage(), std::optional<win::WPARAM>(0));
  program.Shutdown();
  EXPECT_TRUE(std::filesystem::exists(COptions::FilePath()));  // written on the way out
}
