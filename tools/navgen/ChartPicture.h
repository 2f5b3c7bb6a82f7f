#pragma once
// The picture of the generated chart for the documentation: land, sea, water that
// counts as land, the route nodes, the routes between towns, and the towns with their
// names.

#include "NavFiles.h"
#include "NavGrid.h"
#include "NodePlanner.h"
#include "Simulation/Map/MapPos.h"
#include "TownTable.h"

#include <string>
#include <vector>

namespace navgen {

struct SChartPictureInput {
    const CNavGrid* rawMask = nullptr; // as the coastline data gives it
    const CNavGrid* grid = nullptr;    // what ships may use
    const SGraph* graph = nullptr;
    const std::vector<STown>* towns = nullptr;
    const std::vector<std::vector<CMapPos>>* routes = nullptr; // drawn faintly, in map units
    int gameTowns = 60;                // towns below this number exist from the start
    std::string fontPath;
    std::string title;
};

// An 8-bit RGB PNG image of the chart at one pixel per cell; throws on a font fault.
Bytes DrawChartPicture(const SChartPictureInput& in);

// PNG encoding of an RGB buffer (rows top to bottom).
Bytes EncodePng(int width, int height, const std::vector<uint8_t>& rgb);

} // namespace navgen
