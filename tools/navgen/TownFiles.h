#pragma once
// The position tables of the sea chart, written from the navigation mask and the place
// tables: "Data/verstecke.ini" (the hiding places at sea, the towns' approach points, the
// towns' buttons on the new-game map) and "Data/Piratenverstecke.ini" (the pirates' nests).

#include "NavGrid.h"
#include "TownTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace navgen {

using Bytes = std::vector<uint8_t>;

// The land mask of "NavData/nav_matrix.dat" (u16 width, u16 height, one bit per cell, most
// significant first); throws std::runtime_error for an image of the wrong size.
CNavGrid ReadNavMatrix(const Bytes& image);

inline constexpr int kHidingPlaces = 128;
// The hiding-place entries a new game keeps for the treasures.
inline constexpr int kTreasureEntries[21] = {5, 13, 16, 21, 36, 44, 48, 50, 54, 62, 70, 73, 89, 95, 96, 106, 107, 113, 117, 118, 119};
// Open water: at least this many cells to the nearest land.
inline constexpr int kOpenWaterCells = 4;
// No hiding place lies nearer a town than this (cells); a treasure place is farther still.
inline constexpr int kTownMarginCells = 25;
inline constexpr int kTreasureMarginCells = 60;
// Buttons of the new-game map stay this far apart (map units).
inline constexpr int kButtonSpacing = 120;
// Towns 60 to 75 can be founded during play: four each carry the founding codes 1 to 4.
inline constexpr int kFirstFoundingTown = 60;

// The hiding places in navigation cells, spread over the chart in index order (each entry as
// far as possible from those before it), the treasure entries far from every town.
std::vector<SCell> MakeHidingPlaces(const CNavGrid& grid, const std::vector<STown>& towns);

// The town buttons of the new-game map in map units: each town's position, pushed apart from
// its neighbours until no two lie closer than kButtonSpacing.
std::vector<SCell> MakeButtonPositions(const std::vector<STown>& towns, int chartWidth, int chartHeight);

// The founding code of a town number (0 for the towns of a new game).
int FoundingCode(int number);

// A pirates' nest: the harbour side of its island (0 north, 1 east, 2 south, 3 west, the
// side the approach lies on) and the land cell of the hideout next to its approach.
struct SNest {
    int side = 0;
    SCell hideout;
};
SNest FindNest(const CNavGrid& grid, SCell approach);

// The pirates' nests keep away from the towns and from each other (map units), and at least
// this many stay on the chart.
inline constexpr int kNestMarginUnits = 150;
inline constexpr int kMinNests = 24;
// How far (cells) a nest's approach may move from its place in the table to meet the margins.
inline constexpr int kNestSearchCells = 40;

// The water cells a route from the first town reaches (a flood over water to all eight
// neighbours, as a route may cut a corner).
std::vector<uint8_t> ReachableWater(const CNavGrid& grid, const std::vector<STown>& towns);
// Moves each nest's approach to the nearest reachable water cell within kNestSearchCells that
// has land beside it and keeps the margins to the towns and to the nests placed before it;
// a nest with no such cell is dropped. Throws std::runtime_error when fewer than kMinNests stay.
std::vector<STown> PlaceNests(const CNavGrid& grid, const std::vector<STown>& towns, const std::vector<STown>& nests);

// The two ini files, from snapped towns and nests.
std::string VersteckeIni(const CNavGrid& grid, const std::vector<STown>& towns);
std::string PiratenversteckeIni(const CNavGrid& grid, const std::vector<STown>& nests);

// Reads the place tables under `root` (tools/navgen/towns.tsv, hideouts.tsv), snaps the towns
// and then the nests to the grid's coast and gives both files by their path under root.
struct STownFiles {
    std::vector<STown> towns;
    std::vector<STown> nests;
    std::string verstecke;
    std::string piratenverstecke;
};
STownFiles MakeTownFiles(const CNavGrid& grid, const std::string& root);

inline constexpr int kTownCount = 76;
inline constexpr int kNestCount = 30;

} // namespace navgen
