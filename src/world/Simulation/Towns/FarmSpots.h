#pragma once
// Where a farm of a town can grow, read from the house-map cells around one of its blocks:
// the twelve neighbour directions a new 6 × 6 block may take, how well a block at a cell fits
// beside the farm's houses, and the one spot that completes a farm of three houses.

#include <cstdint>

#include "Simulation/Towns/HouseMap.h"

namespace NFarmSpots {
inline constexpr int32_t kDirections = 12;

// The cell offset of direction d beside a farm block whose column has the given parity.
int32_t RowOffset(int32_t direction, bool oddColumn);
int32_t ColumnOffset(int32_t direction);
// The 12-bit set of open directions around the farm block at the cell.
uint16_t FreeFarmDirections(const CHouseMap& map, uint8_t row, uint8_t column);
// How well a new block at the cell fits a farm of `number` houses (0: not at all).
int32_t FarmBlockWeight(const CHouseMap& map, int32_t row, int32_t column, uint8_t number);
// The spot beside a farm of three houses whose main house stands at the cell; the cell is
// replaced by the spot when one is found.
bool FindFarmSpotBeside(const CHouseMap& map, uint8_t& row, uint8_t& column);

// A cell from walk coordinates; false when it lies outside the grid.
bool CellOfWalk(int32_t x, int32_t y, uint8_t& row, uint8_t& column);
// Whether every cell of the 6 × 6 block anchored at the cell lies inside the grid with a code
// below `limit`.
bool BlockBelow(const CHouseMap& map, uint8_t row, uint8_t column, uint8_t limit);
}  // namespace NFarmSpots
