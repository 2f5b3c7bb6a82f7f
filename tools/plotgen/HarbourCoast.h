#pragma once
// What a harbour battle makes of a town plot: the coast it fights along (the harbour scene's
// coast file, drawn at build time from the plot), where it puts a tower of a tower site, and the
// water a ship of a hull reaches from the open sea. The plot generator places its tower sites by
// them, the town art tool writes the coast, and the tests check the shipped plots with them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Simulation/Towns/HouseMap.h"
#include "vlkext/Coast.h"

class CCoastLine;

namespace plotgen {

// The plot's code and street mark at a point of the town map, the nearest cell's.
std::pair<uint8_t, bool> PlotAt(const CHouseMap& map, int x, int y);
// The point of the town map a ground texel (u, v) of 256 × 256 shows.
int TexelX(int u);
int TexelY(int v);

// The coast of the plot as a harbour battle moved by (shiftX, shiftY) draws it, opened to the
// harbour direction's sea (0 top, 2 right, 4 bottom, 6 left): the coast file's surf quads.
NVlkExt::SCoastFile HarbourCoast(const CHouseMap& map, int32_t shiftX, int32_t shiftY, uint8_t direction);

// The half length of the largest and of the smallest ship's hull (the tower is no ship).
float LargestHalfLength();
float SmallestHalfLength();
// The farthest range of a ship's guns, any shot, as the battle computes it from the battle
// constants file; throws std::runtime_error when the file cannot be read.
float GunRange(const std::string& battleConstantsFile);

// Whether the harbour battle's ground picture of the plot moved by the shift shows land at the
// arena point (its texel's).
bool DrawnLand(const CHouseMap& map, int32_t shiftX, int32_t shiftY, float x, float y);

// The arena point of a tower on a tower site (the house map's row and column), moved with the
// town as the town view shows the battle.
void TowerPoint(SMapPos site, int32_t shiftX, int32_t shiftY, float& x, float& y);

// The water of a harbour battle's arena that a ship of a half length reaches from the open sea
// where the moved town leaves the arena, on a grid of 16 units. The ship's middle keeps clear of
// every piece of the coast where the battle brakes the player's ship hard (one and a half half
// lengths across the piece, past its ends as the battle measures them), and a whole hull length
// inside the arena's edges, where it still has room to turn before it sails out of command.
class CReachedWater {
 public:
  CReachedWater(const CCoastLine& line, float halfLength, int32_t shiftX, int32_t shiftY);
  // From the point to the nearest water reached; a great distance when none is.
  float DistanceTo(float x, float y) const;
  bool Reached(float x, float y) const;

  static constexpr int kStep = 16;
  static constexpr int kColumns = 4352 / kStep, kRows = 3842 / kStep;

 private:
  static size_t Index(int i, int j) { return size_t(j) * kColumns + size_t(i); }
  // Off the coast's corners, which lie on whole units: a point straight below one may be told
  // on land.
  static float X(int i) { return float(i * kStep) + 8.5f; }
  static float Y(int j) { return float(j * kStep) + 8.5f; }

  static constexpr int kBlock = 16;
  static constexpr int kBlockColumns = (kColumns + kBlock - 1) / kBlock, kBlockRows = (kRows + kBlock - 1) / kBlock;
  std::vector<uint8_t> m_reached;
  // Per block of grid points, whether any is reached: a query skips the blocks farther than
  // its best so far.
  std::vector<uint8_t> m_blockReached;
};

}  // namespace plotgen
