#pragma once
// The sea battle's content: its ships in five damage stages with sails in four looks (from the
// hull descriptions), the rocks, marker ring, course marker and muzzle flash, the 15 seas and
// the harbour's reefs around the arena, and the extension's water and particle settings.

#include <string>
#include <utility>
#include <vector>

// Every file as (name below the data folder, bytes).
std::vector<std::pair<std::string, std::string>> SeaBattleFiles();
