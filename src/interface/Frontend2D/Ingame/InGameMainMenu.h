#pragma once
// The in-game main menu the game menu opens over the paused game: the start menu's one main
// menu on its in-game page. The main game steps that menu while it is open over the game, so
// this step does nothing; the game menu closes it once the player is back in the game. Leaving
// the game, a failed load over it and quitting end the main game from inside the menu: the
// start menu closes it then, so it is left alone here.

#include "Frontend2D/Ingame/GameMenuParts.h"

class CMainMenu;

class CInGameMainMenu : public IInGameMainMenu {
 public:
  void Open(bool inGame, bool saveAllowed, bool loadAllowed) override;
  void Close() override;
  void Logic() override {}
  // Back in the game, or the menu is not open at all (it could not open): nothing is left to
  // wait for. A menu that lost its game to a failed load stays until it leaves for the start
  // menu.
  bool IsCloseRequested() const override;

 private:
  static CMainMenu* Menu();
};
