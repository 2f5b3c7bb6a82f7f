#include "GridArt.h"
#include "LineRule.h"

#include <gtest/gtest.h>

using namespace navgen;

namespace {

struct SLineCase {
    const char* what;
    std::vector<SCell> land;
    SCell a, b;
    bool free;
};

} // namespace

TEST(NavgenLineRule, FollowsTheGamesStepping)
{
    const SLineCase cases[] = {
        {"touching cells across land", {{5, 5}, {6, 5}, {5, 6}, {6, 6}}, {5, 5}, {6, 6}, true},
        {"ends are never tested", {{2, 2}, {12, 2}}, {2, 2}, {12, 2}, true},
        {"flat line through one land cell", {{7, 2}}, {2, 2}, {12, 2}, false},
        // From (2,2) to (12,4) the row moves 0.2 per column from 2.5: the line steps
        // from row 2 to row 3 at column 5 and stays in row 3 through column 9.
        {"land where the line steps, water beside it", {{5, 3}}, {2, 2}, {12, 4}, true},
        {"both cells of a step are land", {{5, 2}, {5, 3}}, {2, 2}, {12, 4}, false},
        {"land where the line does not step", {{7, 3}}, {2, 2}, {12, 4}, false},
        {"land on both sides of the line's cell", {{7, 2}, {7, 4}}, {2, 2}, {12, 4}, true},
        {"steep line blocked by a land cell in its column", {{3, 6}}, {3, 2}, {3, 12}, false},
        {"steep line with land on both sides only", {{2, 6}, {4, 6}}, {3, 2}, {3, 12}, true},
        {"two cells apart on the steep axis test one row", {{3, 3}}, {3, 2}, {3, 4}, false},
    };
    for (const auto& c : cases) {
        const CNavGrid g = GridWithLand(16, 16, c.land);
        EXPECT_EQ(IsLineFreeRaw(g, c.a, c.b), c.free) << c.what;
        EXPECT_EQ(IsLineFree(g, CJunctionTable::AllOpen(16, 16, 3), c.a, c.b), c.free) << c.what;
    }
}

TEST(NavgenLineRule, JunctionBitGatesEveryLineButTheEmptyOne)
{
    const CNavGrid g(16, 16);
    CJunctionTable j = CJunctionTable::AllOpen(16, 16, 3);
    j.Set(j.BlockOf({1, 1}), j.BlockOf({12, 12}), false);
    EXPECT_FALSE(IsLineFree(g, j, {1, 1}, {12, 12}));
    EXPECT_TRUE(IsLineFree(g, j, {12, 12}, {1, 1})); // the bits are directed
    j.Set(j.BlockOf({1, 1}), j.BlockOf({1, 1}), false);
    EXPECT_TRUE(IsLineFree(g, j, {1, 1}, {1, 1}));
    EXPECT_FALSE(IsLineFree(g, j, {1, 1}, {2, 2}));
}

TEST(NavgenLineRule, ClearLinesKeepTheirMargin)
{
    // A channel three cells wide: its middle is clear with a margin of one, its edge not.
    const CNavGrid g = GridFromArt({
        "################",
        "................",
        "................",
        "................",
        "################",
    });
    EXPECT_TRUE(IsLineClear(g, {0, 2}, {15, 2}, 1));
    EXPECT_TRUE(IsLineClear(g, {0, 1}, {15, 1}, 0));
    EXPECT_FALSE(IsLineClear(g, {0, 1}, {15, 1}, 1));
}

// Every free line between water cells must find its junction bit set: a clear bit the
// game trusts would throw away real routes. Brute force over small random grids.
TEST(NavgenLineRule, JunctionTableNeverClosesAVisiblePair)
{
    uint32_t seed = 7;
    auto rnd = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 6; ++round) {
        std::vector<uint8_t> cells(32 * 32);
        for (auto& c : cells)
            c = int(rnd() % 100) < 30 + round * 8 ? 1 : 0;
        // A solid wall through the middle gives the builder something to prove closed.
        for (int y = 0; y < 32; ++y)
            for (int x = 14; x < 18; ++x)
                cells[size_t(y) * 32 + x] = 1;
        const CNavGrid g(32, 32, cells);
        SJunctionStats stats;
        const CJunctionTable j = BuildJunctionTable(g, 3, 100000, 2, &stats);
        EXPECT_EQ(stats.pairsOverBudget, 0);
        EXPECT_GT(stats.pairsClosed, 0);
        for (int ay = 0; ay < 32; ++ay)
            for (int ax = 0; ax < 32; ++ax) {
                if (g.IsLand(ax, ay))
                    continue;
                for (int by = 0; by < 32; ++by)
                    for (int bx = 0; bx < 32; ++bx)
                        if (!g.IsLand(bx, by) && !j.MaySee(SCell{ax, ay}, SCell{bx, by}) &&
                            IsLineFreeRaw(g, {ax, ay}, {bx, by}))
                            FAIL() << "round " << round << ": (" << ax << "," << ay << ") sees (" << bx << "," << by
                                   << ") but their blocks are closed";
            }
    }
}

TEST(NavgenLineRule, JunctionTableClosesBlocksBehindAWall)
{
    std::vector<uint8_t> cells(32 * 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 12; x < 20; ++x)
            cells[size_t(y) * 32 + x] = 1;
    const CNavGrid g(32, 16, cells);
    const CJunctionTable j = BuildJunctionTable(g, 3, 100000, 1, nullptr);
    EXPECT_FALSE(j.MaySee(SCell{0, 0}, SCell{31, 15}));
    EXPECT_FALSE(j.MaySee(SCell{31, 15}, SCell{0, 0}));
    EXPECT_TRUE(j.MaySee(SCell{0, 0}, SCell{8, 15}));  // neighbouring blocks stay open
    EXPECT_TRUE(j.MaySee(SCell{0, 0}, SCell{0, 0}));
}
