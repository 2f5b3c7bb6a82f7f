// The message book and the palace page in a game played by hand, through the game window's
// messages: a free game started from the menu writes the world's first messages into the book
// on the bar; the player's own town is renamed on its palace page (hosted in the running game:
// no town view opens the palace yet); a quick save from the menu over the game adds its line to
// the book; a script empties the book; and the quick save loaded over the game brings the new
// name back. With CORVALA_SCREENSHOT_DIR set the book's picture is written there as
// message-book.png.

#include <gtest/gtest.h>

#include <filesystem>

#include "App/MainGame.h"
#include "App/StartMenu.h"
#include "App/UserFiles.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/SaveLoadScreen.h"
#include "Frontend2D/Screens/Buildings/SpielerPalast.h"
#include "Frontend2D/Screens/Interface/MessageBox.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Names.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "kestrand/LuaState.h"
#include "missions/ScriptEnvironment.h"
#include "Frontend2D/Drawables/ScrollObject.h"
#include "Frontend2D/Drawables/SpecialTextBox.h"
#include "plexa/EditBox.h"
#include "plexa/StringManager.h"
#include "support/PlayHarness.h"
#include "support/PlayedGame.h"

namespace {
class TownPagesProgram : public ::testing::Test {
 protected:
  CMainMenu* Menu() const { return GetStartMenu()->FrontEnd(); }
  CGameMenu& GameMenu() const { return *GetInGameInterface().Menu(); }
  play::CPlayHarness& Player() { return *program.player; }
  CMessageBox* Book() const {
    CInterfaceBar* bar = GetInGameInterface().Menu() ? GameMenu().GetInterfaceBar() : nullptr;
    return bar ? dynamic_cast<CMessageBox*>(bar->GetMessageBox()) : nullptr;
  }
  // The first entry of the book with the text, null for none.
  const CMessageBoxEntry* Written(const std::u16string& text) const {
    for (const CMessageBoxEntry* e : Book()->Entries())
      if (e->text == u"<c>" + text) return e;
    return nullptr;
  }

  play::CPlayedProgram program{"town_pages_program"};
};
}  // namespace

TEST_F(TownPagesProgram, TheBookWritesTheNewGamesMessagesAndTheQuickSaveAndARenamedTownIsLoadedBack) {
  ASSERT_TRUE(program.Start());
  play::CPlayHarness& player = Player();
  program.Frames(3);
  ASSERT_TRUE(play::StartFreeGame(program));
  CMessageBox* book = Book();
  ASSERT_NE(book, nullptr);

  // The world's first messages are written into the book, one after another.
  ASSERT_TRUE(program.Until([&] { return book->Current() != nullptr; }, 600));
  const CMessageBoxEntry* first = book->Current();
  EXPECT_GE(first->id, 0);
  ASSERT_TRUE(program.Until([&] { return book->State() == CMessageBox::STATE_WAITING; }, 300));
  EXPECT_EQ(GetMessageSystem().GetCount(), 0u);

  // The player's home town made his own, and renamed on its palace page by hand.
  const CStadtHandle home = GetPlayerHandle().Get()->GetHomeTown();
  home.Get()->SetStateBits(NTownState::kFounded);
  CSpielerPalast palace;
  palace.Setup(nullptr);
  palace.SetPos(60, 150);
  palace.SetTown(home);
  ASSERT_EQ(palace.GetTown(), home);
  program.Frames(1);
  ASSERT_TRUE(player.Click("PAL_RenameEdit"));
  EXPECT_TRUE(GetGameScreen()->IsInputLocked());
  for (size_t i = palace.RenameBox()->Text().size(); i > 0; --i) player.Press(win::VK_BACK);
  player.Type(u"Port <Amber>");
  EXPECT_EQ(palace.RenameBox()->Text(), u"Port Amber");
  ASSERT_TRUE(player.Click("PAL_NameAendern"));
  EXPECT_EQ(GetNames().GetTownName(home), u"Port Amber");
  EXPECT_EQ(GetGameScreen()->GetSeaChartPage()->FindTownMarker(home)->GetTownName(), u"Port Amber");
  palace.Close();
  EXPECT_FALSE(GetGameScreen()->IsInputLocked());

  // A quick save from the menu over the game: its line goes into the book.
  const std::string saves = GetUserFiles().FilePath(USERFILE_SAVE);
  player.Press(win::VK_ESCAPE);
  ASSERT_TRUE(play::ClickPlank(program, CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_QUICKSAVE));
  ASSERT_TRUE(program.Until([&] { return std::filesystem::exists(saves + "Quick save.cv2"); }, 10));
  ASSERT_TRUE(program.Until([&] { return !GameMenu().IsLocked(); }));
  const std::u16string saved = NPlexa::g_pStringMgr->GetText("IDCV_MM_SPIEL_GESPEICHERT");
  ASSERT_TRUE(program.Until([&] { return Written(saved) != nullptr; }, 20));
  EXPECT_EQ(Written(saved)->id, -1);
  ASSERT_TRUE(program.Until([&] { return Written(saved)->started && book->State() == CMessageBox::STATE_WAITING; }, 100));
  program.Screenshot("message-book.png");
  const play::SPicture shot = program.Grab();
  // Ink on the book's page where the lines were written, a separator above the save's line.
  const NPlexa::CRect page = book->Page()->AbsRect();
  const uint32_t parchment = shot.At(page.right - 4, page.bottom - 4);
  EXPECT_GT(shot.Differing(page, parchment, 60, 2), 40);
  const CMessageBoxEntry* line = Written(saved);
  ASSERT_TRUE(line->separator);
  EXPECT_GT(shot.Differing(line->textBox->AbsRect(), parchment, 60), 20);
  EXPECT_GT(shot.Differing(line->separator->AbsRect(), parchment, 60), 10);

  // A script empties the book at once.
  GetMissionsEnv().DoString("Global_ClearMessageSystem()", "test");
  EXPECT_TRUE(book->Entries().empty());
  EXPECT_EQ(book->State(), CMessageBox::STATE_IDLE);
  program.Frames(2);

  // Renamed again, then the quick save loaded over the game: the name saved comes back, on the
  // chart too.
  GetNames().SetCustomTownName(home, u"Somewhere Else");
  player.Press(win::VK_ESCAPE);
  ASSERT_TRUE(play::LoadQuickSave(program, CMainMenu::PAGE_IN_GAME));
  ASSERT_TRUE(program.Until([&] { return Menu()->HasMessage(); }, 100));
  ASSERT_TRUE(player.Click(*Menu()->Message()->GetButton(0)));  // the running game will be lost
  ASSERT_TRUE(program.Until([&] { return !GameMenu().IsLocked() && GetNames().GetTownName(home) == u"Port Amber"; }, 600));
  EXPECT_EQ(GetGameScreen()->GetSeaChartPage()->FindTownMarker(home)->GetTownName(), u"Port Amber");
}
