#include "GridArt.h"
#include "NavFiles.h"
#include "NavGrid.h"
#include "TownTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace navgen;

TEST(NavgenGrid, LagoonsBehindNarrowGapsDropOutButGreatLakesStay)
{
    // Open sea on the left; a small lagoon behind a gap one cell wide at the top right,
    // a large lake behind another such gap at the bottom right.
    std::vector<std::string> art(40, std::string(40, '.'));
    for (int y = 0; y < 40; ++y)
        for (int x = 10; x < 12; ++x)
            art[size_t(y)][size_t(x)] = '#';
    for (int x = 12; x < 40; ++x)
        art[8][size_t(x)] = '#';
    art[4][10] = art[4][11] = '.';   // gap into the lagoon (rows 0-7)
    art[20][10] = art[20][11] = '.'; // gap into the lake (rows 9-39)
    const CNavGrid raw = GridFromArt(art);

    CNavGrid plain = raw;
    EXPECT_EQ(plain.FillUnreachable({2, 2}, 1), 0);

    CNavGrid ships = raw;
    ships.FillUnreachable({2, 2}, 2, 300);
    EXPECT_TRUE(ships.IsLand(20, 3));    // the lagoon (28 x 8 cells) is too small to keep
    EXPECT_FALSE(ships.IsLand(20, 30));  // the lake stays...
    EXPECT_FALSE(ships.IsLand(10, 20));  // ...with its strait
    EXPECT_TRUE(ships.IsLand(10, 4));

    CNavGrid noLakes = raw;
    noLakes.FillUnreachable({2, 2}, 2, 0);
    EXPECT_TRUE(noLakes.IsLand(20, 30));
    EXPECT_FALSE(noLakes.IsLand(2, 39));
}

TEST(NavgenFiles, BitmapIsRowMajorMostSignificantBitFirst)
{
    const CNavGrid g = GridWithLand(10, 2, {{0, 0}, {9, 0}, {3, 1}});
    const Bytes b = NavMatrixFile(g);
    ASSERT_EQ(b.size(), 4u + 3u); // 20 cells in 3 bytes
    EXPECT_EQ(b[0], 10);
    EXPECT_EQ(b[2], 2);
    EXPECT_EQ(b[4], 0x80);            // cell 0
    EXPECT_EQ(b[5], 0x40 | 0x04);     // cells 9 and 13 = (3, 1)
    EXPECT_EQ(b[6], 0x00);
}

TEST(NavgenTowns, TableFaultsNameTheirLine)
{
    const std::string path = testing::TempDir() + "navgen_towns.tsv";
    auto expectFault = [&](const std::string& text, const std::string& needle) {
        std::ofstream(path) << text;
        try {
            ReadTownTable(path, 2);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(needle), std::string::npos) << e.what();
        }
    };
    expectFault("# head\n0\tA\t-80\t20\treal: a\n2\tB\t-80\t20\treal: b\n", ":3: towns must be listed by number");
    expectFault("0\tA\t-80\t20\n", ":1: expected 5");
    expectFault("0\tA\t-80x\t20\treal: a\n", ":1: bad longitude");
    expectFault("0\tA\t-80\t20\tsomewhere\n", ":1: the site must begin");
    expectFault("0\tA\t-80\t20\treal: a\n", "expected 2 towns, found 1");
    std::remove(path.c_str());
}

TEST(NavgenTowns, SnapsToTheNearestCoastCellAndNeverShares)
{
    // Land in the west half; two towns at the same inland place.
    std::vector<std::string> art(20, std::string(40, '.'));
    for (auto& row : art)
        for (int x = 0; x < 20; ++x)
            row[size_t(x)] = '#';
    const CNavGrid g = GridFromArt(art);
    SChartFrame frame;
    frame.west = 0, frame.east = 40, frame.south = 0, frame.north = 20, frame.width = 40, frame.height = 20;
    std::vector<STown> towns(2);
    towns[0].lon = towns[1].lon = 10.5;
    towns[0].lat = towns[1].lat = 9.5; // cell (10, 10)
    SnapTowns(g, frame, towns);
    EXPECT_EQ(towns[0].cell, (SCell{20, 10}));
    EXPECT_EQ(towns[1].cell.x, 20);
    EXPECT_NE(towns[1].cell, towns[0].cell);
    EXPECT_EQ(std::abs(towns[1].cell.y - 10), 1);
}
