#pragma once
// A program test that plays the game from the start menu by hand: the menu's planks clicked
// once the menu rests on their page, a free game started with its welcome box and the
// prologue's boxes answered, and a quick save loaded from the save and load page.

#include <gtest/gtest.h>

#include <string>

#include "App/MainGame.h"
#include "App/StartMenu.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/SaveLoadScreen.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/Haendler.h"
#include "support/MarkerPoints.h"
#include "support/PlayHarness.h"

namespace play {

class CPlayedGameTest : public ::testing::Test {
 protected:
  explicit CPlayedGameTest(const std::string& folder) : program(folder) {}

  CMainMenu* Menu() const { return GetStartMenu()->FrontEnd(); }
  CGameMenu& GameMenu() const { return *GetInGameInterface().Menu(); }
  CPlayHarness& Player() { return *program.player; }

  // A plank clicked on its wood once the menu is at rest on the page.
  void ClickPlank(uint32_t page, int32_t id) {
    ASSERT_TRUE(program.Until([&] { return Menu() && Menu()->Page() == page && !Menu()->Board()->IsBusy(); }, 600));
    ASSERT_TRUE(Player().Click("MAT_MenuBtn_" + std::to_string(id)));
  }
  // The game's next box, answered by a click on its first button.
  void AnswerBox() {
    ASSERT_TRUE(program.Until([&] { return !GameMenu().MessageBoxes().empty(); }, 200));
    ASSERT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
  }
  // The program started, a free game begun from the menu, the welcome and the prologue's
  // mission answered.
  void StartFreeGame() {
    ASSERT_TRUE(program.Start());
    program.Frames(3);
    ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_MAIN, CMainMenu::BUTTON_FREE_GAME));
    ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_NEW_GAME, CMainMenu::BUTTON_START));
    ASSERT_TRUE(program.Until([&] { return program.server->CurrentClient() == GetMainGame(); }, 20000));
    ASSERT_NO_FATAL_FAILURE(AnswerBox());  // the welcome
    ASSERT_NO_FATAL_FAILURE(AnswerBox());  // the prologue's mission
  }
  // A new game opens in its start town's page; Backspace leaves it for the chart.
  void LeaveTownForChart() {
    ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_TOWN);
    Player().Press(win::VK_BACK);
    ASSERT_EQ(GetGameScreen()->GetViewMode(), CGameScreen::VIEW_CHART);
    program.Frames(1);
  }
  // On the chart: the player's home town's marker, and the start convoy picked by a click on
  // its anchor.
  void PickStartConvoy(CSeekarteStadt*& marker, CConvoyHandle& convoy) {
    CHaendler* trader = GetPlayerHandle().Get();
    ASSERT_NE(trader, nullptr);
    marker = GetGameScreen()->GetSeaChartPage()->FindTownMarker(trader->GetHomeTown());
    ASSERT_NE(marker, nullptr);
    Player().ClickAt(AnchorPoint(*marker));
    convoy = *trader->GetConvoys().begin();
    ASSERT_EQ(GetGameScreen()->GetSelectionManager()->GetFirstConvoy(), convoy);
  }
  // The quick save chosen on the save and load page by a click on its row, and the load
  // plank clicked.
  void LoadQuickSave(uint32_t fromPage) {
    ASSERT_NO_FATAL_FAILURE(ClickPlank(fromPage, CMainMenu::BUTTON_SAVE_LOAD));
    ASSERT_TRUE(program.Until([&] { return Menu()->Page() == CMainMenu::PAGE_SAVE_LOAD && Menu()->SaveLoad(); }, 600));
    CScrollListEntry* quick = nullptr;
    for (CScrollListEntry* entry : Menu()->SaveLoad()->Entries())
      if (static_cast<CSavegameListItem*>(entry)->name == "Quick save") quick = entry;
    ASSERT_NE(quick, nullptr);
    ASSERT_TRUE(program.Until([&] { return !Menu()->Board()->IsBusy(); }, 600));
    ASSERT_TRUE(Player().Click(*quick->drawable));
    ASSERT_NO_FATAL_FAILURE(ClickPlank(CMainMenu::PAGE_SAVE_LOAD, CMainMenu::BUTTON_LOAD));
  }

  CPlayedProgram program;
};

}  // namespace play
