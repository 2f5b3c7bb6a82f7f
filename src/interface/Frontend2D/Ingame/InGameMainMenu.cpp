#include "Frontend2D/Ingame/InGameMainMenu.h"

#include "Frontend2D/Drawables/GameStates.h"
#include "Frontend2D/MainMenu/MainMenu.h"

CMainMenu* CInGameMainMenu::Menu() {
  const SGameStates& states = GetGameStates();
  return states.frontEnd ? states.frontEnd() : nullptr;
}

void CInGameMainMenu::Open(bool inGame, bool saveAllowed, bool loadAllowed) {
  if (CMainMenu* menu = Menu()) menu->Open(inGame, saveAllowed, loadAllowed);
}

void CInGameMainMenu::Close() {
  // Closing a menu that is still at work would pull it away under its own step.
  if (CMainMenu* menu = Menu(); menu && menu->IsOpen() && menu->IsInGame() && menu->IsBackToGameDone()) menu->Close();
}

bool CInGameMainMenu::IsCloseRequested() const {
  const CMainMenu* menu = Menu();
  return !menu || !menu->IsOpen() || menu->IsBackToGameDone();
}
