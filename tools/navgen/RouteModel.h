#pragma once
// The game's route search over the generated data, rebuilt here so that the generator
// can measure the routes the game will produce and write the town distances the game
// would compute itself: snapping to sea, choosing the entry and exit nodes, following
// the next-node table and rounding every corner.

#include "LineRule.h"
#include "NavGrid.h"

#include <cstdint>
#include <vector>

namespace navgen {

struct SMapPos {
    int16_t x = 0;
    int16_t y = 0;
    bool operator==(const SMapPos&) const = default;
};

inline SCell ToCell(SMapPos p) { return {p.x >> 2, p.y >> 2}; }
inline SMapPos FromCell(SCell c) { return {int16_t(c.x * 4), int16_t(c.y * 4)}; }

constexpr uint16_t kNoNode = 0xFFFF;

class CRouteModel {
public:
    CRouteModel(const CNavGrid& grid, const CJunctionTable& junctions) : m_Grid(grid), m_Junctions(junctions) {}

    // dist and next are row-major n x n.
    void SetGraph(std::vector<SCell> nodes, std::vector<uint32_t> dist, std::vector<uint16_t> next);
    const std::vector<SCell>& Nodes() const { return m_Nodes; }
    uint32_t Dist(int s, int g) const { return m_Dist[size_t(s) * m_Nodes.size() + g]; }
    uint16_t Next(int s, int g) const { return m_Next[size_t(s) * m_Nodes.size() + g]; }

    bool LineFree(SCell a, SCell b) const { return IsLineFree(m_Grid, m_Junctions, a, b); }
    // Clamps into the grid and moves onto the first water cell of the ring search.
    bool SnapToSea(SCell& c) const;
    // Entry and exit nodes for a route from a to b; both kNoNode when none is visible.
    void FindBestNodePair(SCell a, SCell b, uint16_t& start, uint16_t& goal) const;
    std::vector<SMapPos> FindRoute(SMapPos from, SMapPos to) const;

    static void AppendRoundedCorner(std::vector<SMapPos>& list, SMapPos prev, SMapPos corner, SMapPos next);
    // Distance in cells as the node search rounds it.
    static uint32_t RoundedDistance(SCell a, SCell b);
    // Sum of the whole parts of the segment lengths, kept in 16 bits like the game's.
    static uint16_t RouteLength(const std::vector<SMapPos>& route);

private:
    const CNavGrid& m_Grid;
    const CJunctionTable& m_Junctions;
    std::vector<SCell> m_Nodes;
    std::vector<uint32_t> m_Dist;
    std::vector<uint16_t> m_Next;
};

uint32_t ISqrt(uint64_t v);

} // namespace navgen
