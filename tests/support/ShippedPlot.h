#pragma once
// A shipped town plot (data/towns) read into a house map from the source tree, and the battle
// grid the house map fills from it, for the tests and benchmarks over every plot.

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Simulation/Battles/TownGrid.h"
#include "Simulation/Towns/HouseMap.h"
#include "Simulation/Towns/TownNames.h"

#include "support/BuildTree.h"

inline void LoadShippedPlot(uint32_t number, CHouseMap& map) {
  std::ifstream in(SourcePath("data/towns/") + NTownNames::GetName(number) + "_Stadtplatz.tow",
                   std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  MemStream stream(bytes.data(), bytes.size());
  map.Load(stream);
}

inline std::unique_ptr<CTownGrid> ShippedBattleGrid(uint32_t number) {
  CHouseMap map;
  LoadShippedPlot(number, map);
  auto grid = std::make_unique<CTownGrid>();
  map.BuildWalkGrid(*grid, true);
  return grid;
}
