#pragma once
// The logbook's and the chronicle's pages, registered with the game menu by the first key of
// their tabs while the running game's interface is connected.

struct SGameMenuParts;

void RegisterLogbookPages(SGameMenuParts& parts);
void UnregisterLogbookPages(SGameMenuParts& parts);
