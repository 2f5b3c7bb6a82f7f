#pragma once
// The warehouse pages (overview, stock, manager), the town dialogs (information and demand),
// the top bar's town panel and the political map, as the game menu and the top bar make them
// (GameMenuParts.h).

struct SGameMenuParts;

void RegisterInfoPages(SGameMenuParts& parts);
void UnregisterInfoPages(SGameMenuParts& parts);
