// The save and load page: the list of the save folder, its order, names that cannot be save
// names, the details of a readable and of a damaged save, saving beside a name of another case,
// a name too long, and deleting after the question.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Frontend2D/MainMenu/SaveLoadScreen.h"
#include "Frontend2D/MainMenu/SavegameInfoPanel.h"
#include "MenuFixture.h"
#include "Simulation/Welt.h"
#include "plexa/EditBox.h"
#include "plexa/TextBoxEx.h"
#include "support/WorldFakes.h"

namespace fs = std::filesystem;

namespace {
// Adds a fake world to the menu fixture, so that the synchronisation can write real saves whose
// headers the page then reads. Each test opens the page itself through OpenPage.
class SaveLoadTest : public MenuTest {
 protected:
  void TearDown() override {
    // Resets the game that saving or an in-game page entered. This runs before the base tear-down
    // closes the menu and removes the temporary user folders.
    GetSynchronisation().ResetGame();
    MenuTest::TearDown();
  }
  // A file of the save folder written at a time (seconds after a fixed moment).
  void WriteFile(const std::string& name, const std::string& bytes, int seconds) {
    // create_directories does nothing when the folder already exists, so any WriteFile call may be
    // the first one.
    fs::create_directories(SaveFolder());
    const std::string path = SaveFolder() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    // The page orders the list by the file's modification time, so each file gets a fixed moment
    // plus a test-chosen offset. For example, an offset of 20 makes a file newer than one with 10,
    // whatever order they were written in.
    fs::last_write_time(path, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1700000000 + seconds))));
  }
  // Sets the world's clock 256 past its start and the game kind to 2 before saving, so the header
  // carries values the details panel shows. SaveGame takes the bare name, and the file appears
  // with the .cv2 ending.
  void WriteSave(const std::string& name, int seconds) {
    GetWelt().SetTime(world.startTime + 256);
    GetGameInfo().m_uGameKind = 2;
    ASSERT_TRUE(GetSynchronisation().SaveGame(name));
    fs::last_write_time(SaveFolder() + name + ".cv2", std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1700000000 + seconds))));
  }
  // Waits for the menu to come to rest twice: once after opening and once after switching to the
  // save page. `inGame` decides whether the page offers saving: the start menu has no save plank
  // (Ids 90, 66, 45), the running game adds 81.
  void OpenPage(bool inGame) {
    menu.Open(inGame, true, true);
    Settle();
    menu.ShowSaveLoad();
    Settle();
    ASSERT_NE(menu.SaveLoad(), nullptr);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // Every entry of this page is taken as a CSavegameListItem. The list order is the order the
    // page shows.
    for (CScrollListEntry* e : menu.SaveLoad()->Entries()) names.push_back(static_cast<CSavegameListItem*>(e)->name);
    return names;
  }
  // Returns nullptr when no entry carries that name. Callers hand the result straight to Select.
  CSavegameListItem* Item(const std::string& name) const {
    for (CScrollListEntry* e : menu.SaveLoad()->Entries())
      if (static_cast<CSavegameListItem*>(e)->name == name) return static_cast<CSavegameListItem*>(e);
    return nullptr;
  }
  std::u16string Notice() const { return static_cast<NPlexa::CTextBoxEx*>(FindAnyControl("SGO_Hinweis_txt"))->Text(); }
  CFakeWorld world;
};
}  // namespace

TEST_F(SaveLoadTest, AnEmptyFolderShowsTheNoticeAndNoPlankWorks) {
  OpenPage(false);
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(Notice(), u"There are no saved games yet.");
  // Plank 90 and plank 66 are shown but stay off, because there is nothing to act on.
  EXPECT_EQ(Planks(), (Ids{90, 66, 45}));  // no save plank in the start menu
  EXPECT_FALSE(PlankEnabled(90));
  EXPECT_FALSE(PlankEnabled(66));
  EXPECT_FALSE(menu.SaveLoad()->NameBox()->IsVisible());
}

TEST_F(SaveLoadTest, TheListRunsNewestFirstThenByNameAndLeavesOutWhatCannotBeASaveName) {
  WriteFile("a.cv2", "x", 10);
  WriteFile("B.cv2", "x", 10);
  WriteFile("newest.cv2", "x", 20);
  WriteFile("oldest.cv2", "x", 0);
  WriteFile(".hidden.cv2", "x", 30);
  WriteFile(std::string("tab\tname.cv2"), "x", 30);
  // A 128-character name is left out of the list. The same length is refused when saving, further
  // down.
  WriteFile(std::string(128, 'n') + ".cv2", "x", 30);
  WriteFile("notes.txt", "x", 30);
  fs::create_directories(SaveFolder() + "folder.cv2");
  OpenPage(false);
  // Traced: newest (20) comes first; B and a share 10 and come by name, with B before a; oldest
  // (0) comes last. The hidden name, the tab, the long name, the .txt file and the folder are all
  // dropped.
  EXPECT_EQ(Names(), (std::vector<std::string>{"newest", "B", "a", "oldest"}));
}

TEST_F(SaveLoadTest, AReadableSaveShowsItsDetailsAndADamagedOneOnlyTheInvalidLine) {
  WriteSave("Voyage", 20);
  // Forty repeated bytes that do not form a save header the page can read.
  WriteFile("Damaged.cv2", std::string(40, '\x11'), 10);
  // The game is reset again after saving, so the page opens from the start menu rather than over
  // the saved game.
  GetSynchronisation().ResetGame();
  OpenPage(false);
  CSavegameInfoPanel* panel = menu.SavegameInfo();
  ASSERT_NE(panel, nullptr);
  menu.SaveLoad()->Select(Item("Voyage"));
  EXPECT_TRUE(PlankEnabled(90));
  EXPECT_TRUE(PlankEnabled(66));
  // Selecting a readable save makes the screen show this panel as its information panel.
  EXPECT_EQ(menu.Screen()->InfoPanel(), panel);
  EXPECT_EQ(panel->Value(0)->Text(), u"Scenario 1");
  EXPECT_EQ(panel->Value(1)->Text(), u"0 h 0 min");
  // Works on a copy, so the list item's own summary stays as read. 3659 seconds is 1 h 0 min 59 s.
  CGameInfo longer = *Item("Voyage")->summary;
  longer.m_uPlayTime = 3659;  // the seconds are dropped
  panel->Fill("Voyage", &longer);
  EXPECT_EQ(panel->Value(1)->Text(), u"1 h 0 min");
  EXPECT_FALSE(panel->InvalidLine()->IsVisible());
  menu.SaveLoad()->Select(Item("Damaged"));
  // The damaged save turns plank 90 off, but plank 66 stays on, so it can still be deleted.
  EXPECT_FALSE(PlankEnabled(90));
  EXPECT_TRUE(PlankEnabled(66));
  EXPECT_TRUE(panel->InvalidLine()->IsVisible());
  EXPECT_FALSE(panel->Value(0)->IsVisible());
  // Activating it does nothing: its header could not be read.
  client->MsgKeyDown(13, false);
  Settle();
  // No state was asked of the server, so nothing was loaded.
  EXPECT_TRUE(server.selected.empty());
}

TEST_F(SaveLoadTest, SavingUnderANameOfAnotherCaseListsBothFiles) {
  WriteSave("save1", 10);
  GetWelt().SetTime(world.startTime + 256);
  OpenPage(true);
  // In the game, the save plank 81 sits between 90 and 66.
  EXPECT_EQ(Planks(), (Ids{90, 81, 66, 45}));
  NPlexa::CEditBox* box = menu.SaveLoad()->NameBox();
  ASSERT_TRUE(box->IsVisible());
  Type(box, u"Save1");
  EXPECT_TRUE(PlankEnabled(81));
  Press(CMainMenu::BUTTON_SAVE);
  // No overwrite question: "Save1" and "save1" are different names to the folder.
  EXPECT_FALSE(menu.HasMessage());
  // The folder tells the two names apart: two files, two entries.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Save1", "save1"}));
  EXPECT_TRUE(fs::exists(SaveFolder() + "Save1.cv2"));
  EXPECT_TRUE(fs::exists(SaveFolder() + "save1.cv2"));
  EXPECT_EQ(Notice(), u"Saved.");
  // A successful save reports in the notice line and empties the name box.
  EXPECT_TRUE(box->Text().empty());
  // Saving again under that name asks first; "no" leaves everything as it was.
  Type(box, u"Save1");
  Press(CMainMenu::BUTTON_SAVE);
  ASSERT_TRUE(menu.HasMessage());
  // Button 1 is the "no" of the overwrite question.
  Answer(1);
  EXPECT_FALSE(menu.HasMessage());
  EXPECT_EQ(box->Text(), u"Save1");
}

TEST_F(SaveLoadTest, ANameThatCannotBeAFileNameIsReportedAndNothingIsWritten) {
  GetWelt().SetTime(world.startTime + 256);
  OpenPage(true);
  // Three refused names: one too long, one that would leave the save folder, and one starting with
  // a dot, like the hidden file the list leaves out.
  for (const std::u16string& name : {std::u16string(128, u'x'), std::u16string(u"../escape"), std::u16string(u".dot")}) {
    menu.SaveLoad()->Save(false, name);
    ASSERT_TRUE(menu.HasMessage());
    // Button 0 closes each report, so the next save starts without a message box open.
    Answer(0);
  }
  EXPECT_TRUE(Names().empty());
  EXPECT_FALSE(fs::exists(SaveFolder() + std::string(128, 'x') + ".cv2"));
}

TEST_F(SaveLoadTest, TheDeleteKeyDeletesOnlyAfterTheQuestion) {
  WriteFile("Old.cv2", "x", 10);
  OpenPage(false);
  menu.SaveLoad()->Select(Item("Old"));
  // 46 is the Delete key. While the question is open, the file is still on disk.
  menu.SaveLoad()->OnKey(46);
  ASSERT_TRUE(menu.HasMessage());
  EXPECT_TRUE(fs::exists(SaveFolder() + "Old.cv2"));
  Answer(0);
  EXPECT_FALSE(fs::exists(SaveFolder() + "Old.cv2"));
  EXPECT_TRUE(Names().empty());
  // With its only entry gone, nothing is selected and plank 66 goes off.
  EXPECT_FALSE(PlankEnabled(66));
}
