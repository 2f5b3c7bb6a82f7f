// The message book and the town's windows in a game played by hand, through the game window's
// messages: a free game started from the menu writes the world's first messages into the book
// on the bar, and a quick save from the menu over the game adds its line; a script empties the
// book. The player's home town, made his own, is entered by a click on the chart; the governor's
// key opens its palace, where the town is renamed by typing, and a click on a production line
// opens the business window of that good; Escape closes it. Saved again and renamed once more,
// the quick save loaded over the game brings the name typed back. A line of the book that names
// a convoy or a town is a link: clicked, it picks the convoy or enters the town. With
// CORVALA_SCREENSHOT_DIR set the pictures are written there as message-book.png and
// town-windows.png.

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <optional>

#include "App/MainGame.h"
#include "App/StartMenu.h"
#include "Base/UserFiles.h"
#include "Simulation/WorldTexts.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/Seekarte.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/SaveLoadScreen.h"
#include "Frontend2D/Screens/Buildings/BetriebInfo.h"
#include "Frontend2D/Screens/Buildings/SpielerPalast.h"
#include "Frontend2D/Screens/Interface/MessageBox.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Names.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "kestrand/LuaState.h"
#include "missions/ScriptEnvironment.h"
#include "Frontend2D/Drawables/ScrollObject.h"
#include "Frontend2D/Drawables/SpecialTextBox.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "plexa/EditBox.h"
#include "plexa/StringManager.h"
#include "support/MarkerPoints.h"
#include "support/PlayHarness.h"
#include "support/PlayedGame.h"

namespace {
class TownPagesProgram : public play::CPlayedGameTest {
 protected:
  TownPagesProgram() : CPlayedGameTest("town_pages_program") {}
  CMessageBox* Book() const {
    CInterfaceBar* bar = GetInGameInterface().Menu() ? GameMenu().GetInterfaceBar() : nullptr;
    return bar ? dynamic_cast<CMessageBox*>(bar->GetMessageBox()) : nullptr;
  }
  static std::u16string SavedLine() { return NPlexa::g_pStringMgr->GetText("IDCV_MM_SPIEL_GESPEICHERT"); }
  // A quick save chosen in the menu over the game; done when the game runs again and the book
  // holds the save's line.
  void QuickSave() {
    Player().Press(win::VK_ESCAPE);
    ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_IN_GAME, CMainMenu::BUTTON_QUICKSAVE));
    ASSERT_TRUE(program.UntilUndrawn([&] { return program.server->CurrentClient() == GetMainGame() && !GameMenu().IsLocked(); }));
    ASSERT_TRUE(program.UntilUndrawn([&] { return Written(SavedLine()) != nullptr; }, 20));
  }
  // The book's line of a world message with the link, once it is written and the book rests.
  const CMessageBoxEntry* WrittenLink(int32_t link) {
    const CMessageBoxEntry* line = nullptr;
    program.Until([&] {
      line = nullptr;
      for (const CMessageBoxEntry* e : Book()->Entries())
        if (e->link == link) line = e;
      return line && line->started && Book()->State() == CMessageBox::STATE_WAITING;
    }, 300);
    return line;
  }
  // The line's link clicked: the name it writes in the link's colour.
  ::testing::AssertionResult ClickLink(const CMessageBoxEntry& line) {
    for (const NPlexa::CDrawable* piece : line.textBox->Pieces()) {
      if (!line.textBox->IsLinkPiece(piece)) continue;
      const NPlexa::CRect r = piece->AbsRect();
      const NPlexa::CPoint p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      if (!play::IsPartOf(Player().Reaches(p), *line.textBox)) continue;
      Player().ClickAt(p);
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no link of the line can be clicked";
  }
  // The first entry of the book with the text, null for none.
  const CMessageBoxEntry* Written(const std::u16string& text) const {
    for (const CMessageBoxEntry* e : Book()->Entries())
      if (e->text == u"<c>" + text) return e;
    return nullptr;
  }
};
}  // namespace

TEST_F(TownPagesProgram, TheBookWritesTheGamesLinesAndThePalaceRenamesTheTownAndOpensItsBusiness) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  play::CPlayHarness& player = Player();
  CMessageBox* book = Book();
  ASSERT_NE(book, nullptr);

  // The world's first messages, in its first days, are written into the book, one after another.
  ASSERT_TRUE(program.UntilUndrawn([&] { return book->Current() != nullptr; }, 600, 6400));
  const CMessageBoxEntry* first = book->Current();
  EXPECT_GE(first->id, 0);
  ASSERT_TRUE(program.UntilUndrawn([&] { return book->State() == CMessageBox::STATE_WAITING; }, 300));
  EXPECT_EQ(GetMessageSystem().GetCount(), 0u);

  // A quick save from the menu over the game: its line goes into the book, below the
  // message being shown.
  const std::string quickSave = GetUserFiles().FilePath(USERFILE_SAVE) + "Quick save.cv2";
  ASSERT_NO_FATAL_FAILURE(QuickSave());
  ASSERT_TRUE(std::filesystem::exists(quickSave));
  const std::u16string saved = SavedLine();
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

  // The player's home town made his own, with a business of the first good it makes.
  CHaendler* trader = GetPlayerHandle().Get();
  const CStadtHandle home = trader->GetHomeTown();
  CStadt& town = *home.Get();
  town.SetStateBits(NTownState::kFounded);
  ASSERT_NE(FindKontor(GetPlayerHandle(), home), nullptr);
  ASSERT_NE(town.GetGoodsMask(), 0u);
  const uint8_t made = uint8_t(std::countr_zero(uint32_t(town.GetGoodsMask())));  // the palace's first line
  town.CreateBuilding(GetPlayerHandle(), made, false);
  town.CompleteAllHouses();
  const CHouseHandle business = town.GetHouseList().FindFirst(made, CHouse::kPlayerOffice);
  ASSERT_TRUE(town.GetHouseList().Get(business));

  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  // Into the town by a click on its picture on the chart; the governor's key there opens the
  // palace of the player's own town.
  CSeekarteStadt* marker = GetGameScreen()->GetSeaChartPage()->FindTownMarker(home);
  ASSERT_NE(marker, nullptr);
  ASSERT_EQ(player.Reaches(play::PicturePoint(*marker)), marker);
  player.ClickAt(play::PicturePoint(*marker));
  ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  ASSERT_EQ(GetGameScreen()->GetCurrentTown(), home);
  player.Press(g_DefaultHotkeys[4]);
  ASSERT_TRUE(GameMenu().IsOpen(MENU_WND_PLAYER_PALACE));
  CTabScreen* tabs = GameMenu().GetInterfaceBar()->GetTabWindow();
  ASSERT_NE(tabs, nullptr);
  auto* palace = dynamic_cast<CSpielerPalast*>(tabs->GetTabPage(0x9999));
  ASSERT_NE(palace, nullptr);
  ASSERT_EQ(palace->GetTown(), home);
  program.Frames(2);

  // Renamed by hand: the markup signs typed are left out.
  ASSERT_TRUE(player.Click("PAL_RenameEdit"));
  EXPECT_TRUE(GetGameScreen()->IsInputLocked());
  for (size_t i = palace->RenameBox()->Text().size(); i > 0; --i) player.Press(win::VK_BACK);
  player.Type(u"Port <Amber>");
  EXPECT_EQ(palace->RenameBox()->Text(), u"Port Amber");
  ASSERT_TRUE(player.Click("PAL_NameAendern"));
  EXPECT_EQ(GetNames().GetTownName(home), u"Port Amber");
  EXPECT_EQ(marker->GetTownName(), u"Port Amber");
  program.Frames(2);
  {
    const play::SPicture shot = program.Grab();
    const NPlexa::CRect caption = player.Find("PAL_Caption")->AbsRect();
    EXPECT_GT(shot.Differing(caption, shot.At(caption.left + 2, caption.top + 2), 60), 40);
  }

  // The line of the good made: the highlight over its symbol opens the business window in the
  // palace's place.
  const CSpielerPalast::SLine* goodsLine = nullptr;
  for (const CSpielerPalast::SLine& l : palace->Lines())
    if (l.goods == made) goodsLine = &l;
  ASSERT_NE(goodsLine, nullptr);
  const NPlexa::CRect icon = goodsLine->icon->AbsRect();
  player.MoveTo({(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2});
  ASSERT_TRUE(goodsLine->highlight->IsVisible());
  ASSERT_TRUE(player.Click(*goodsLine->highlight));
  ASSERT_TRUE(program.Until([&] { return GameMenu().IsOpen(MENU_WND_BUSINESS); }, 5));
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_PLAYER_PALACE));
  EXPECT_FALSE(GetGameScreen()->IsInputLocked());
  tabs = GameMenu().GetInterfaceBar()->GetTabWindow();
  ASSERT_NE(tabs, nullptr);
  auto* info = dynamic_cast<CBetriebInfo*>(tabs->GetTabPage(0xEFF0));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetHouse(), business);
  program.Frames(2);
  program.Screenshot("town-windows.png");
  {
    const play::SPicture shot = program.Grab();
    for (const char* text : {"BIO_Caption", "BIO_Ware1Info", "BIO_KostenTxt"}) {
      const NPlexa::CRect r = player.Find(text)->AbsRect();
      EXPECT_GT(shot.Differing(r, shot.At(r.right - 1, r.bottom - 1), 60), 8) << text;
    }
    const NPlexa::CRect symbol = player.Find("BIO_Ware1")->AbsRect();
    EXPECT_GT(shot.Differing(symbol, shot.At(symbol.left, symbol.top), 40), 100);
  }
  player.Press(win::VK_ESCAPE);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_BUSINESS));
  EXPECT_EQ(GameMenu().GetOpenCount(), 0);

  // Saved again with the new name.
  const auto before = std::filesystem::last_write_time(quickSave);
  ASSERT_NO_FATAL_FAILURE(QuickSave());
  EXPECT_NE(std::filesystem::last_write_time(quickSave), before);

  // Renamed again, then the quick save loaded over the game: the name saved comes back, on the
  // chart too.
  GetNames().SetCustomTownName(home, u"Somewhere Else");
  player.Press(win::VK_ESCAPE);
  ASSERT_NO_FATAL_FAILURE(LoadQuickSave(CMainMenu::PAGE_IN_GAME));
  ASSERT_TRUE(program.Until([&] { return Menu()->HasMessage(); }, 100));
  ASSERT_TRUE(player.Click(*Menu()->Message()->GetButton(0)));  // the running game will be lost
  ASSERT_TRUE(program.UntilUndrawn([&] { return !GameMenu().IsLocked() && GetNames().GetTownName(home) == u"Port Amber"; }, 600));
  EXPECT_EQ(GetGameScreen()->GetSeaChartPage()->FindTownMarker(home)->GetTownName(), u"Port Amber");
}

TEST_F(TownPagesProgram, ALinkOfTheBookClickedPicksItsConvoyOrEntersItsTown) {
  ASSERT_NO_FATAL_FAILURE(StartFreeGame());
  ASSERT_NO_FATAL_FAILURE(LeaveTownForChart());
  CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  const CStadtHandle home = trader->GetHomeTown();
  const CConvoyHandle convoy = *trader->GetConvoys().begin();
  const CSelectionManager& selection = *GetGameScreen()->GetSelectionManager();
  // A left click on the bare chart lets the start convoy go.
  const NPlexa::CDrawable* chart = GetGameScreen()->GetSeaChartPage()->GetChart();
  const NPlexa::CRect display = Player().Display();
  std::optional<NPlexa::CPoint> bare;
  for (int y = display.top + 100; !bare && y < display.bottom - 200; y += 20)
    for (int x = display.left + 100; !bare && x < display.right - 100; x += 20)
      if (Player().Reaches({x, y}) == chart) bare = NPlexa::CPoint{x, y};
  ASSERT_TRUE(bare);
  Player().ClickAt(*bare);
  ASSERT_EQ(selection.GetFirstConvoy(), CConvoyHandle());

  // The convoy's line (its repair is done), clicked on the chart: the convoy is picked.
  GetMessageSystem().AddMessage(MessageSystem::kConvoyRepaired, int32_t(convoy.GetValue()), 0, 0);
  const CMessageBoxEntry* line = WrittenLink(int32_t(convoy.GetValue()));
  ASSERT_NE(line, nullptr);
  // The convoy's name is written in the link's colour.
  program.Frames(1);
  program.Screenshot("message-book-link.png");
  const play::SPicture shot = program.Grab();
  int inLinkColour = 0;
  for (const NPlexa::CDrawable* piece : line->textBox->Pieces())
    if (line->textBox->IsLinkPiece(piece)) inLinkColour += shot.Matching(piece->AbsRect(), CSpecialTextBox::kLinkColor & 0xFFFFFF, 40);
  EXPECT_GT(inLinkColour, 20);
  ASSERT_TRUE(ClickLink(*line));
  EXPECT_EQ(selection.GetFirstConvoy(), convoy);
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_CHART);

  // The home town's line (gold found there): the player enters the town.
  constexpr int32_t kGoldFound = 28;
  ASSERT_NE(NHandle::SerialOf(home.GetValue()), 0) << "the town's handle carries its slot's serial";
  GetMessageSystem().AddMessage(kGoldFound, int32_t(home.GetValue()), 0, 0);
  line = WrittenLink(int32_t(home.GetValue()));
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(ClickLink(*line));
  EXPECT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
  EXPECT_EQ(GetGameScreen()->GetCurrentTown(), home);
}
