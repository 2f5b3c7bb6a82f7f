#pragma once
// The running game's sea-battle page: made on its first show, bound to the battle and shown in
// the sea-battle mode (with the selection followed and the zoom keys bound), hidden when the mode
// is left, and destroyed with the game screen's pages.

#include "Simulation/Templates/Handles.h"

class CSeaBattleScreen;
class CSelectionManager;

void ShowSeaBattlePage(bool show, CBattleHandle battle, CSelectionManager* selection);
void DestroySeaBattlePage();
// The page, or none before its first show.
CSeaBattleScreen* GetSeaBattlePage();
// The ship the player steers in the battle, the unset handle without one; the first of the
// player's ships in the battle's places 0 to 9.
CSchiffHandle GetSeaBattlePlayerShip(CBattleHandle battle);
CSchiffHandle GetSeaBattleFirstOwnShip(CBattleHandle battle);
