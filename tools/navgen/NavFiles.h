#pragma once
// Byte images of the files the generator writes, little-endian field by field, and the
// game's own navigation data read from those images: every line test and route the
// generator measures is the game's.

#include "LineRule.h"
#include "NavGrid.h"
#include "NodePlanner.h"
#include "TownTable.h"
#include "Simulation/Map/MapPos.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CNavData;

namespace navgen {

inline CMapPos ToGame(SCell c) { return CMapPos(int16_t(c.x), int16_t(c.y)); }

using Bytes = std::vector<uint8_t>;

Bytes NavMatrixFile(const CNavGrid& grid);                // "NavData/nav_matrix.dat"
Bytes NavVecFile(const std::vector<SCell>& nodes);        // "NavData/nav_vec.dat"
Bytes MatrixIntFile(const SGraph& graph);                 // "NavData/matrix_int.dat"
Bytes JunctionFile(const CJunctionTable& junctions);      // "NavData/nav_junctions.dat"
Bytes TownDistanceFile(const std::vector<uint16_t>& table); // "data/TownDistances.ini", raw u16 table
// "NavData/nav_sight.dat": the node sight of the loaded data, its areas shared out over threads.
Bytes SightFile(const CNavData& nav, int threads);

// The game's navigation data over the grid, with the junction table (all blocks open when
// null) and the graph (no nodes when null). Throws std::runtime_error when the game refuses
// the data, and std::invalid_argument for a junction table of another block size.
std::unique_ptr<CNavData> GameNavData(const CNavGrid& grid, const CJunctionTable* junctions, const SGraph* graph);

} // namespace navgen
