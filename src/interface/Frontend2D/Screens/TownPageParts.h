#pragma once
// The message book with the world's messages, and the pages of the town's construction,
// business, residential and palace windows and the tavern's gambling table, as the game menu and the interface bar make them (GameMenuParts.h).

struct SGameMenuParts;

void RegisterTownPages(SGameMenuParts& parts);
void UnregisterTownPages(SGameMenuParts& parts);
