#pragma once
// The pirates' islands as a whole: their creation at the chart's nests, the home island of a
// pirate convoy, the islands made from convoys, the set of pirate names given, the time of the
// last pirate raid on a town, and the checks after a load. The island object is
// PiratesIsland.h.

#include <cstdint>

#include "Simulation/Map/MapPos.h"
#include "Simulation/Templates/Handles.h"

class CSeaMarkerPosTable;

// An ordinary island at a chosen nest; the unset handle when five ordinary islands exist or
// no nest is free.
CIslandHandle CreatePiratesIsland();
// Ordinary islands until the number for the player's rank exists.
void EnsurePiratesIslandCount(uint8_t rank);
// The home island of a pirate convoy at a position (which may be a new island).
CIslandHandle FindNearestPiratesIsland(const CMapPos& pos);
// A flagged island made from a convoy; the unset handle when the convoy does not exist or no
// free nest lies near it.
CIslandHandle CreateFlaggedIsland(CConvoyHandle convoy, CStadtHandle town, uint8_t mark, uint8_t percent,
                                  uint8_t firstName, uint8_t name);
// A name index 0..29 not given yet (all given: a new round starts).
uint8_t PickIslandName();
// After a load: every island's ships recounted and trimmed to 30, and its daily event.
void CheckPiratesIslandsAfterLoad();
// The time of the last pirate raid on a town (read by the pirates' choice of raids).
void SetLastTownRaidTime();
uint32_t GetLastTownRaidTime();
// The name set and the raid time of a new or cleared game.
void PiratesIslands_Reset();
uint32_t GetPirateNameBits();
void SetPirateNameBits(uint32_t bits);

// The nest counts the choice of a new nest weighs: islands per nest kind 0..7.
uint16_t ChooseNest(const uint32_t (&count)[8]);

// The component's connection of the island table, seams and save part (the program makes it
// when it starts; tests make it themselves).
void PiratesIslands_Connect();
void PiratesIslands_Disconnect();

// The two hideout tables: A the island's approach point, B its hideout on land.
CSeaMarkerPosTable& NestTableA();
CSeaMarkerPosTable& NestTableB();
// The length of the town-number list; island plot numbers follow it.
uint32_t TownNumberListLength();
