#pragma once
// Byte images of the files the generator writes, little-endian field by field.

#include "LineRule.h"
#include "NavGrid.h"
#include "NodePlanner.h"
#include "TownTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace navgen {

using Bytes = std::vector<uint8_t>;

Bytes NavMatrixFile(const CNavGrid& grid);                // "NavData/nav_matrix.dat"
Bytes NavVecFile(const std::vector<SCell>& nodes);        // "NavData/nav_vec.dat"
Bytes MatrixIntFile(const SGraph& graph);                 // "NavData/matrix_int.dat"
Bytes JunctionFile(const CJunctionTable& junctions);      // "NavData/nav_junctions.dat"
Bytes TownDistanceFile(const std::vector<uint16_t>& table); // "data/TownDistances.ini", raw u16 table

// Replaces (or appends) section [AnfahrPos] of an ini text, keeping everything else.
// Each town's position is its cell's middle in map units.
std::string MergeApproachSection(const std::string& iniText, const std::vector<STown>& towns);

} // namespace navgen
