#pragma once
// What the battle dialogs show of a pirates' island: its pirate's flag (the player's own for a
// flagged island) and its pirate's name.

#include <cstdint>
#include <string>

class CPiratesIsland;

std::string PirateFlagImage(const CPiratesIsland& island);
// The name of the pirate of that number; empty for 255 (no pirate).
std::u16string PirateName(uint8_t pirate);
