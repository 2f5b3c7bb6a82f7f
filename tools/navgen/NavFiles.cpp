/*
 * Serialises the generator's grid, route nodes, distance and next-node tables, junction table and
 * town distances into byte images, each field low byte first. It then loads the first four images
 * into the game's CNavData, so every line test and route the generator measures comes from the
 * game's own code. The helpers in the anonymous namespace append bytes, and PutU16 throws rather
 * than truncate a value. SightFile needs a CNavData that is already loaded, and GameNavData is the
 * way to get one.
 */
#include "NavFiles.h"

#include "Simulation/Map/NavData.h"
#include "NodePlanner.h"

#include <stdexcept>

namespace navgen {

namespace {

void PutU8(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)); }
void PutU16(Bytes& b, uint32_t v)
{
    if (v > 0xFFFF)
        throw std::logic_error("value does not fit 16 bits");
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void PutU32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

} // namespace

Bytes NavMatrixFile(const CNavGrid& grid)
{
    Bytes b;
    PutU16(b, uint32_t(grid.Width()));
    PutU16(b, uint32_t(grid.Height()));
    const size_t cells = size_t(grid.Width()) * grid.Height();
    // One bit per cell in row-major order, high bit first: cell 0 is bit 0x80 of byte 0 and cell 9
    // is bit 0x40 of byte 1. A 3x3 grid takes (9 + 7) / 8 = 2 bytes, and the last seven bits stay
    // zero.
    Bytes bits((cells + 7) / 8, 0);
    for (size_t i = 0; i < cells; ++i)
        if (grid.Cells()[i])
            bits[i >> 3] = uint8_t(bits[i >> 3] | (0x80u >> (i & 7)));
    b.insert(b.end(), bits.begin(), bits.end());
    return b;
}

Bytes NavVecFile(const std::vector<SCell>& nodes)
{
    Bytes b;
    PutU16(b, uint32_t(nodes.size()));
    // A second 16-bit field, always zero, completes the four-byte header ahead of the x, y pairs.
    PutU16(b, 0);
    for (const SCell& c : nodes) {
        PutU16(b, uint32_t(c.x));
        PutU16(b, uint32_t(c.y));
    }
    return b;
}

Bytes MatrixIntFile(const SGraph& graph)
{
    Bytes b;
    // Each of the n*n entries takes six bytes: the 32-bit distance, then the 16-bit next node,
    // interleaved in row-major order.
    b.reserve(graph.dist.size() * 6);
    for (size_t i = 0; i < graph.dist.size(); ++i) {
        PutU32(b, graph.dist[i]);
        PutU16(b, graph.next[i]);
    }
    return b;
}

Bytes JunctionFile(const CJunctionTable& junctions)
{
    Bytes b;
    // Columns and rows get one byte each, since PutU8 keeps only the low eight bits; the 32-bit
    // stride and the raw table bytes follow.
    PutU8(b, uint32_t(junctions.Cols()));
    PutU8(b, uint32_t(junctions.Rows()));
    PutU32(b, uint32_t(junctions.Stride()));
    b.insert(b.end(), junctions.Bytes().begin(), junctions.Bytes().end());
    return b;
}

Bytes TownDistanceFile(const std::vector<uint16_t>& table)
{
    Bytes b;
    for (uint16_t v : table)
        PutU16(b, v);
    return b;
}

Bytes SightFile(const CNavData& nav, int threads)
{
    // Each area owns 4 * SightWords() words of one flat buffer, so every thread writes only its
    // own slice and needs no locking.
    const size_t words = 4 * nav.SightWords();
    std::vector<uint64_t> sets(size_t(nav.GetSightAreaCount()) * words);
    ParallelFor(int(nav.GetSightAreaCount()), threads,
                [&](int area) { nav.ComputeAreaSight(uint32_t(area), &sets[size_t(area) * words]); });
    return nav.MakeSightImage(sets);
}

std::unique_ptr<CNavData> GameNavData(const CNavGrid& grid, const CJunctionTable* junctions, const SGraph* graph)
{
    if (junctions && junctions->Shift() != CNavData::kBlockShift)
        throw std::invalid_argument("GameNavData: the game's junction blocks are 64 cells wide");
    const Bytes matrix = NavMatrixFile(grid);
    // Without a graph the node image still has its header, with a count of zero, while the table
    // image stays empty.
    const Bytes nodes = NavVecFile(graph ? graph->nodes : std::vector<SCell>{});
    const Bytes table = graph ? MatrixIntFile(*graph) : Bytes{};
    const Bytes junctionFile = junctions ? JunctionFile(*junctions) : Bytes{};
    // The span views junctionFile, which must outlive the LoadFromImages call below.
    const std::span<const uint8_t> junctionImage(junctionFile);
    auto nav = std::make_unique<CNavData>();
    if (!nav->LoadFromImages(matrix, nodes, table, junctions ? &junctionImage : nullptr))
        throw std::runtime_error("the game refuses the navigation data: " + nav->GetLoadError());
    return nav;
}

} // namespace navgen
