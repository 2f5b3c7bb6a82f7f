/*
 * Checks CRouteModel, navgen's copy of the game's route search. It checks how SnapToSea moves a
 * cell from land onto water and in what ring order, how corners are rounded, and how route lengths
 * are truncated and summed in 16 bits. It also checks how routes and node pairs come out on small
 * grids. The fixture plans a 64 by 64 sea with an island and hands the planned node, distance and
 * next tables to the model through SetGraph before any route is asked for.
 */
#include "GridArt.h"
#include "NodePlanner.h"
#include "RouteModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace navgen;

namespace {

// Starts from a grid whose every cell is 1 (land) and opens the listed cells to water;
// BuildSpanIndex runs after the last SetLand, the order every grid in these tests keeps.
CNavGrid AllLandWith(int w, int h, const std::vector<SCell>& water)
{
    CNavGrid g(w, h, std::vector<uint8_t>(size_t(w) * h, 1));
    for (const auto& c : water)
        g.SetLand(c.x, c.y, false);
    g.BuildSpanIndex();
    return g;
}

} // namespace

// All water cells in the first three cases lie on the Chebyshev ring of radius 3 around (8, 8), so
// only the scan order inside a ring decides. In the fourth case (10, 9) lies on ring 2 and beats
// (5, 5) on ring 3.
TEST(NavgenRouteModel, SnapToSeaScansRingsInTheGamesOrder)
{
    const SCell start{8, 8};
    struct {
        const char* what;
        std::vector<SCell> water;
        SCell expected;
    } cases[] = {
        {"top row before everything", {{5, 5}, {11, 8}, {8, 11}}, {5, 5}},
        {"bottom row before the columns", {{5, 8}, {11, 8}, {8, 11}}, {8, 11}},
        {"left column before the right", {{11, 8}, {5, 8}}, {5, 8}},
        {"the nearer ring wins", {{5, 5}, {10, 9}}, {10, 9}},
    };
    for (const auto& c : cases) {
        const CNavGrid g = AllLandWith(16, 16, c.water);
        const CJunctionTable j = CJunctionTable::AllOpen(16, 16, 3);
        CRouteModel m(g, j);
        SCell cell = start;
        EXPECT_TRUE(m.SnapToSea(cell)) << c.what;
        EXPECT_EQ(cell, c.expected) << c.what;
    }
}

TEST(NavgenRouteModel, SnapToSeaClampsAndStopsOnAGridWithoutWater)
{
    const CNavGrid water(16, 16);
    const CJunctionTable j = CJunctionTable::AllOpen(16, 16, 3);
    CRouteModel m(water, j);
    SCell c{-5, 3};
    // On an all-water grid, (-5, 3) is clamped into the grid and reported as moved, while a cell
    // already on water is left alone and reports false.
    EXPECT_TRUE(m.SnapToSea(c));
    EXPECT_EQ(c, (SCell{0, 3}));
    c = {4, 4};
    EXPECT_FALSE(m.SnapToSea(c));

    const CNavGrid land = AllLandWith(16, 16, {});
    CRouteModel dry(land, j);
    c = {4, 4};
    // With no water anywhere, the search gives up, returns false and leaves the cell unchanged.
    EXPECT_FALSE(dry.SnapToSea(c)); // returns instead of ringing for ever
    EXPECT_EQ(c, (SCell{4, 4}));
}

TEST(NavgenRouteModel, RoundsCornersLikeTheGame)
{
    std::vector<SMapPos> out;
    // A right-angle turn at (40, 0) is replaced by two points, 10 units before and 10 units after
    // the corner.
    CRouteModel::AppendRoundedCorner(out, {0, 0}, {40, 0}, {40, 40});
    EXPECT_EQ(out, (std::vector<SMapPos>{{30, 0}, {40, 10}}));
    out.clear();
    CRouteModel::AppendRoundedCorner(out, {0, 0}, {0, 40}, {0, 80}); // straight on along y: no turn measured
    EXPECT_EQ(out, (std::vector<SMapPos>{{0, 40}}));
    out.clear();
    // When the previous point equals the corner, the first leg has no length and nothing is
    // appended.
    CRouteModel::AppendRoundedCorner(out, {40, 0}, {40, 0}, {80, 80});
    EXPECT_TRUE(out.empty());
}

TEST(NavgenRouteModel, RouteLengthTruncatesEachLegAndWrapsAt16Bits)
{
    // Each leg is truncated on its own: the diagonal from (0, 0) to (1, 1) is about 1.41 and
    // counts 1, and a 3 by 4 leg counts 5.
    EXPECT_EQ(CRouteModel::RouteLength({{0, 0}, {1, 1}, {4, 5}}), 1 + 5);
    // Three legs of 30000 make 90000, which wraps in 16 bits to 24464.
    EXPECT_EQ(CRouteModel::RouteLength({{0, 0}, {30000, 0}, {0, 0}, {30000, 0}}), uint16_t(90000 - 65536));
    EXPECT_EQ(ISqrt(99), 9u);
    // ISqrt rounds down, e.g. 99 gives 9, and still gives the exact root at the top of the 64-bit
    // range.
    EXPECT_EQ(ISqrt(uint64_t(0xFFFFFFFF) * 0xFFFFFFFF), 0xFFFFFFFFu);
}

// A small sea with an island in the middle, planned the way the real chart is.
class NavgenRoutes : public ::testing::Test {
protected:
    // Same build order as declared: grid, junctions, planner, then the model that reads grid and
    // junctions.
    NavgenRoutes()
        : m_Grid(MakeGrid()), m_Junctions(BuildJunctionTable(m_Grid, 4, 100000, 2, nullptr)),
          m_Planner(m_Grid, m_Junctions, Settings()), m_Model(m_Grid, m_Junctions)
    {
        SPlanReport report;
        std::string log;
        m_Graph = m_Planner.Plan({{2, 32}, {61, 32}, {32, 2}}, report, log);
        // The model is given the graph's node, distance and next tables only after planning has
        // filled them.
        m_Model.SetGraph(m_Graph.nodes, m_Graph.dist, m_Graph.next);
    }
    static CNavGrid MakeGrid()
    {
        CNavGrid g(64, 64);
        for (int y = 12; y < 52; ++y)
            for (int x = 24; x < 40; ++x)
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
    static SMapPos Pos(int cx, int cy) { return {int16_t(cx * 4 + 2), int16_t(cy * 4 + 2)}; }

    CNavGrid m_Grid;
    CJunctionTable m_Junctions;
    CNodePlanner m_Planner;
    CRouteModel m_Model;
    SGraph m_Graph;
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
    // A next entry naming node n, one past the last index, must make Verify throw.
    EXPECT_THROW(m_Planner.Verify(broken), std::runtime_error);
}

TEST_F(NavgenRoutes, OpenWaterRouteIsTheStraightLine)
{
    // Both points lie west of the island, which starts at x = 24, so nothing blocks the line and
    // the route is just its two ends.
    const auto route = m_Model.FindRoute(Pos(2, 2), Pos(20, 60));
    EXPECT_EQ(route, (std::vector<SMapPos>{Pos(2, 2), Pos(20, 60)}));
}

TEST_F(NavgenRoutes, RouteAroundTheIslandStaysOnWater)
{
    const auto route = m_Model.FindRoute(Pos(2, 32), Pos(61, 32));
    ASSERT_GT(route.size(), 2u);
    EXPECT_EQ(route.front(), Pos(2, 32));
    EXPECT_EQ(route.back(), Pos(61, 32));
    for (size_t i = 1; i < route.size(); ++i) {
        const int steps = std::max(std::abs(route[i].x - route[i - 1].x), std::abs(route[i].y - route[i - 1].y));
        for (int k = 0; k <= steps; ++k) {
            const int x = route[i - 1].x + (route[i].x - route[i - 1].x) * k / std::max(steps, 1);
            const int y = route[i - 1].y + (route[i].y - route[i - 1].y) * k / std::max(steps, 1);
            ASSERT_FALSE(m_Grid.IsLand(x >> 2, y >> 2)) << "leg " << i << " touches land at " << x << "," << y;
        }
    }
    // Around, not much longer than the best way past an end of the island.
    const double best = 4.0 * (std::hypot(22.5, 21) + 16 + std::hypot(22.5, 21));
    EXPECT_LT(CRouteModel::RouteLength(route), 1.15 * best);
}

TEST_F(NavgenRoutes, RouteFromLandStartsAtTheSnappedCell)
{
    // Cell (30, 30) lies inside the island, so the route keeps the given point first and adds the
    // snapped water cell after it.
    const auto route = m_Model.FindRoute(Pos(30, 30), Pos(2, 2));
    ASSERT_GE(route.size(), 3u);
    EXPECT_EQ(route[0], Pos(30, 30));
    EXPECT_FALSE(m_Grid.IsLand(route[1].x >> 2, route[1].y >> 2));
    EXPECT_EQ(route[1].x % 4, 0); // a snapped cell enters as its corner, not its middle
}

TEST_F(NavgenRoutes, BestNodePairBreaksTiesTowardTheSmallestNodes)
{
    // Two nodes at mirror places: every pair sums the same.
    const CNavGrid open(64, 64);
    const CJunctionTable j = CJunctionTable::AllOpen(64, 64, 4);
    CRouteModel m(open, j);
    // Two nodes with a 2 by 2 row-major distance table, 40 between them, and a next table in which
    // each hop leads straight to the target node.
    m.SetGraph({{30, 10}, {30, 50}}, {0, 40, 40, 0}, {0, 1, 0, 1});
    uint16_t s = 0, g = 0;
    m.FindBestNodePair({10, 30}, {50, 30}, s, g);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(g, 0);

    // Nothing visible from the start: no pair at all.
    CNavGrid walled(64, 64);
    // A full column of land at x = 20 hides every node from the start at x = 10, so neither node
    // index is set, even though the goal sees both nodes.
    for (int y = 0; y < 64; ++y)
        walled.SetLand(20, y, true);
    walled.BuildSpanIndex();
    CRouteModel w(walled, j);
    w.SetGraph({{30, 10}, {30, 50}}, {0, 40, 40, 0}, {0, 1, 0, 1});
    w.FindBestNodePair({10, 30}, {50, 30}, s, g);
    EXPECT_EQ(s, kNoNode);
    EXPECT_EQ(g, kNoNode);
}
