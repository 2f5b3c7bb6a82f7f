#include "TownFiles.h"

#include "Hash.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace navgen {

namespace {

int64_t DistSq(SCell a, SCell b)
{
    const int64_t dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

int64_t NearestTownSq(SCell c, const std::vector<STown>& towns)
{
    int64_t best = std::numeric_limits<int64_t>::max();
    for (const STown& t : towns)
        best = std::min(best, DistSq(c, t.cell));
    return best;
}

SCell MapUnits(SCell cell) { return {cell.x * 4 + 2, cell.y * 4 + 2}; }

void Section(std::ostringstream& out, const char* name, const char* comment, const std::vector<SCell>& pos,
             const std::vector<int>& kinds, const std::vector<std::string>& names)
{
    out << "[" << name << "]\n" << comment << "Anzahl=" << pos.size() << "\n";
    for (size_t i = 0; i < pos.size(); ++i) {
        if (!names.empty())
            out << "; " << names[i] << "\n";
        out << "Pos" << i << "=" << pos[i].x << "," << pos[i].y << "," << kinds[i] << "\n";
    }
}

} // namespace

CNavGrid ReadNavMatrix(const Bytes& image)
{
    if (image.size() < 4)
        throw std::runtime_error("nav_matrix.dat: no header");
    const int w = image[0] | image[1] << 8, h = image[2] | image[3] << 8;
    const size_t cells = size_t(w) * size_t(h);
    if (w == 0 || h == 0 || image.size() != 4 + (cells + 7) / 8)
        throw std::runtime_error("nav_matrix.dat: the size does not match its header");
    std::vector<uint8_t> land(cells);
    for (size_t i = 0; i < cells; ++i)
        land[i] = (image[4 + (i >> 3)] >> (7 - (i & 7))) & 1;
    CNavGrid grid(w, h, std::move(land));
    grid.BuildSpanIndex();
    return grid;
}

std::vector<SCell> MakeHidingPlaces(const CNavGrid& grid, const std::vector<STown>& towns)
{
    const std::vector<float> clearance = grid.Clearance();
    const int64_t townMargin = int64_t(kTownMarginCells) * kTownMarginCells;
    const int64_t treasureMargin = int64_t(kTreasureMarginCells) * kTreasureMarginCells;
    constexpr int kStep = 24;
    struct SCandidate {
        SCell cell;
        bool farFromTowns;
        bool taken;
    };
    std::vector<SCandidate> candidates;
    for (int gy = 0; gy < grid.Height(); gy += kStep)
        for (int gx = 0; gx < grid.Width(); gx += kStep) {
            // The hash keeps the candidate grid from being a regular lattice.
            const uint32_t h = tools::Hash(uint32_t(gy * grid.Width() + gx));
            const SCell c{gx + int(h % kStep), gy + int((h >> 8) % kStep)};
            if (!grid.IsWater(c) || clearance[size_t(grid.Index(c.x, c.y))] < float(kOpenWaterCells))
                continue;
            const int64_t town = NearestTownSq(c, towns);
            if (town < townMargin)
                continue;
            candidates.push_back({c, town >= treasureMargin, false});
        }
    std::vector<bool> treasure(kHidingPlaces, false);
    for (int i : kTreasureEntries)
        treasure[size_t(i)] = true;
    std::vector<SCell> chosen;
    for (int i = 0; i < kHidingPlaces; ++i) {
        // The free candidate farthest from every place chosen so far (the first on ties).
        int best = -1;
        int64_t bestSq = -1;
        for (size_t k = 0; k < candidates.size(); ++k) {
            const SCandidate& c = candidates[k];
            if (c.taken || (treasure[size_t(i)] && !c.farFromTowns))
                continue;
            int64_t nearest = std::numeric_limits<int64_t>::max();
            for (const SCell& p : chosen)
                nearest = std::min(nearest, DistSq(c.cell, p));
            if (nearest > bestSq) {
                bestSq = nearest;
                best = int(k);
            }
        }
        if (best < 0)
            throw std::runtime_error("not enough open water for the hiding places");
        candidates[size_t(best)].taken = true;
        chosen.push_back(candidates[size_t(best)].cell);
    }
    return chosen;
}

std::vector<SCell> MakeButtonPositions(const std::vector<STown>& towns, int chartWidth, int chartHeight)
{
    // Integer relaxation: every round moves each pair that is too close a small step apart
    // along the line between them, in index order, until no pair is too close.
    std::vector<SCell> pos;
    for (const STown& t : towns)
        pos.push_back(MapUnits(t.cell));
    const int64_t minSq = int64_t(kButtonSpacing) * kButtonSpacing;
    for (int round = 0; round < 400; ++round) {
        bool moved = false;
        for (size_t a = 0; a < pos.size(); ++a)
            for (size_t b = a + 1; b < pos.size(); ++b) {
                const int64_t d2 = DistSq(pos[a], pos[b]);
                if (d2 >= minSq)
                    continue;
                int64_t dx = pos[b].x - pos[a].x, dy = pos[b].y - pos[a].y;
                if (dx == 0 && dy == 0)
                    dy = 1;
                // Small steps keep the towns in their order on the map.
                const int64_t len = std::max(std::abs(dx), std::abs(dy));
                const int step = kButtonSpacing / 10;
                const int sx = int(dx * step / len), sy = int(dy * step / len);
                pos[a].x -= sx, pos[a].y -= sy;
                pos[b].x += sx, pos[b].y += sy;
                moved = true;
            }
        for (SCell& p : pos) {
            p.x = std::clamp(p.x, 8, chartWidth - 9);
            p.y = std::clamp(p.y, 8, chartHeight - 9);
        }
        if (!moved)
            break;
    }
    return pos;
}

int FoundingCode(int number)
{
    // By the part of the chart the site lies in: 1 the Gulf, 2 Florida and Cuba, 3 Hispaniola,
    // Puerto Rico and the Isthmus, 4 the Spanish Main and the Orinoco.
    static const int kCodes[16] = {
        1, 4, 2, 1, // RioGrande, Magdelaine, Carlos, VillaRica
        1, 4, 1, 2, // Valladolid, SanThoma, Otchaqua, Savannah
        2, 2, 3, 3, // SantaClara, Manzanillo, PetitTrou, LosMorillas
        3, 3, 4, 4, // PuertoCabezas, PuertoBello, Riohacha, Barcelona
    };
    return number >= kFirstFoundingTown && number < kFirstFoundingTown + 16 ? kCodes[number - kFirstFoundingTown] : 0;
}

SNest FindNest(const CNavGrid& grid, SCell approach)
{
    // The island lies where the land round the approach is: its harbour faces the approach.
    constexpr int kRadius = 6;
    int64_t sx = 0, sy = 0, n = 0;
    SNest nest;
    int64_t nearest = std::numeric_limits<int64_t>::max();
    for (int y = approach.y - kRadius; y <= approach.y + kRadius; ++y)
        for (int x = approach.x - kRadius; x <= approach.x + kRadius; ++x) {
            if (!grid.Inside(x, y) || !grid.IsLand(x, y))
                continue;
            sx += x - approach.x, sy += y - approach.y, ++n;
            const int64_t d = DistSq(approach, {x, y});
            if (d < nearest) {
                nearest = d;
                nest.hideout = {x, y};
            }
        }
    if (n == 0)
        throw std::runtime_error("a pirates' nest without land beside it");
    // From the land towards the approach.
    const int64_t ox = -sx, oy = -sy;
    if (std::abs(ox) > std::abs(oy))
        nest.side = ox > 0 ? 1 : 3;
    else
        nest.side = oy < 0 ? 0 : 2;
    return nest;
}

std::string VersteckeIni(const CNavGrid& grid, const std::vector<STown>& towns)
{
    std::ostringstream out;
    out << "; The sea-chart position tables of the sea markers and the towns. Written by tools/navgen\n"
           "; (navtowns) from the navigation mask and tools/navgen/towns.tsv; do not edit by hand.\n\n";
    const std::vector<SCell> hiding = MakeHidingPlaces(grid, towns);
    Section(out, "Positionen",
            "; Hiding places on open water: x,y in navigation cells, kind 0. Entries 5, 13, 16, 21, 36,\n"
            "; 44, 48, 50, 54, 62, 70, 73, 89, 95, 96, 106, 107, 113, 117, 118 and 119 are the\n"
            "; treasure places, far from every town.\n",
            hiding, std::vector<int>(hiding.size(), 0), {});
    out << "\n";
    std::vector<SCell> approach;
    std::vector<int> codes;
    std::vector<std::string> names;
    for (const STown& t : towns) {
        approach.push_back(MapUnits(t.cell));
        codes.push_back(FoundingCode(t.number));
        names.push_back(t.name);
    }
    Section(out, "AnfahrPos",
            "; Sea-chart position of each town by town number: x,y in map units; the kind is the\n"
            "; founding code (1-4) of the towns that can only be founded during play, else 0.\n",
            approach, codes, names);
    out << "\n";
    Section(out, "ButtonPos",
            "; Each town's button on the new-game map: x,y in map units, kind 0.\n",
            MakeButtonPositions(towns, grid.Width() * 4, grid.Height() * 4), std::vector<int>(towns.size(), 0), names);
    return out.str();
}

std::string PiratenversteckeIni(const CNavGrid& grid, const std::vector<STown>& nests)
{
    std::ostringstream out;
    out << "; The pirates' nests of the sea chart. Written by tools/navgen (navtowns) from the\n"
           "; navigation mask and tools/navgen/hideouts.tsv; do not edit by hand.\n\n";
    std::vector<SCell> approach, hideout;
    std::vector<int> kinds;
    std::vector<std::string> names;
    for (const STown& t : nests) {
        const SNest nest = FindNest(grid, t.cell);
        approach.push_back(MapUnits(t.cell));
        hideout.push_back(MapUnits(nest.hideout));
        kinds.push_back(nest.side * 2);
        names.push_back(t.name);
    }
    Section(out, "AnfahrPos",
            "; Where a nest's island lies on the chart: x,y in map units; the kind is twice the side\n"
            "; its harbour faces (0 north, 1 east, 2 south, 3 west).\n",
            approach, kinds, names);
    out << "\n";
    Section(out, "PiratenPositionen", "; The hideout on the island beside each approach: x,y in map units, kind 0.\n",
            hideout, std::vector<int>(hideout.size(), 0), names);
    return out.str();
}

std::vector<uint8_t> ReachableWater(const CNavGrid& grid, const std::vector<STown>& towns)
{
    std::vector<uint8_t> reached(size_t(grid.Width()) * grid.Height(), 0);
    if (towns.empty() || !grid.IsWater(towns[0].cell))
        return reached;
    std::vector<SCell> open{towns[0].cell};
    reached[size_t(grid.Index(towns[0].cell.x, towns[0].cell.y))] = 1;
    while (!open.empty()) {
        const SCell c = open.back();
        open.pop_back();
        for (const SCell n : {SCell{c.x + 1, c.y}, SCell{c.x - 1, c.y}, SCell{c.x, c.y + 1}, SCell{c.x, c.y - 1},
                              SCell{c.x + 1, c.y + 1}, SCell{c.x - 1, c.y - 1}, SCell{c.x - 1, c.y + 1}, SCell{c.x + 1, c.y - 1}}) {
            if (!grid.IsWater(n) || reached[size_t(grid.Index(n.x, n.y))])
                continue;
            reached[size_t(grid.Index(n.x, n.y))] = 1;
            open.push_back(n);
        }
    }
    return reached;
}

std::vector<STown> PlaceNests(const CNavGrid& grid, const std::vector<STown>& towns, const std::vector<STown>& nests)
{
    const std::vector<uint8_t> reached = ReachableWater(grid, towns);
    // Margins in map units between cell centres: cells apart times 4.
    const int64_t marginSq = int64_t(kNestMarginUnits) * kNestMarginUnits;
    const auto farFrom = [&](SCell c, const std::vector<STown>& places) {
        for (const STown& p : places)
            if (16 * DistSq(c, p.cell) < marginSq)
                return false;
        return true;
    };
    const auto hasLandBeside = [&](SCell c) {
        for (int y = c.y - 6; y <= c.y + 6; ++y)
            for (int x = c.x - 6; x <= c.x + 6; ++x)
                if (grid.Inside(x, y) && grid.IsLand(x, y))
                    return true;
        return false;
    };
    std::vector<STown> placed;
    for (const STown& nest : nests) {
        SCell best{-1, -1};
        int64_t bestSq = std::numeric_limits<int64_t>::max();
        for (int y = nest.cell.y - kNestSearchCells; y <= nest.cell.y + kNestSearchCells; ++y)
            for (int x = nest.cell.x - kNestSearchCells; x <= nest.cell.x + kNestSearchCells; ++x) {
                const SCell c{x, y};
                const int64_t d = DistSq(c, nest.cell);
                if (d >= bestSq || !grid.IsWater(c) || !reached[size_t(grid.Index(x, y))] || !hasLandBeside(c) ||
                    !farFrom(c, towns) || !farFrom(c, placed))
                    continue;
                best = c;
                bestSq = d;
            }
        if (best.x < 0)
            continue;
        STown moved = nest;
        moved.cell = best;
        placed.push_back(moved);
    }
    if (int(placed.size()) < kMinNests)
        throw std::runtime_error("fewer pirates' nests than a game needs keep their distance");
    return placed;
}

STownFiles MakeTownFiles(const CNavGrid& grid, const std::string& root)
{
    STownFiles files;
    files.towns = ReadTownTable(root + "/tools/navgen/towns.tsv", kTownCount);
    files.nests = ReadTownTable(root + "/tools/navgen/hideouts.tsv", kNestCount);
    // Towns first, so that no nest takes a town's cell and the towns lie where they always did.
    std::vector<STown> all = files.towns;
    all.insert(all.end(), files.nests.begin(), files.nests.end());
    SnapTowns(grid, SChartFrame(), all);
    std::copy(all.begin(), all.begin() + kTownCount, files.towns.begin());
    std::copy(all.begin() + kTownCount, all.end(), files.nests.begin());
    files.verstecke = VersteckeIni(grid, files.towns);
    files.nests = PlaceNests(grid, files.towns, files.nests);
    files.piratenverstecke = PiratenversteckeIni(grid, files.nests);
    return files;
}

} // namespace navgen
