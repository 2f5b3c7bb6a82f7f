#pragma once
// Grids drawn as text for the generator's tests: '#' land, anything else water.

#include "NavGrid.h"

#include <string>
#include <vector>

inline navgen::CNavGrid GridFromArt(const std::vector<std::string>& rows)
{
    const int w = int(rows.front().size()), h = int(rows.size());
    std::vector<uint8_t> land;
    for (const std::string& r : rows)
        for (char c : r)
            land.push_back(c == '#' ? 1 : 0);
    return navgen::CNavGrid(w, h, land);
}

// A w x h water grid with the given land cells.
inline navgen::CNavGrid GridWithLand(int w, int h, const std::vector<navgen::SCell>& land)
{
    navgen::CNavGrid g(w, h);
    for (const auto& c : land)
        g.SetLand(c.x, c.y, true);
    g.BuildSpanIndex();
    return g;
}
