#pragma once
// The town plots: for each of the 76 towns a house map drawn from the real coast around the
// town's place on the sea chart (the navigation mask), and for the four pirates' hideouts an
// island with its harbour on the side its name gives. Every plot has its water, shore and
// building land, the sites of the fixed buildings, the market with its stall slots, ten tower
// sites along the shore, berths in the water, two gates inland and room for a whole town.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Simulation/Towns/HouseMap.h"

namespace plotgen {

// The navigation mask: width × height cells, 1 = land.
struct SNavMask {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> land;
  bool IsLand(int x, int y) const { return x < 0 || y < 0 || x >= width || y >= height || land[y * width + x]; }
};

// Reads "nav_matrix.dat"; throws std::runtime_error when the file is not one.
SNavMask ReadNavMask(const std::vector<uint8_t>& bytes);
// The town positions (map units) of the section [AnfahrPos] of "verstecke.ini", by number.
std::vector<std::pair<int, int>> ReadTownPositions(const std::string& ini);

// The sea side and ship side of a town at a sea-chart position (map units, 4 per mask cell).
void FindSides(const SNavMask& mask, int x, int y, uint8_t& seaSide, uint8_t& shipSide);
// The plot of town `number` at its position, and of hideout kind 0-3 (N, O, S, W); `range` is
// the farthest range of a ship's guns in a harbour battle (GunRange), which the tower sites keep.
CHouseMap MakeTownPlot(const SNavMask& mask, int number, int x, int y, float range);
CHouseMap MakeHideoutPlot(int kind, float range);
// The plot files: name ("towns/<name>_Stadtplatz.tow") to the version-9 record.
std::map<std::string, std::vector<uint8_t>> MakeAllPlots(const SNavMask& mask,
                                                         const std::vector<std::pair<int, int>>& towns, float range);

}  // namespace plotgen
