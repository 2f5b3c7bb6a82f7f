#pragma once
// The message book with the world's messages, and the pages of the town's business, residential
// and palace windows, as the game menu and the interface bar make them (GameMenuParts.h).

struct SGameMenuParts;

void RegisterTownPages(SGameMenuParts& parts);
void UnregisterTownPages(SGameMenuParts& parts);
