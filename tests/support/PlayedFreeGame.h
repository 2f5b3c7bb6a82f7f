#pragma once
// A played program's free game reached the way a player reaches it: the menu's planks for a
// free game and its start clicked, the welcome and the prologue's boxes answered by their first
// buttons. The program tests of the game menu's windows share it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "App/MainGame.h"
#include "App/StartMenu.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "support/PlayHarness.h"

class CPlayedFreeGame : public ::testing::Test {
 protected:
  explicit CPlayedFreeGame(const char* name) : program(name) {}

  CMainMenu* Menu() const { return GetStartMenu()->FrontEnd(); }
  CGameMenu& GameMenu() const { return *GetInGameInterface().Menu(); }
  play::CPlayHarness& Player() { return *program.player; }
  void ClickPlank(uint32_t page, int32_t id) {
    ASSERT_TRUE(program.Until([&] { return Menu() && Menu()->Page() == page && !Menu()->Board()->IsBusy(); }, 600));
    ASSERT_TRUE(Player().Click("MAT_MenuBtn_" + std::to_string(id)));
  }
  // The game's next box, answered by a click on its first button.
  void AnswerBox() {
    ASSERT_TRUE(program.Until([&] { return !GameMenu().MessageBoxes().empty(); }, 200));
    ASSERT_TRUE(Player().Click(*GameMenu().MessageBoxes().front().box->GetButton(0)));
  }
  // From the menu into a free game, its two boxes answered.
  void StartFreeGame() {
    ASSERT_TRUE(program.Start());
    program.Frames(3);
    ClickPlank(CMainMenu::PAGE_MAIN, CMainMenu::BUTTON_FREE_GAME);
    ClickPlank(CMainMenu::PAGE_NEW_GAME, CMainMenu::BUTTON_START);
    ASSERT_TRUE(program.Until([&] { return program.server->CurrentClient() == GetMainGame(); }, 20000));
    AnswerBox();  // the welcome
    AnswerBox();  // the prologue's mission
  }

  play::CPlayedProgram program;
};
