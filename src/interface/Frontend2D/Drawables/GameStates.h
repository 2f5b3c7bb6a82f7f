#pragma once
// The program's game states as the interface reaches them: the main-game state, on which the
// running game's screens install their input filters and through which the menus pause and
// resume the game, and the start menu's main menu, which the game menu opens over the game.
// The program connects both at static initialisation, so that they stand whenever it is part
// of the program; without it (the interface's own tests) a test connects its own, and a caller
// skips what is absent.

#include <functional>

#include "plexa/SkarnelClient.h"

class CMainMenu;

class IMainGameState : public NPlexa::CW32SkarnelClient {
 public:
  // The menus pause and resume the game through these.
  virtual void ResumeGame() = 0;
  virtual void PauseGame() = 0;
  virtual bool IsGameRunning() const = 0;
  // 0 1024 x 768, 1 1280 x 1024, another value the server's 800 x 600.
  virtual int GetDisplaySize() const = 0;
  // The window drawn again into the frame on screen, its tooltip gone, and not presented: a
  // picture taken of the screen next shows no tooltip. Nothing of the game moves on.
  virtual void RedrawWithoutTooltip() {}
};

struct SGameStates {
  // The main-game state, made on first use.
  std::function<IMainGameState*()> mainGame;
  // The start menu's one main menu; null before the start menu's first entry.
  std::function<CMainMenu*()> frontEnd;
};

SGameStates& GetGameStates();
// The main-game state; null without one.
IMainGameState* GetMainGameState();
