/*
 * Checks the navgen node planner on a 128 by 64 sea with a 16-cell-wide island. It checks that the
 * planned graph is one component that passes both the planner's own Verify and the game's nav data
 * constructor, and that the game's FindRoute over that graph goes around the island without
 * crossing land. The fixture plans once per test from three given cells and wraps the result in
 * game nav data. The same corrupted graph must then be refused by both sides.
 */
#include "GridArt.h"
#include "NavFiles.h"
#include "NodePlanner.h"
#include "Simulation/Map/DistanceMap.h"
#include "Simulation/Map/NavData.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace navgen;

// A small sea with an island in the middle, planned the way the real chart is and searched
// with the game's own route search over the planned data.
class NavgenRoutes : public ::testing::Test {
protected:
    // Members are built in declaration order, not in the order written here: m_Junctions reads
    // m_Grid and m_Planner reads both, so moving those fields would hand them unbuilt objects.
    NavgenRoutes()
        : m_Grid(MakeGrid()), m_Junctions(BuildJunctionTable(m_Grid, 6, 100000, 2, nullptr)),
          m_Planner(m_Grid, m_Junctions, Settings())
    {
        SPlanReport report;
        std::string log;
        m_Graph = m_Planner.Plan({{2, 32}, {125, 32}, {64, 2}}, report, log);
        m_Nav = GameNavData(m_Grid, &m_Junctions, &m_Graph);
    }
    static CNavGrid MakeGrid()
    {
        CNavGrid g(128, 64);
        for (int y = 12; y < 52; ++y)
            for (int x = 56; x < 72; ++x)
                g.SetLand(x, y, true);
        g.BuildSpanIndex();
        return g;
    }
    static SPlannerSettings Settings()
    {
        SPlannerSettings s;
        s.threads = 2;
        s.randomSources = 4;
        s.randomTargets = 4;
        return s;
    }
    // Four map units per cell, plus 2 to land in the cell's middle: cell (2, 32) becomes (10,
    // 130), and a shift right by 2 gives the cell back.
    static CMapPos Pos(int cx, int cy) { return CMapPos(int16_t(cx * 4 + 2), int16_t(cy * 4 + 2)); }

    CNavGrid m_Grid;
    CJunctionTable m_Junctions;
    CNodePlanner m_Planner;
    SGraph m_Graph;
    std::unique_ptr<CNavData> m_Nav;
};

TEST_F(NavgenRoutes, PlannedGraphPassesItsOwnChecks)
{
    EXPECT_EQ(m_Graph.components, 1);
    EXPECT_NO_THROW(m_Planner.Verify(m_Graph));
    SGraph broken = m_Graph;
    const size_t n = broken.nodes.size();
    ASSERT_GE(n, 2u);
    broken.next[1] = uint16_t(n); // a next node outside the table
    broken.next[n] = 0;
    EXPECT_THROW(m_Planner.Verify(broken), std::runtime_error);
    EXPECT_THROW(GameNavData(m_Grid, &m_Junctions, &broken), std::runtime_error); // the game refuses it too
    const CJunctionTable small = BuildJunctionTable(m_Grid, 4, 1000, 1, nullptr);
    // A junction table built with other parameters is refused with invalid_argument before any
    // graph is looked at, since none is passed.
    EXPECT_THROW(GameNavData(m_Grid, &small, nullptr), std::invalid_argument);
}

TEST_F(NavgenRoutes, RouteAroundTheIslandStaysOnWater)
{
    CPosList route;
    m_Nav->FindRoute(Pos(2, 32), Pos(125, 32), route);
    ASSERT_GT(route.GetCount(), 2);
    EXPECT_EQ(route[0], Pos(2, 32));
    EXPECT_EQ(route.Back(), Pos(125, 32));
    for (uint16_t i = 1; i < route.GetCount(); ++i) {
        const CMapPos p = route[i - 1], q = route[i];
        // Walks each leg one map unit at a time along its longer axis, so every cell the straight
        // segment passes is sampled; e.g. a leg of 8 by 4 units takes 9 samples.
        const int steps = std::max(std::abs(q.x - p.x), std::abs(q.y - p.y));
        for (int k = 0; k <= steps; ++k) {
            const int x = p.x + (q.x - p.x) * k / std::max(steps, 1);
            const int y = p.y + (q.y - p.y) * k / std::max(steps, 1);
            ASSERT_FALSE(m_Grid.IsLand(x >> 2, y >> 2)) << "leg " << i << " touches land at " << x << "," << y;
        }
    }
    // Around, not much longer than the best way past an end of the island.
    const double best = 4.0 * (std::hypot(54.5, 21) + 16 + std::hypot(54.5, 21));
    // The bound is two diagonal legs to and from an end of the island plus its 16-cell width,
    // times 4 units per cell, with 15% slack.
    EXPECT_LT(CDistanceMap::RouteDistance(route), 1.15 * best);
}
