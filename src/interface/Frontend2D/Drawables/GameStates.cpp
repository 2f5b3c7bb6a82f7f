/*
 * Keeps one SGameStates for the process, made on first use, and asks its main-game hook for the
 * state, giving null while that hook is unset.
 */
#include "Frontend2D/Drawables/GameStates.h"

SGameStates& GetGameStates() {
  static SGameStates states;
  return states;
}

IMainGameState* GetMainGameState() {
  const SGameStates& states = GetGameStates();
  return states.mainGame ? states.mainGame() : nullptr;
}
