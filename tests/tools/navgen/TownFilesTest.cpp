/*
 * Checks navtowns' output, built from the committed nav matrix. It checks that verstecke.ini and
 * Piratenverstecke.ini come out byte for byte as committed, and that their tables keep the rules a
 * new game relies on: hiding places on distinct water cells away from towns, four towns per
 * founding code, spaced buttons, and pirate nests whose approach is on reachable water and whose
 * hideout is land beside it. Small drawn grids check PlaceNests, FindNest, the nav matrix round
 * trip and FoundingCode. RealFiles builds the files once and every test shares them.
 */
#include "GridArt.h"
#include "NavFiles.h"
#include "TownFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "plexa/IniFile.h"

#include "support/BuildTree.h"

using namespace navgen;

namespace {
// Reads in binary so line endings reach the comparison unchanged; a file that fails to open yields
// an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const STownFiles& RealFiles()
{
    // A function-local static, so MakeTownFiles runs once, on first use, and later tests reuse the
    // result.
    static const STownFiles files = [] {
        const std::string mask = ReadText(SourcePath("data/NavData/nav_matrix.dat"));
        return MakeTownFiles(ReadNavMatrix(Bytes(mask.begin(), mask.end())), SourceDir().string());
    }();
    return files;
}
} // namespace

TEST(NavgenTownFiles, WritesTheCommittedFilesAgain)
{
    // Comparing with == inside EXPECT_TRUE reports only the message on a mismatch, not both whole
    // files.
    EXPECT_TRUE(RealFiles().verstecke == ReadText(SourcePath("data/Data/verstecke.ini"))) << "run navtowns again";
    EXPECT_TRUE(RealFiles().piratenverstecke == ReadText(SourcePath("data/Data/Piratenverstecke.ini")))
        << "run navtowns again";
}

TEST(NavgenTownFiles, TablesHoldWhatANewGameTakes)
{
    const std::string mask = ReadText(SourcePath("data/NavData/nav_matrix.dat"));
    const CNavGrid grid = ReadNavMatrix(Bytes(mask.begin(), mask.end()));
    const NPlexa::CIniFile ini(RealFiles().verstecke);
    // Reads key "Pos<i>" of a section as "x,y,kind" and returns true only when all three numbers
    // parse.
    auto read = [&](const char* section, int i, int& x, int& y, int& kind) {
        const std::string v = ini.GetString(section, ("Pos" + std::to_string(i)).c_str());
        return std::sscanf(v.c_str(), "%d,%d,%d", &x, &y, &kind) == 3;
    };
    // Every hiding place on open water and apart from the others; the treasures far from towns.
    ASSERT_EQ(ini.GetPrivateProfileIntA("Positionen", "Anzahl", 0), kHidingPlaces);
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < kHidingPlaces; ++i) {
        int x, y, kind;
        ASSERT_TRUE(read("Positionen", i, x, y, kind));
        EXPECT_TRUE(grid.IsWater({x, y}));
        EXPECT_TRUE(seen.insert({x, y}).second);
        // Squared distances in cells, in 64 bits, compared against the squared margin so no square
        // root is needed.
        int64_t nearest = INT64_MAX;
        for (const STown& t : RealFiles().towns)
            nearest = std::min<int64_t>(nearest, int64_t(x - t.cell.x) * (x - t.cell.x) + int64_t(y - t.cell.y) * (y - t.cell.y));
        EXPECT_GE(nearest, int64_t(kTownMarginCells) * kTownMarginCells);
        // Entries listed in kTreasureEntries must also keep the larger treasure margin.
        if (std::find(std::begin(kTreasureEntries), std::end(kTreasureEntries), i) != std::end(kTreasureEntries)) {
            EXPECT_GE(nearest, int64_t(kTreasureMarginCells) * kTreasureMarginCells) << i;
        }
    }
    // The founding codes 1 to 4, four towns each, on the towns that are founded during play.
    int codes[5] = {};
    for (int i = 0; i < kTownCount; ++i) {
        int x, y, kind;
        ASSERT_TRUE(read("AnfahrPos", i, x, y, kind));
        // Kind 0 marks exactly the towns before kFirstFoundingTown; every later town carries a
        // founding code from 1 to 4.
        EXPECT_EQ(kind == 0, i < kFirstFoundingTown) << i;
        ++codes[kind];
        // Approach positions are in map units, four to a cell, unlike the hiding places above,
        // which are checked as cells directly.
        EXPECT_TRUE(grid.IsWater({x / 4, y / 4}));
        ASSERT_TRUE(read("ButtonPos", i, x, y, kind));
    }
    EXPECT_EQ(codes[0], kFirstFoundingTown);
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(codes[c], 4) << c;
    // Buttons keep their distance.
    const std::vector<SCell> buttons = MakeButtonPositions(RealFiles().towns, grid.Width() * 4, grid.Height() * 4);
    for (size_t a = 0; a < buttons.size(); ++a)
        for (size_t b = a + 1; b < buttons.size(); ++b) {
            const int64_t dx = buttons[a].x - buttons[b].x, dy = buttons[a].y - buttons[b].y;
            EXPECT_GE(dx * dx + dy * dy, int64_t(kButtonSpacing - 24) * (kButtonSpacing - 24)) << a << " " << b;
        }
    // Each nest's approach lies at sea and its hideout on land beside it.
    const NPlexa::CIniFile pirates(RealFiles().piratenverstecke);
    for (int i = 0; i < pirates.GetPrivateProfileIntA("AnfahrPos", "Anzahl", 0); ++i) {
        int ax, ay, ak, hx, hy, hk;
        ASSERT_TRUE(std::sscanf(pirates.GetString("AnfahrPos", ("Pos" + std::to_string(i)).c_str()).c_str(), "%d,%d,%d", &ax, &ay, &ak) == 3);
        ASSERT_TRUE(std::sscanf(pirates.GetString("PiratenPositionen", ("Pos" + std::to_string(i)).c_str()).c_str(), "%d,%d,%d", &hx, &hy, &hk) == 3);
        EXPECT_TRUE(grid.IsWater({ax / 4, ay / 4}));
        EXPECT_TRUE(grid.IsLand(hx / 4, hy / 4));
        // An even kind below 8 is one of 0, 2, 4 or 6: twice a side from 0 to 3, as the next test
        // checks against FindNest.
        EXPECT_EQ(ak % 2, 0);
        EXPECT_LT(ak, 8);
    }
}

TEST(NavgenTownFiles, NestsKeepTheirDistanceAndCanBeReached)
{
    const std::string mask = ReadText(SourcePath("data/NavData/nav_matrix.dat"));
    const CNavGrid grid = ReadNavMatrix(Bytes(mask.begin(), mask.end()));
    const NPlexa::CIniFile pirates(RealFiles().piratenverstecke);
    const int count = pirates.GetPrivateProfileIntA("AnfahrPos", "Anzahl", 0);
    EXPECT_EQ(pirates.GetPrivateProfileIntA("PiratenPositionen", "Anzahl", 0), count);
    EXPECT_GE(count, kMinNests);
    // Every town lies on the water the first one reaches, and so does every nest's approach.
    const std::vector<uint8_t> reached = ReachableWater(grid, RealFiles().towns);
    for (const STown& t : RealFiles().towns)
        EXPECT_TRUE(reached[size_t(grid.Index(t.cell.x, t.cell.y))]) << t.name;
    std::vector<std::pair<int, int>> approaches;
    for (int i = 0; i < count; ++i) {
        int ax, ay, ak, hx, hy, hk;
        const std::string key = "Pos" + std::to_string(i);
        ASSERT_EQ(std::sscanf(pirates.GetString("AnfahrPos", key.c_str()).c_str(), "%d,%d,%d", &ax, &ay, &ak), 3);
        ASSERT_EQ(std::sscanf(pirates.GetString("PiratenPositionen", key.c_str()).c_str(), "%d,%d,%d", &hx, &hy, &hk), 3);
        EXPECT_TRUE(reached[size_t(grid.Index(ax / 4, ay / 4))]) << i;
        // The hideout is the land nearest the approach; the kind is twice the side it faces.
        EXPECT_TRUE(grid.IsLand(hx / 4, hy / 4)) << i;
        // The hideout may be no farther from its approach than the diagonal of a 24-unit square,
        // about 34 units.
        EXPECT_LE((hx - ax) * (hx - ax) + (hy - ay) * (hy - ay), 2 * 24 * 24) << i;
        EXPECT_EQ(ak, 2 * FindNest(grid, {ax / 4, ay / 4}).side) << i;
        for (const STown& t : RealFiles().towns) {
            // The town's centre in map units is its cell times 4 plus 2.
            const int dx = ax - (t.cell.x * 4 + 2), dy = ay - (t.cell.y * 4 + 2);
            EXPECT_GE(dx * dx + dy * dy, kNestMarginUnits * kNestMarginUnits) << i << " " << t.name;
        }
        // Each approach is measured against all earlier ones, so every pair of nests is checked
        // once.
        for (const auto& [px, py] : approaches)
            EXPECT_GE((ax - px) * (ax - px) + (ay - py) * (ay - py), kNestMarginUnits * kNestMarginUnits) << i;
        approaches.emplace_back(ax, ay);
    }
}

// A 120-cell sea with the town at (5, 5) and an island from 55 to 64 on both axes; both nests sit
// on the row just above the island.
TEST(NavgenTownFiles, NestsMoveOffTownsOrAreDropped)
{
    // Open sea with a town in one corner and an island in the middle.
    std::vector<std::string> art(120, std::string(120, '.'));
    for (int y = 55; y < 65; ++y)
        for (int x = 55; x < 65; ++x)
            art[size_t(y)][size_t(x)] = '#';
    const CNavGrid grid = GridFromArt(art);
    std::vector<STown> towns(1), nests(2);
    towns[0].cell = {5, 5};
    nests[0].cell = {60, 54};
    nests[1].cell = {61, 54};
    // PlaceNests either throws runtime_error or returns a list; both end as an empty vector here,
    // so the test only requires that no usable list comes back.
    const std::vector<STown> kept = [&] {
        try {
            return PlaceNests(grid, towns, nests);
        } catch (const std::runtime_error&) {
            return std::vector<STown>();
        }
    }();
    // Two nests at most fit: fewer than a game needs, refused.
    EXPECT_TRUE(kept.empty());
    const std::vector<uint8_t> reached = ReachableWater(grid, towns);
    // The open sea around the island is reached from the town, while cell (60, 60) inside the
    // island is not.
    EXPECT_TRUE(reached[size_t(grid.Index(100, 100))]);
    EXPECT_FALSE(reached[size_t(grid.Index(60, 60))]);
}

TEST(NavgenTownFiles, NestsFaceTheirApproachAndMasksReadBack)
{
    // An island in the middle; approaches on its four sides.
    std::vector<std::string> art(30, std::string(30, '.'));
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            art[size_t(y)][size_t(x)] = '#';
    const CNavGrid grid = GridFromArt(art);
    // Sides count clockwise from the top: an approach above the island gives 0, right 1, below 2
    // and left 3; the hideout is the land cell next to it, here (15, 10).
    EXPECT_EQ(FindNest(grid, {15, 9}).side, 0);
    EXPECT_EQ(FindNest(grid, {20, 15}).side, 1);
    EXPECT_EQ(FindNest(grid, {15, 20}).side, 2);
    EXPECT_EQ(FindNest(grid, {9, 15}).side, 3);
    EXPECT_EQ(FindNest(grid, {15, 9}).hideout, (SCell{15, 10}));
    // An approach with no land near it makes FindNest throw.
    EXPECT_THROW(FindNest(grid, {2, 2}), std::runtime_error);

    // Writing the grid as a nav matrix and reading it back must give the same cells; a five-byte
    // buffer is refused.
    const CNavGrid back = ReadNavMatrix(NavMatrixFile(grid));
    EXPECT_EQ(back.Cells(), grid.Cells());
    EXPECT_THROW(ReadNavMatrix({30, 0, 30, 0, 0}), std::runtime_error);
    EXPECT_EQ(FoundingCode(59), 0);
    EXPECT_EQ(FoundingCode(60), 1);
    EXPECT_EQ(FoundingCode(76), 0);
}
