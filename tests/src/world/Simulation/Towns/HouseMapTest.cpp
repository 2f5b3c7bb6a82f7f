/*
 * Tests the town house map: loading plot records of versions 2, 4 and 9 and saving them back,
 * rejecting damaged records at a named exception line, falling back to the default plot when a
 * plot file fails, and the cell operations for searching, footprints, gates, streets, expansion
 * stages and the walk grid. SRecord builds the older records byte by byte, while LoadInto,
 * LoadLine and SaveBytes wrap the stream calls. Tests that change the archive manager or the
 * building seams reset them at the end, since both hold state across tests.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Towns/BuildingSeams.h"
#include "Simulation/Towns/ExpansionPlan.h"
#include "Simulation/Towns/HouseMap.h"
#include "Simulation/Towns/StadtTabelle.h"
#include "Simulation/Towns/TownNames.h"
#include "plexa/ArchiveManager.h"
#include "support/BuildTree.h"
#include "support/TempTree.h"

namespace {
// Rows are 226 cells wide, as the index arithmetic in the tests below assumes.
constexpr int32_t kCells = CHouseMap::kCells;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> ShippedPlot(const char* name) {
  // Reads the plot files straight from the source tree, not through the archive manager.
  return ReadFile(SourcePath("data/towns/") + name + "_Stadtplatz.tow");
}

// A record writer for the older versions.
struct SRecord {
  std::vector<uint8_t> bytes;
  void U8(uint8_t v) { bytes.push_back(v); }
  // Pad bytes of 0xEE fill a position out to its width in the record; the expected positions show
  // that the load skips them.
  void Pos(uint8_t r, uint8_t c, int pad = 0) {
    U8(r);
    U8(c);
    for (int i = 0; i < pad; ++i) U8(0xEE);
  }
  // The two extra bytes after the position make up the four fields that GetSiteRecord returns.
  void Site(uint8_t r, uint8_t c, uint8_t lo, uint8_t hi) {
    Pos(r, c);
    U8(lo);
    U8(hi);
  }
  void Cells(uint8_t fill, uint8_t corners = CHouseMap::kOutside) {
    const size_t start = bytes.size();
    bytes.resize(start + kCells, fill);
    // Three cells, the first and the last among them, get the corner byte; a version-2 load
    // rejects corners other than kOutside.
    bytes[start] = bytes[start + 28800] = bytes[start + kCells - 1] = corners;
  }
};

// A version-2 plot: plots of ground code 2 inside, five tower sites, three berths.
SRecord Version2(uint8_t berths = 3, uint8_t marker = 127, uint8_t corners = CHouseMap::kOutside) {
  SRecord r;
  r.U8(2);
  r.Pos(64, 100, 2);          // centre
  r.Site(40, 40, 1, 0);       // site records 0 and 1
  r.Site(50, 40, 2, 0);
  r.Pos(10, 50, 2);           // marker
  r.Pos(100, 60, 2);          // gates
  r.Pos(100, 90, 2);
  r.Site(60, 40, 3, 0);       // site records 2 and 3
  r.Site(70, 40, 4, 0);
  // Eight more site records follow the first four.
  for (int k = 0; k < 8; ++k) r.Site(static_cast<uint8_t>(10 + k), 70, 0, 0);
  // Only five tower sites are stored; the load derives five more, each two rows down and four
  // columns left, so (20,30) gives (22,26).
  for (int k = 0; k < 5; ++k) r.Pos(20, static_cast<uint8_t>(30 + 10 * k), 2);
  r.Pos(110, 113, 2);         // land
  r.Pos(5, 113);              // harbour
  // A count above 32 makes the load throw.
  r.U8(berths);
  // The test reads this byte back through GetShipSide.
  r.U8(4);                    // sea side
  for (int k = 0; k < berths; ++k) r.Pos(3, static_cast<uint8_t>(100 + 4 * k));
  // The tests show 127 accepted and 126 rejected.
  r.U8(marker);
  r.Cells(2, corners);
  return r;
}

// A version-4 record.
SRecord Version4() {
  SRecord r;
  r.U8(4);
  // Unlike version 2, the cells come first.
  r.Cells(2);
  for (int k = 0; k < 4; ++k) r.Site(static_cast<uint8_t>(40 + 10 * k), 40, 0, 0);
  for (int k = 0; k < 8; ++k) r.Site(static_cast<uint8_t>(10 + k), 70, 0, 0);
  r.Pos(64, 100);  // centre
  r.Pos(5, 113);   // harbour
  r.Pos(110, 113);  // land
  r.Pos(10, 50);   // marker
  r.Pos(100, 60);  // gates
  r.Pos(100, 90);
  // 32 unset positions; the test expects the extra sites to stay unset.
  for (int k = 0; k < 32; ++k) r.Pos(255, 255);
  // All ten tower sites are stored, so site 9 is (20,120).
  for (int k = 0; k < 10; ++k) r.Pos(20, static_cast<uint8_t>(30 + 10 * k));
  r.U8(0);  // berths
  r.U8(3);  // sea side
  r.U8(1);  // no second plots
  return r;
}

void LoadInto(CHouseMap& map, std::vector<uint8_t> bytes) {
  MemStream stream(bytes.data(), bytes.size());
  map.Load(stream);
}

// Returns the exception's line, or 0 when the record loads.
int32_t LoadLine(std::vector<uint8_t> bytes) {
  CHouseMap map;
  try {
    LoadInto(map, std::move(bytes));
  } catch (const CLoadExeption& e) {
    return e.GetLine();
  }
  return 0;
}

std::vector<uint8_t> SaveBytes(const CHouseMap& map) {
  return MemStream::SaveTwoPass([&](MemStream& s) { map.Save(s); });
}
}  // namespace

TEST(HouseMap, Version9RecordReadsAndSavesByteForByte) {
  const std::vector<uint8_t> bytes = ShippedPlot("Havana");
  ASSERT_EQ(bytes.size(), CHouseMap::kRecordSize);
  CHouseMap map;
  LoadInto(map, bytes);
  // Loading and then saving must reproduce the shipped file exactly.
  EXPECT_EQ(SaveBytes(map), bytes);
  // A fresh load sets every dirty flag.
  EXPECT_EQ(map.GetDirty(), CHouseMap::kDirtyAll);
}

TEST(HouseMap, Version2WithFiveTowerSitesGivesTen) {
  CHouseMap map;
  LoadInto(map, Version2().bytes);
  for (uint32_t k = 0; k < 5; ++k) {
    EXPECT_EQ(map.GetTowerSite(k), (SMapPos{20, static_cast<uint8_t>(30 + 10 * k)}));
    EXPECT_EQ(map.GetTowerSite(5 + k), (SMapPos{22, static_cast<uint8_t>(26 + 10 * k)}));
  }
  EXPECT_EQ(map.GetBerthCount(), 3);
  EXPECT_EQ(map.GetBerth(2), (SMapPos{3, 108}));
  // Only three berths were written, so the fourth slot stays unset.
  EXPECT_FALSE(map.GetBerth(3).IsSet());
  // Version 2 stores no entry position, and the centre is used in its place.
  EXPECT_EQ(map.GetEntryPos(), map.GetCentre());
  EXPECT_EQ(map.GetShipSide(), 4);
  EXPECT_FALSE(map.GetExtraSite(0).IsSet());
  // Gates marked; the road before them with one street; the borders normalised.
  EXPECT_EQ(map.GetCode(CHouseMap::IndexOf(100, 58)), CHouseMap::kGate);
  EXPECT_EQ(map.GetCode(CHouseMap::IndexOf(64, 100)), CHouseMap::kPlot);
  EXPECT_EQ(map.GetCode(CHouseMap::IndexOf(0, 100)), CHouseMap::kOutside);
  EXPECT_EQ(map.GetCode(CHouseMap::IndexOf(64, 10)), CHouseMap::kFree);
  EXPECT_EQ(map.GetCode(CHouseMap::IndexOf(64, 3)), CHouseMap::kMargin);
  bool road = false;
  for (int32_t i = 0; i < kCells; ++i) road = road || (map.GetCode(i) == CHouseMap::kRoad && map.HasStreet(i));
  EXPECT_TRUE(road);
}

TEST(HouseMap, DamagedRecordsThrowAtTheirLines) {
  // A one-byte record with version 1 or 10 fails at the version check rather than as a short read.
  EXPECT_EQ(LoadLine({1}), CHouseMap::kLineBadVersion);
  EXPECT_EQ(LoadLine({10}), CHouseMap::kLineBadVersion);
  EXPECT_EQ(LoadLine(Version2(3, 126).bytes), CHouseMap::kLineBadMarker);
  EXPECT_EQ(LoadLine(Version2(3, 127, CHouseMap::kPlot).bytes), CHouseMap::kLineBadCorners);
  // Over 32 berths cannot be held.
  EXPECT_EQ(LoadLine(Version2(33).bytes), CHouseMap::kLineTooManyBerths);
  std::vector<uint8_t> nine = ShippedPlot("Havana");
  // Setting this byte of the version-9 record to 33 is expected to hit the berth limit.
  nine[36315] = 33;
  EXPECT_EQ(LoadLine(nine), CHouseMap::kLineTooManyBerths);
  // Cut below kRecordSize, the record fails as a short read.
  nine.resize(36000);
  EXPECT_EQ(LoadLine(nine), MemStream::kLineShort);
}

TEST(HouseMap, Version4LeavesTheBitSetsEmptyAndDerivesTheRest) {
  CHouseMap map;
  // A tree bit set before the load must be gone after it.
  map.SetTreePair(30, 30);
  LoadInto(map, Version4().bytes);
  for (int32_t i = 0; i < kCells; ++i) {
    ASSERT_FALSE(map.IsTreeCell(i));
    ASSERT_FALSE(map.IsPlazaCell(i));
  }
  EXPECT_EQ(map.GetShipSide(), 3);
  // Version 4 stores no entry position either, so the centre (64,100) is used.
  EXPECT_EQ(map.GetEntryPos(), (SMapPos{64, 100}));
  EXPECT_EQ(map.GetTowerSite(9), (SMapPos{20, 120}));
  EXPECT_FALSE(map.GetExtraSite(3).IsSet());
  EXPECT_TRUE(map.HasNoSecondPlots());
}

TEST(HouseMap, PlotFilesFallBackToTheDefaultPlot) {
  // A temporary disc folder with a damaged Havana plot and an intact copy of Nassau's.
  TempTree tree("plots");
  const std::vector<uint8_t> damaged = Version2(3, 127, CHouseMap::kPlot).bytes;
  tree.Write("towns/Havana_Stadtplatz.tow", std::string(damaged.begin(), damaged.end()));
  const std::vector<uint8_t> good = ShippedPlot("Nassau");
  tree.Write("towns/Nassau_Stadtplatz.tow", std::string(good.begin(), good.end()));
  // Points the archive manager at the temporary folder.
  NPlexa::g_pArchiveMgr->Reset();
  NPlexa::g_pArchiveMgr->SetDiscFolder(tree.Root().string());
  NPlexa::g_pArchiveMgr->EnableDiscSearch(true);

  // The expected cells: the default plot with default sites for number 25.
  CHouseMap fresh;
  fresh.BuildDefaultPlot();
  fresh.SetDefaultSites(true, 25);
  for (uint32_t number : {25u, 0u, 300u}) {  // damaged, missing, beyond the list
    SCOPED_TRACE(number);
    CHouseMap map;
    // The fallback must also drop tree bits set before it.
    map.SetTreePair(40, 40);
    map.LoadPlotFile(number);
    EXPECT_EQ(map.GetCells(), fresh.GetCells());
    EXPECT_EQ(map.GetCentre(), (SMapPos{64, 113}));
    EXPECT_EQ(map.GetTowerSite(9), (SMapPos{12, 92}));
    EXPECT_EQ(map.GetSiteRecord(3), (SSiteRecord{70, 40, 0, 0}));
    EXPECT_EQ(map.GetSeaSide(), 255);
    EXPECT_FALSE(map.IsTreeCell(CHouseMap::IndexOf(40, 40)));
  }
  CHouseMap nassau;
  // Number 20 selects Nassau's file, which loads and saves back byte for byte.
  nassau.LoadPlotFile(20);
  EXPECT_EQ(SaveBytes(nassau), good);
  // Resets the global archive manager so later tests do not search the temporary folder.
  NPlexa::g_pArchiveMgr->Reset();
}

TEST(HouseMap, DefaultSidesComeFromTheTownDefinitions) {
  struct SDefinitions : ITownDefinitions {
    // Numbers below 76 get sides 5 and 6, others 255.
    uint8_t GetSeaSide(uint8_t number) const override { return number < 76 ? 5 : 255; }
    uint8_t GetShipSide(uint8_t number) const override { return number < 76 ? 6 : 255; }
  } definitions;
  // Only the third seam, the town definitions, is supplied.
  SetBuildingSeams({nullptr, nullptr, &definitions});
  CHouseMap map;
  // With false no positions are set: site record 0 is all 255 and the centre stays unset.
  map.SetDefaultSites(false, 7);
  EXPECT_EQ(map.GetSeaSide(), 5);
  EXPECT_EQ(map.GetShipSide(), 6);
  EXPECT_EQ(map.GetSiteRecord(0), (SSiteRecord{255, 255, 255, 255}));
  EXPECT_FALSE(map.GetCentre().IsSet());
  // Empty seams again, so later tests do not reach this local object.
  SetBuildingSeams({});
}

// The town table behind the seam, as the game connects it: a town without a plot of its own
// takes its sea and ship sides from its row of the shipped table.
TEST(HouseMap, DefaultSidesOfTheShippedTownsComeFromTheRealTownTable) {
  NPlexa::g_pArchiveMgr->Reset();
  NPlexa::g_pArchiveMgr->SetDiscFolder(SourcePath("data"));
  NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
  CStadtTabelle table;
  table.Load();
  // Connects the loaded table as the town definitions seam.
  SetBuildingSeams({nullptr, nullptr, &TownDefinitionsFromTable()});
  uint32_t sided = 0;
  for (uint8_t n = 0; n < NTownNames::kTownCount; ++n) {
    CHouseMap map;
    map.SetDefaultSites(false, n);
    EXPECT_EQ(map.GetSeaSide(), table.GetSeaSide(n)) << NTownNames::GetName(n);
    EXPECT_EQ(map.GetShipSide(), table.GetShipSide(n)) << NTownNames::GetName(n);
    if (map.GetSeaSide() != CStadtTabelle::kNone && map.GetShipSide() != CStadtTabelle::kNone) ++sided;
  }
  // At least one town has both sides, so the loop cannot pass with every side kNone.
  EXPECT_GT(sided, 0u);
  SetBuildingSeams({});
  NPlexa::g_pArchiveMgr->Reset();
}

TEST(HouseMap, SecondKindPlotsAreGivenUpForGoodUntilAPlotLoads) {
  CHouseMap map;
  map.BuildDefaultPlot();
  map.SetDefaultSites(true, 0);
  uint8_t row = 64, column = 100;
  // The default plot has no second-kind cells, so the search fails and sets HasNoSecondPlots.
  EXPECT_FALSE(map.FindHouseSite(row, column, true));
  EXPECT_TRUE(map.HasNoSecondPlots());
  map.SetCell(CHouseMap::IndexOf(64, 101), CHouseMap::kSecondPlot);
  // The flag stays set: a cell marked afterwards is not searched for.
  EXPECT_FALSE(map.FindHouseSite(row, column, true));
  // Number 500 is past the plot list, so the default plot loads and the flag is cleared.
  map.LoadPlotFile(500);
  map.SetCell(CHouseMap::IndexOf(64, 101), CHouseMap::kSecondPlot);
  EXPECT_TRUE(map.FindHouseSite(row, column, true));
  // Found beside the starting cell (64,100).
  EXPECT_EQ(row, 64);
  EXPECT_EQ(column, 101);
}

TEST(HouseMap, CellSearchStartsFromTheCentreForAnUnsetCell) {
  CHouseMap map;
  map.SetCentre(30, 60);
  // 255 marks an unset start, so the search begins at the centre (30,60) and finds (33,61), three
  // rows away.
  uint8_t row = 255, column = 255;
  map.SetCell(CHouseMap::IndexOf(33, 61), CHouseMap::kPlot);
  ASSERT_TRUE(map.FindCellWithCode(row, column, CHouseMap::kPlot));
  EXPECT_EQ(row, 33);
  EXPECT_EQ(column, 61);
  // Nothing of the code anywhere: the rings end at the map's edges.
  row = column = 255;
  EXPECT_FALSE(map.FindCellWithCode(row, column, CHouseMap::kSecondPlot));
  // Far cells are found too, the nearer ring first.
  map.SetCell(CHouseMap::IndexOf(5, 200), CHouseMap::kSecondPlot);
  map.SetCell(CHouseMap::IndexOf(120, 10), CHouseMap::kSecondPlot);
  row = 20;
  column = 180;
  // From (20,180), (5,200) is 15 rows and 20 columns off and (120,10) 100 rows and 170 columns, so
  // the first lies in a nearer ring.
  EXPECT_TRUE(map.FindCellWithCode(row, column, CHouseMap::kSecondPlot));
  EXPECT_EQ(row, 5);
  EXPECT_EQ(column, 200);
}

TEST(HouseMap, FootprintsNearTheEndStayInsideTheGrid) {
  CHouseMap map;
  map.BuildDefaultPlot();
  // Every tree bit set: the words after the cells would show a write past the last cell.
  for (int32_t i = 0; i < kCells; ++i) map.SetTreePair(static_cast<uint8_t>(i / 226), static_cast<uint8_t>(i % 226));
  std::vector<bool> trees(kCells);
  for (int32_t i = 0; i < kCells; ++i) trees[i] = map.IsTreeCell(i);
  const auto before = map.GetCells();
  // At the last row and column the footprint is expected to leave every cell code unchanged.
  map.PlaceFootprint(127, 225, 6, 6, true);
  map.MarkSiteMargin(127, 222);
  EXPECT_EQ(map.GetCells(), before);
  // Rows near the bottom and columns at both edges and the middle; odd rows pass true, even rows
  // false.
  for (uint8_t row : {122, 125, 126, 127})
    for (uint8_t column : {0, 1, 110, 221, 224, 225}) {
      map.PlaceFootprint(row, column, 6, 6, row & 1);
      map.FreeFootprint(row, column, true);
      map.MarkStallCells(row, column);
      map.MarkPlotRuns(row, column);
      map.ClearPlotMarks(CHouseMap::IndexOf(row, column), 10);
    }
  for (int32_t i = 0; i < kCells; ++i) ASSERT_EQ(map.IsTreeCell(i), trees[i]) << i;
}

TEST(HouseMap, FootprintMarksBodyAndMarginAndFreesThem) {
  CHouseMap map;
  map.BuildDefaultPlot();
  map.PlaceFootprint(60, 100, 6, 6, true);
  EXPECT_EQ(map.GetCodeAt(60, 100), CHouseMap::kLargeBody);
  // The body reaches ten columns left of the anchor, and column 102 is margin.
  EXPECT_EQ(map.GetCodeAt(60, 90), CHouseMap::kLargeBody);
  EXPECT_EQ(map.GetCodeAt(60, 102), CHouseMap::kMargin);
  EXPECT_EQ(map.GetCodeAt(60, 114), CHouseMap::kFree);  // plot marks cleared round it
  EXPECT_EQ(map.GetCodeAt(60, 118), CHouseMap::kPlot);
  map.FreeFootprint(60, 100, true);
  EXPECT_EQ(map.GetCodeAt(60, 100), CHouseMap::kPlot);
  EXPECT_EQ(map.GetCodeAt(60, 90), CHouseMap::kFree);
  EXPECT_EQ(map.GetCodeAt(60, 102), CHouseMap::kFree);
  // Column 96, freed above, is marked as plot again.
  map.MarkPlotRuns(60, 100);
  EXPECT_EQ(map.GetCodeAt(60, 96), CHouseMap::kPlot);
}

// A house footprint may cover a gate's cells (an island's tavern is placed by chance): the
// load marks the gates again and must leave the house standing, so the map saves as it loaded.
TEST(HouseMap, AHouseOverAGateSurvivesSaveAndLoad) {
  CHouseMap map;
  map.BuildDefaultPlot();
  map.SetGate(0, SMapPos{60, 100});
  map.SetGate(1, SMapPos{90, 140});
  map.MarkGates();
  // Marking puts the gate code one column left of the gate position.
  ASSERT_EQ(map.GetCodeAt(60, 99), CHouseMap::kGate);
  map.PlaceFootprint(60, 106, 6, 6, true);
  const uint8_t covered = map.GetCodeAt(60, 99);
  // The footprint anchored at (60,106) covers that gate cell.
  ASSERT_NE(covered, CHouseMap::kGate);
  ASSERT_TRUE(map.IsBuildingBody(60 * 226 + 99));
  const std::vector<uint8_t> first = SaveBytes(map);
  CHouseMap loaded;
  LoadInto(loaded, first);
  EXPECT_EQ(loaded.GetCodeAt(60, 99), covered);
  EXPECT_EQ(SaveBytes(loaded), first);
  EXPECT_EQ(loaded.GetCodeAt(90, 139), CHouseMap::kGate);  // an uncovered gate is marked as before
}

TEST(HouseMap, ExpansionPlanReleasesAQuarterThenThreeStages) {
  // Sides 0 to 7 and 200; with 200 every free cell is expected to be released at once.
  for (uint8_t side : {0, 1, 2, 3, 4, 5, 6, 7, 200}) {
    SCOPED_TRACE(static_cast<int>(side));
    CHouseMap map;
    map.BuildDefaultPlot();
    map.SetSides(side, side);
    map.SetLandPos({100, 30});
    int32_t free = 0;
    // Codes 0 to 5 count as free ground here.
    for (int32_t i = 0; i < kCells; ++i) free += map.GetCode(i) <= 5;
    CExpansionPlan plan;
    plan.Build(map);
    const auto released = [&] {
      int32_t n = 0;
      for (int32_t i = 0; i < kCells; ++i) n += map.GetCode(i) <= 5 && !plan.IsBlocked(i);
      return n;
    };
    // Other sides release a quarter, rounded down by integer division.
    EXPECT_EQ(released(), side == 200 ? free : free / 4);
    for (int stage = 1; stage <= 3; ++stage) plan.AdvanceStage();
    EXPECT_EQ(released(), free);
    // A fourth advance reports stage 4 and releases nothing more.
    plan.AdvanceStage();
    EXPECT_EQ(plan.GetStage(), 4);
    EXPECT_EQ(released(), free);
  }
}

TEST(HouseMap, WalkGridClearsItsOwnBits) {
  struct SGrid : IWalkGrid {
    // The 0xAB fill shows which cells the build leaves alone.
    std::vector<uint8_t> cells = std::vector<uint8_t>(kSize * kSize, 0xAB);
    int32_t gates[4] = {};
    uint8_t* GetCells() override { return cells.data(); }
    void SetLandMarker(int32_t, int32_t) override {}
    void SetCentreMarker(int32_t, int32_t) override {}
    void SetGates(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override {
      gates[0] = x0, gates[1] = y0, gates[2] = x1, gates[3] = y1;
    }
  } grid;
  CHouseMap map;
  LoadInto(map, ShippedPlot("Havana"));
  // Building with true clears only the walk-grid flag; building again with false also clears the
  // walkers flag.
  map.BuildWalkGrid(grid, true);
  EXPECT_EQ(map.GetDirty(), CHouseMap::kDirtyAll & ~CHouseMap::kDirtyWalkGrid);
  map.BuildWalkGrid(grid, false);
  EXPECT_EQ(map.GetDirty(), CHouseMap::kDirtyAll & ~(CHouseMap::kDirtyWalkGrid | CHouseMap::kDirtyWalkers));
  const SMapPos gate = map.GetGate(0);
  EXPECT_EQ(grid.gates[0], CHouseMap::WalkX(gate.row, gate.column));
  EXPECT_EQ(grid.cells[0], 9);
  // Rows are 241 cells wide, so this index is the start of row 240.
  EXPECT_EQ(grid.cells[240 * 241], 0xAB);  // row 240 is the receiver's
  const SMapPos centre = map.GetCentre();
  // The centre's cell in the walk grid is expected to hold 8, and cell 0 holds 9.
  EXPECT_EQ(grid.cells[CHouseMap::WalkY(centre.row, centre.column) * 241 + CHouseMap::WalkX(centre.row, centre.column)], 8);
}

TEST(HouseMap, StreetCountsStayWithinSeven) {
  CHouseMap map;
  // The street count lives in the top three bits, so nine additions stop at 7.
  for (int k = 0; k < 9; ++k) map.AddStreetRef(500);
  EXPECT_EQ(map.GetCell(500) >> 5, 7);
  // Nine removals stop at zero and leave the whole cell at 0.
  for (int k = 0; k < 9; ++k) map.RemoveStreetRef(500);
  EXPECT_EQ(map.GetCell(500), 0);
  // Indices below 0 or at kCells are ignored.
  map.AddStreetRef(-1);
  map.AddStreetRef(kCells);
  EXPECT_FALSE(map.HasStreet(kCells));
  EXPECT_EQ(map.GetCode(-5), CHouseMap::kOutside);
}

TEST(HouseMap, MutatedRecordsLoadOrThrowAndNeverCrash) {
  const std::vector<uint8_t> original = ShippedPlot("Havana");
  const std::vector<uint8_t> old = Version2().bytes;
  // A fixed seed gives the same mutations on every run.
  std::mt19937 random(20240521);
  int thrown = 0;
  for (int round = 0; round < 2000; ++round) {
    // Every third round mutates the version-2 record, the others the version-9 one.
    std::vector<uint8_t> bytes = round % 3 == 0 ? old : original;
    const int changes = 1 + static_cast<int>(random() % 6);
    // Each change hits the first 400 bytes or the last 200.
    for (int k = 0; k < changes; ++k) {
      // The header and the positions are the interesting part; the cells take any byte.
      const size_t at = random() % 2 == 0 ? random() % std::min<size_t>(bytes.size(), 400)
                                           : bytes.size() - 1 - random() % std::min<size_t>(bytes.size(), 200);
      bytes[at] = static_cast<uint8_t>(random());
    }
    // Every seventh round also cuts the record to a random shorter length.
    if (round % 7 == 0) bytes.resize(random() % bytes.size());
    CHouseMap map;
    try {
      LoadInto(map, bytes);
      // What loads can be used: searched, marked and saved.
      uint8_t row = 255, column = 255;
      map.FindHouseSite(row, column, false);
      for (uint32_t g = 0; g < 2; ++g) map.IsNearGate(map.GetGate(g).row, map.GetGate(g).column);
      std::vector<uint8_t> mask(kCells);
      map.BlockedMask(mask.data());
      // Whatever loads must save to a full-size record.
      EXPECT_EQ(SaveBytes(map).size(), CHouseMap::kRecordSize);
    } catch (const CLoadExeption&) {
      ++thrown;
    }
  }
  // More than 100 failures shows that the mutations reach the checks, not only cell bytes.
  EXPECT_GT(thrown, 100);
}

TEST(TownNames, ListsSeventySixTownsThenTheHideouts) {
  // 76 towns, with the end marker at index 76.
  EXPECT_EQ(NTownNames::CountTowns(), 76);
  EXPECT_STREQ(NTownNames::GetName(0), "CorpusChristi");
  EXPECT_STREQ(NTownNames::GetName(75), "Barcelona");
  EXPECT_TRUE(NTownNames::IsEndMarker(NTownNames::GetName(76)));
  // Plot files run past the town names; index 80 names a hideout's plot.
  EXPECT_STREQ(NTownNames::GetPlotFile(80), "towns\\O_Piratenhorst_Stadtplatz.tow");
  // Index kPlotCount is past the plot list and gives an empty string; name 200 gives null.
  EXPECT_STREQ(NTownNames::GetPlotFile(NTownNames::kPlotCount), "");
  EXPECT_EQ(NTownNames::GetName(200), nullptr);
}
