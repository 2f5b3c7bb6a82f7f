#pragma once
// The running game's duel page: made on its first show, started for the current battle, asked
// whether its duel is over, and destroyed with the game screen's pages.

#include <memory>

#include "Simulation/Templates/Handles.h"

class CFencingScreen;

// Showing makes the page when needed and starts the battle's duel on it; hiding hides it (and so
// releases its duel).
void ShowFencingPage(bool show, CBattleHandle battle);
// Only the view drawable, as the in-game main menu covers and uncovers the game.
void ShowFencingView(bool show);
// The page's start step: the help or the countdown.
void BeginFencingDuel();
bool IsFencingDuelFinished();
void DestroyFencingPage();
// The page, or none before its first show.
CFencingScreen* GetFencingPage();
