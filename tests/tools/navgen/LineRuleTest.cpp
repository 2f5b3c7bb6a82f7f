#include "GridArt.h"
#include "LineRule.h"
#include "NavFiles.h"
#include "Simulation/Map/NavData.h"

#include <gtest/gtest.h>

using namespace navgen;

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
        const auto lines = GameNavData(g, nullptr, nullptr); // the game's rule, every block open
        for (int ay = 0; ay < 32; ++ay)
            for (int ax = 0; ax < 32; ++ax) {
                if (g.IsLand(ax, ay))
                    continue;
                for (int by = 0; by < 32; ++by)
                    for (int bx = 0; bx < 32; ++bx)
                        if (!g.IsLand(bx, by) && !j.MaySee(SCell{ax, ay}, SCell{bx, by}) &&
                            lines->IsLineFree(CMapPos(int16_t(ax), int16_t(ay)), CMapPos(int16_t(bx), int16_t(by))))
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
