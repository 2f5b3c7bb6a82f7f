#pragma once
// The town input table (towns.tsv) and the placement of each town on a sea cell.

#include "NavGrid.h"

#include <string>
#include <vector>

namespace navgen {

// The chart's geographic frame: 1216 x 960 cells over 98 W .. 59 W, 8 N .. 31 N,
// row 0 in the north.
struct SChartFrame {
    double west = -98.0, east = -59.0, south = 8.0, north = 31.0;
    int width = 1216, height = 960;
    double CellWidthDeg() const { return (east - west) / width; }
    double CellHeightDeg() const { return (north - south) / height; }
    // Cell holding a geographic point (may lie outside the grid).
    SCell CellOf(double lon, double lat) const;
    double LonOf(double x) const { return west + x * CellWidthDeg(); }
    double LatOf(double y) const { return north - y * CellHeightDeg(); }
};

struct STown {
    int number = 0;
    std::string name;
    double lon = 0, lat = 0;
    std::string site;
    SCell cell;             // where the town lies after snapping
    double snapKm = 0;      // how far that is from the given coordinates
};

// Reads the table; throws std::runtime_error naming the line of any fault.
std::vector<STown> ReadTownTable(const std::string& path, int expectedCount);

// Moves every town to the nearest water cell beside land (distance measured on the
// ground at the town's latitude), never onto a cell an earlier town already holds.
void SnapTowns(const CNavGrid& grid, const SChartFrame& frame, std::vector<STown>& towns, int maxRadius = 120);

} // namespace navgen
