// Saving a played game as the entry point brings the program up on the offscreen driver: the
// automatic saves wait ten minutes after a game starts (on a machine up for an hour) and after
// a load over a running game, then save; a quick save that cannot be written says so, by the
// key in the message book and by the menu's plank in a box of the menu; and a save whose name
// differs from another's only in case stands beside it in the list as it does in the folder.
// With CORVALA_SCREENSHOT_DIR set, the failed quick save's box and the list of the two saves are
// written there as quick-save-failed.png and save-page-two-cases.png.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "App/MainGame.h"
#include "App/StartMenu.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/SaveLoadScreen.h"
#include "Frontend2D/Screens/Interface/MessageBox.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"
#include "support/PlayedGame.h"

namespace fs = std::filesystem;

namespace {
const int kQuickSaveKey = g_DefaultHotkeys[26];

class SavesProgram : public play::CPlayedGameTest {
 protected:
  SavesProgram() : CPlayedGameTest("saves_program") {}

  static std::string SaveFile(const std::string& name) {
    return GetUserFiles().FilePath(USERFILE_SAVE) + name + ".cv2";
  }
  static std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }
  // Whether the message book holds a line of the text.
  bool Written(const std::u16string& text) const {
    CMessageBox* book = dynamic_cast<CMessageBox*>(GameMenu().GetInterfaceBar()->GetMessageBox());
    if (!book) return false;
    for (const CMessageBoxEntry* e : book->Entries())
      if (e->text == u"<c>" + text) return true;
    return false;
  }
  std::vector<std::string> ListedSaves() const {
    std::vector<std::string> names;
    for (CScrollListEntry* e : Menu()->SaveLoad()->Entries()) names.push_back(static_cast<CSavegameListItem*>(e)->name);
    return names;
  }
  // A name typed into the save page's box and saved by the plank.
  void SaveAs(const std::u16string& name) {
    ASSERT_TRUE(program.Until([&] { return !Menu()->Board()->IsBusy(); }, 600));
    ASSERT_TRUE(Player().Click("SGO_EditBox"));
    Player().Type(name);
    ASSERT_TRUE(Player().Click("MAT_MenuBtn_" + std::to_string(CMainMenu::BUTTON_SAVE)));
    ASSERT_FALSE(Menu()->HasMessage());
  }
};
}  // namespace

TEST_F(SavesProgram, AutomaticSavesWaitTenMinutesAfterAGameStartsOrLoads) {
  // The game's clock reads the time since the machine started: an hour.
  program.SetClock(3600000);
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  const std::string firstAutoSave = SaveFile("Autosave 2");
  program.Frames(10);
  EXPECT_FALSE(fs::exists(firstAutoSave)) << "saved over at the game's first frames";

  // A quick save by its key, the menu left open for eleven minutes, and the quick save loaded
  // over the game: the loaded game runs on unsaved.
  Player().Press(kQuickSaveKey);
  ASSERT_TRUE(fs::exists(SaveFile("Quick save")));
  Player().Press(win::VK_ESCAPE);
  ASSERT_TRUE(program.Until([&] { return Menu()->Page() == CMainMenu::PAGE_IN_GAME; }, 50));
  program.SetClock(program.now + 660000);
  ASSERT_NO_FATAL_FAILURE(LoadQuickSave(CMainMenu::PAGE_IN_GAME));
  ASSERT_TRUE(program.Until([&] { return Menu()->HasMessage(); }, 100));
  ASSERT_TRUE(Player().Click(*Menu()->Message()->GetButton(0)));  // the running game will be lost
  ASSERT_TRUE(program.UntilUndrawn([&] { return !GameMenu().IsLocked() && GetSynchronisation().IsRunning(); }, 600));
  program.Frames(10);
  EXPECT_FALSE(fs::exists(firstAutoSave)) << "saved over at the loaded game's first frames";

  // Ten minutes of the loaded game later, it is saved.
  program.SetClock(program.now + 600001);
  program.Frames(2);
  EXPECT_TRUE(fs::exists(firstAutoSave));
}

TEST_F(SavesProgram, AFailedQuickSaveSaysSoAndASaveBesideAnotherCaseKeepsBoth) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  // Something in the save folder holds the quick save's name and takes no file.
  fs::create_directories(SaveFile("Quick save") + "/kept");

  // By its key: the message book says the game was not saved.
  Player().Press(kQuickSaveKey);
  program.Frames(2);
  EXPECT_TRUE(Written(Text("IDCV_SOG_SPEICHERN_MISSLUNGEN")));
  EXPECT_FALSE(Written(Text("IDCV_MM_SPIEL_GESPEICHERT")));

  // By the menu's plank: a box of the menu says so, and the menu stays.
  Player().Press(win::VK_ESCAPE);
  ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_QUICKSAVE));
  ASSERT_TRUE(program.Until([&] { return Menu()->HasMessage(); }, 20));
  program.Frames(2);
  program.Screenshot("quick-save-failed.png");
  EXPECT_EQ(Menu()->Message()->TextBox()->Text(), Text("IDCV_SOG_SPEICHERN_MISSLUNGEN"));
  ASSERT_TRUE(Player().Click(*Menu()->Message()->GetButton(0)));
  EXPECT_FALSE(Menu()->HasMessage());
  program.Frames(5);
  EXPECT_TRUE(GameMenu().IsLocked());
  EXPECT_EQ(Menu()->Page(), uint32_t(CMainMenu::PAGE_IN_GAME));
  EXPECT_FALSE(Written(Text("IDCV_MM_SPIEL_GESPEICHERT")));

  // On the save page: "save1", then "Save1" beside it. The folder tells them apart, and so
  // does the list.
  ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_SAVE_LOAD));
  ASSERT_TRUE(program.Until([&] { return Menu()->Page() == CMainMenu::PAGE_SAVE_LOAD && Menu()->SaveLoad(); }, 600));
  ASSERT_NO_FATAL_FAILURE(SaveAs(u"save1"));
  ASSERT_NO_FATAL_FAILURE(SaveAs(u"Save1"));
  ASSERT_TRUE(fs::exists(SaveFile("save1")) && fs::exists(SaveFile("Save1")));
  std::vector<std::string> listed = ListedSaves();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"Save1", "save1"}));
  program.Frames(2);
  program.Screenshot("save-page-two-cases.png");
}
