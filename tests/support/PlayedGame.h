#pragma once
// What the program tests do in the game's menus as a player, through the play harness: a plank
// of the main menu clicked once the menu rests on its page, the running game's boxes answered,
// a free game started from the main menu, and the quick save loaded from the save and load
// page.

#include <gtest/gtest.h>

#include <string>

#include "App/MainGame.h"
#include "App/StartMenu.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/SaveLoadScreen.h"
#include "support/PlayHarness.h"

namespace play {

inline CMainMenu* MainMenu() { return GetStartMenu()->FrontEnd(); }

inline ::testing::AssertionResult ClickPlank(CPlayedProgram& program, uint32_t page, int32_t id) {
  if (!program.Until([&] { return MainMenu() && MainMenu()->Page() == page && !MainMenu()->Board()->IsBusy(); }, 600))
    return ::testing::AssertionFailure() << "the menu never rested on page " << page;
  return program.player->Click("MAT_MenuBtn_" + std::to_string(id));
}

// The running game's next box, answered by a click on its first button.
inline ::testing::AssertionResult AnswerGameBox(CPlayedProgram& program) {
  CGameMenu* menu = GetInGameInterface().Menu();
  if (!menu || !program.Until([&] { return !menu->MessageBoxes().empty(); }, 200))
    return ::testing::AssertionFailure() << "no box came";
  return program.player->Click(*menu->MessageBoxes().front().box->GetButton(0));
}

// A free game from the main menu, into the running game, its welcome and the prologue's
// mission answered.
inline ::testing::AssertionResult StartFreeGame(CPlayedProgram& program) {
  if (auto r = ClickPlank(program, CMainMenu::PAGE_MAIN, CMainMenu::BUTTON_FREE_GAME); !r) return r;
  if (auto r = ClickPlank(program, CMainMenu::PAGE_NEW_GAME, CMainMenu::BUTTON_START); !r) return r;
  if (!program.Until([&] { return program.server->CurrentClient() == GetMainGame(); }, 20000))
    return ::testing::AssertionFailure() << "the game did not start";
  if (auto r = AnswerGameBox(program); !r) return r << " (the welcome)";
  return AnswerGameBox(program) << " (the prologue's mission)";
}

// The quick save chosen on the save and load page (from the page given) by a click on its row,
// and loaded.
inline ::testing::AssertionResult LoadQuickSave(CPlayedProgram& program, uint32_t fromPage) {
  if (auto r = ClickPlank(program, fromPage, CMainMenu::BUTTON_SAVE_LOAD); !r) return r;
  if (!program.Until([&] { return MainMenu()->Page() == CMainMenu::PAGE_SAVE_LOAD && MainMenu()->SaveLoad(); }, 600))
    return ::testing::AssertionFailure() << "no save and load page";
  CScrollListEntry* quick = nullptr;
  for (CScrollListEntry* entry : MainMenu()->SaveLoad()->Entries())
    if (static_cast<CSavegameListItem*>(entry)->name == "Quick save") quick = entry;
  if (!quick) return ::testing::AssertionFailure() << "no quick save listed";
  if (!program.Until([&] { return !MainMenu()->Board()->IsBusy(); }, 600))
    return ::testing::AssertionFailure() << "the menu never rested";
  if (auto r = program.player->Click(*quick->drawable); !r) return r;
  return ClickPlank(program, CMainMenu::PAGE_SAVE_LOAD, CMainMenu::BUTTON_LOAD);
}

}  // namespace play
