#pragma once
// The program tests' start of a game played by hand: the program brought up with its own user
// folders, a free game started by the main menu's planks, and the game's first boxes (the
// welcome and the prologue mission's popup) answered by their first buttons.

#include <gtest/gtest.h>

#include <string>

#include "App/MainGame.h"
#include "App/StartMenu.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "support/PlayHarness.h"

namespace play {

class CPlayedGame : public ::testing::Test {
 protected:
  explicit CPlayedGame(const std::string& folder) : program(folder) {}

  CMainMenu* Menu() const { return GetStartMenu()->FrontEnd(); }
  CGameMenu& GameMenu() const { return *GetInGameInterface().Menu(); }
  CPlayHarness& Player() { return *program.player; }
  void ClickPlank(uint32_t page, int32_t id) {
    ASSERT_TRUE(program.Until([&] { return Menu() && Menu()->Page() == page && !Menu()->Board()->IsBusy(); }, 600));
    ASSERT_TRUE(Player().Click("MAT_MenuBtn_" + std::to_string(id)));
  }
  // The game's next box, answered by a click on its first button.
  void AnswerBox() {
    ASSERT_TRUE(program.Until([&] { return !GameMenu().MessageBoxes().empty(); }, 200));
    ASSERT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
  }
  void StartFreeGame() {
    ASSERT_TRUE(program.Start());
    program.Frames(3);
    ClickPlank(CMainMenu::PAGE_MAIN, CMainMenu::BUTTON_FREE_GAME);
    ClickPlank(CMainMenu::PAGE_NEW_GAME, CMainMenu::BUTTON_START);
    ASSERT_TRUE(program.Until([&] { return program.server->CurrentClient() == GetMainGame(); }, 20000));
    AnswerBox();  // the welcome
    AnswerBox();  // the prologue's mission
  }

  CPlayedProgram program;
};

}  // namespace play
