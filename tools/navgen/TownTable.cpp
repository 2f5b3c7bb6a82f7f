/*
 * Reads the tab-separated place table into STown records, checking the column count, the
 * numbering, the names and the site prefix, and then puts each record on a coastal water cell of
 * the grid. ReadTownTable supplies the lon and lat that SnapTowns reads before it writes cell and
 * snapKm. SnapTowns works in vector order, so an earlier entry claims a cell and later ones settle
 * on the next best free cell.
 */
#include "TownTable.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <set>
#include <sstream>
#include <stdexcept>

namespace navgen {

SCell SChartFrame::CellOf(double lon, double lat) const
{
    // floor rather than int truncation keeps points west or north of the frame outside it: 0.01
    // degrees west of the edge is -0.31 cells, which floors to -1 where truncation would give 0.
    return {int(std::floor((lon - west) / CellWidthDeg())), int(std::floor((north - lat) / CellHeightDeg()))};
}

std::vector<STown> ReadTownTable(const std::string& path, int expectedCount)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open town table " + path);
    std::vector<STown> towns;
    std::string line;
    // lineNo also counts skipped blank and comment lines, so an error names the file's real line.
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cols;
        std::stringstream ss(line);
        for (std::string col; std::getline(ss, col, '\t');)
            cols.push_back(col);
        auto fail = [&](const std::string& why) {
            throw std::runtime_error(path + ":" + std::to_string(lineNo) + ": " + why);
        };
        if (cols.size() != 5)
            fail("expected 5 tab-separated columns");
        STown t;
        // stoi and stod throw invalid_argument or out_of_range, both logic_errors; fail's
        // runtime_error passes through this handler unchanged.
        try {
            size_t used = 0;
            t.number = std::stoi(cols[0], &used);
            if (used != cols[0].size())
                fail("bad town number");
            t.lon = std::stod(cols[2], &used);
            if (used != cols[2].size())
                fail("bad longitude");
            t.lat = std::stod(cols[3], &used);
            if (used != cols[3].size())
                fail("bad latitude");
        } catch (const std::logic_error&) {
            fail("bad number");
        }
        t.name = cols[1];
        t.site = cols[4];
        // The number must equal the record's index, so towns[i] is always town number i.
        if (t.number != int(towns.size()))
            fail("towns must be listed by number from 0 without gaps");
        if (t.name.empty() || t.site.empty())
            fail("name and site must not be empty");
        // rfind at position 0 is a starts-with test.
        if (t.site.rfind("real:", 0) != 0 && t.site.rfind("invented:", 0) != 0)
            fail("the site must begin with \"real:\" or \"invented:\"");
        towns.push_back(std::move(t));
    }
    if (int(towns.size()) != expectedCount)
        throw std::runtime_error(path + ": expected " + std::to_string(expectedCount) + " towns, found " +
                                 std::to_string(towns.size()));
    return towns;
}

void SnapTowns(const CNavGrid& grid, const SChartFrame& frame, std::vector<STown>& towns, int maxRadius)
{
    std::set<std::pair<int, int>> taken;
    const double kmPerDegLat = 110.57;
    for (STown& t : towns) {
        // A degree of longitude shrinks with latitude: at 20 N it is 111.32 * 0.940, about 104.6
        // km.
        const double kmPerDegLon = 111.32 * std::cos(t.lat * std::numbers::pi / 180.0);
        const double cellW = frame.CellWidthDeg() * kmPerDegLon, cellH = frame.CellHeightDeg() * kmPerDegLat;
        // Position of the place in cell units (cell centres at +0.5).
        const double px = (t.lon - frame.west) / frame.CellWidthDeg();
        const double py = (frame.north - t.lat) / frame.CellHeightDeg();
        const SCell home = frame.CellOf(t.lon, t.lat);
        double best = std::numeric_limits<double>::infinity();
        SCell bestCell{-1, -1};
        for (int y = home.y - maxRadius; y <= home.y + maxRadius; ++y)
            for (int x = home.x - maxRadius; x <= home.x + maxRadius; ++x) {
                const SCell c{x, y};
                if (!grid.IsCoastalWater(c) || taken.count({x, y}))
                    continue;
                // Ground distance from the candidate cell's centre to the exact given point.
                const double dx = (x + 0.5 - px) * cellW, dy = (y + 0.5 - py) * cellH;
                const double d = std::sqrt(dx * dx + dy * dy);
                if (d < best) { // scan order breaks ties: northernmost, then westernmost
                    best = d;
                    bestCell = c;
                }
            }
        if (bestCell.x < 0)
            throw std::runtime_error("no coastal sea cell near town " + t.name);
        t.cell = bestCell;
        t.snapKm = best;
        // Recording the cell makes every later town skip it.
        taken.insert({bestCell.x, bestCell.y});
    }
}

} // namespace navgen
