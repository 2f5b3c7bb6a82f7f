#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Towns/StreetSystem.h"

namespace {
constexpr int32_t kCells = CHouseMap::kCells;
using SSegment = CStreetSystem::SSegment;

int32_t Cell(int32_t row, int32_t column) { return CHouseMap::IndexOf(row, column); }

class Streets : public ::testing::Test {
 protected:
  void SetUp() override {
    map.BuildDefaultPlot();
    map.SetDefaultSites(true, 0);
  }
  // The street counts the kept segments give, cell by cell, against the map's.
  void ExpectCountsFromSegments() const {
    CHouseMap fresh = map;
    for (int32_t i = 0; i < kCells; ++i) fresh.SetCell(i, static_cast<uint8_t>(map.GetCell(i) & 0x1F));
    for (const SSegment& s : streets.GetSegments()) streets.Mark(fresh, s);
    for (int32_t i = 0; i < kCells; ++i) ASSERT_EQ(map.GetCell(i), fresh.GetCell(i)) << "cell " << i;
  }
  // Every kept segment is valid and runs over open cells only.
  void ExpectSegmentsOpen() const {
    for (const SSegment& s : streets.GetSegments()) {
      ASSERT_TRUE(CStreetSystem::IsValid(s));
      int32_t c = s.First();
      for (int guard = 0; guard < 300; ++guard) {
        for (int32_t cell : {c, c + 1, c + 2, (c & 1) ? c + 227 : c - 225})
          ASSERT_FALSE((CStreetSystem::kCheckBlocked >> map.GetCode(cell)) & 1) << "segment through cell " << cell;
        if (c == s.Second()) break;
        c = CStreetSystem::Step(c, s.GetAxis());
      }
    }
  }
  // Fixed ground blocks new streets and existing ones alike.
  void Block(int32_t row, int32_t column) { map.SetCell(Cell(row, column), CHouseMap::kFixed); }
  size_t CountAxis(uint8_t axis) const {
    size_t n = 0;
    for (const SSegment& s : streets.GetSegments()) n += s.GetAxis() == axis;
    return n;
  }

  CHouseMap map;
  CStreetSystem streets;
};
}  // namespace

TEST_F(Streets, SegmentsAreNormalisedOrNotKept) {
  EXPECT_FALSE(streets.AddSegment(map, Cell(50, 50), Cell(50, 50)));
  // No common row, column, u or v: the pair collapses onto its second cell.
  const SSegment collapsed = CStreetSystem::Normalise(Cell(50, 50), Cell(57, 61));
  EXPECT_EQ(collapsed.First(), Cell(57, 61));
  EXPECT_FALSE(CStreetSystem::IsValid(collapsed));
  EXPECT_FALSE(streets.AddSegment(map, Cell(50, 50), Cell(57, 61)));
  EXPECT_TRUE(streets.GetSegments().empty());

  struct SCase {
    int32_t a, b;
    uint8_t axis;
    int32_t first;
  };
  const SCase cases[] = {
      {Cell(60, 80), Cell(50, 80), 0, Cell(50, 80)},  // a column
      {Cell(50, 90), Cell(50, 80), 2, Cell(50, 80)},  // a row of one parity
      {Cell(50, 81), Cell(45, 91), 3, Cell(50, 81)},  // equal u
      {Cell(55, 90), Cell(50, 80), 1, Cell(50, 80)},  // equal v
  };
  for (const SCase& c : cases) {
    const SSegment s = CStreetSystem::Normalise(c.a, c.b);
    EXPECT_EQ(s.GetAxis(), c.axis);
    EXPECT_EQ(s.First(), c.first);
    EXPECT_TRUE(CStreetSystem::IsValid(s));
    ASSERT_TRUE(streets.AddSegment(map, c.a, c.b));
  }
  ExpectCountsFromSegments();
  EXPECT_TRUE(map.HasStreet(Cell(55, 80)));
}

TEST_F(Streets, LoadsMakeRoomForTheirSegmentsAndSaveAgain) {
  for (uint16_t count : {19, 100}) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
    for (uint16_t i = 0; i < count; ++i)
      for (uint8_t v : {uint8_t(10), static_cast<uint8_t>(i % 200), uint8_t(20), static_cast<uint8_t>(i % 200), uint8_t(0)})
        bytes.push_back(v);
    CStreetSystem loaded;
    MemStream in(bytes.data(), bytes.size());
    loaded.Load(in);
    EXPECT_EQ(loaded.GetSegments().size(), count);
    EXPECT_EQ(loaded.GetCapacity(), count == 19 ? 32u : 120u);
    EXPECT_EQ(MemStream::SaveTwoPass([&](MemStream& s) { loaded.Save(s); }), bytes);
  }
  // A count beyond the bytes is refused before any room is made.
  std::vector<uint8_t> lying = {0xFF, 0xFF, 1, 2, 3};
  MemStream in(lying.data(), lying.size());
  CStreetSystem loaded;
  try {
    loaded.Load(in);
    FAIL();
  } catch (const CLoadExeption& e) {
    EXPECT_EQ(e.GetLine(), MemStream::kLineShort);
  }
}

TEST_F(Streets, TracingStopsAtTheFirstStreetMet) {
  ASSERT_TRUE(streets.AddSegment(map, Cell(40, 100), Cell(80, 100)));
  const int32_t reached = streets.BuildStreet(map, Cell(60, 60), Cell(60, 140));
  EXPECT_TRUE(map.HasStreetsAbove(reached));
  EXPECT_LT(reached % 226, 104);
  ExpectCountsFromSegments();
  // Round an obstacle: the trace keeps going and arrives.
  streets.Clear();
  CHouseMap blocked;
  blocked.BuildDefaultPlot();
  map = blocked;
  for (int32_t r = 55; r <= 65; ++r) Block(r, 100);
  EXPECT_EQ(streets.BuildStreet(map, Cell(60, 80), Cell(60, 120)), Cell(60, 120));
  ExpectSegmentsOpen();
}

TEST_F(Streets, ExtensionsStartAtTheNearerGate) {
  // A building whose margin the street comes to; the second gate (30, 40) lies nearer.
  map.PlaceFootprint(62, 110, 6, 6, true);
  EXPECT_FALSE(streets.ExtendTo(map, 90, 60));  // no margin run round the cell
  EXPECT_TRUE(streets.ExtendTo(map, 62, 112));
  ASSERT_FALSE(streets.GetSegments().empty());
  const SSegment first = streets.GetSegments().front();
  EXPECT_LE(std::abs(first.row1 - 31), 2);
  EXPECT_LE(std::abs(first.column1 - 40), 2);
  EXPECT_TRUE(map.HasStreet(streets.GetSegments().back().Second()));
  EXPECT_EQ(map.GetDirty() & CHouseMap::kDirtyStreets, CHouseMap::kDirtyStreets);
  // A target already on a street, or without a run of margin round it, is left alone.
  const size_t before = streets.GetSegments().size();
  const SSegment last = streets.GetSegments().back();
  EXPECT_FALSE(streets.ExtendTo(map, last.row2, last.column2));
  CHouseMap empty;
  EXPECT_FALSE(streets.ExtendTo(empty, 60, 60));
  EXPECT_EQ(streets.GetSegments().size(), before);
  ExpectCountsFromSegments();
}

TEST_F(Streets, ConnectingStreetsReachAStreetOneStepAway) {
  // A loose end right next to a street going down the column.
  ASSERT_TRUE(streets.AddSegment(map, Cell(40, 101), Cell(80, 101)));
  const size_t before = streets.GetSegments().size();
  streets.ConnectToStreets(map, Cell(60, 100), true);
  EXPECT_GT(streets.GetSegments().size(), before);
  ExpectCountsFromSegments();
}

TEST_F(Streets, ObstaclesSplitRowsAndBridgeDiagonals) {
  // A row (axis 2) and a line of equal v (axis 1), each with a building on its middle.
  ASSERT_TRUE(streets.AddSegment(map, Cell(30, 40), Cell(30, 160)));
  ASSERT_TRUE(streets.AddSegment(map, Cell(70, 40), Cell(100, 100)));
  ASSERT_EQ(CStreetSystem::Normalise(Cell(70, 40), Cell(100, 100)).GetAxis(), 1);
  map.PlaceFootprint(33, 104, 6, 6, true);
  map.PlaceFootprint(88, 78, 6, 6, true);
  streets.Validate(map);
  EXPECT_EQ(map.GetDirty() & CHouseMap::kDirtyStreets, 0);
  ExpectSegmentsOpen();
  ExpectCountsFromSegments();
  // The row is cut in two with connecting streets at the loose ends; the diagonal goes round.
  size_t rowParts = 0;
  for (const SSegment& s : streets.GetSegments()) rowParts += s.GetAxis() == 2 && s.row1 == 30;
  EXPECT_EQ(rowParts, 2u);
  EXPECT_GE(CountAxis(3), 1u);
  // Checked again without a change: nothing happens.
  const std::vector<SSegment> kept = streets.GetSegments();
  streets.Validate(map);
  EXPECT_EQ(streets.GetSegments(), kept);
}

TEST_F(Streets, OverlappingSegmentsMerge) {
  ASSERT_TRUE(streets.AddSegment(map, Cell(20, 60), Cell(50, 60)));
  ASSERT_TRUE(streets.AddSegment(map, Cell(40, 60), Cell(70, 60)));
  map.SetDirty(CHouseMap::kDirtyStreets);
  streets.Validate(map);
  ASSERT_EQ(streets.GetSegments().size(), 1u);
  EXPECT_EQ(streets.GetSegments()[0], CStreetSystem::Normalise(Cell(20, 60), Cell(70, 60)));
  ExpectCountsFromSegments();
}

TEST_F(Streets, RandomObstaclesLeaveOpenStreetsAndMatchingCounts) {
  std::mt19937 random(7);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    SetUp();
    streets.Clear();
    for (int k = 0; k < 12; ++k) {
      const int32_t r = 10 + static_cast<int32_t>(random() % 100), c = 20 + static_cast<int32_t>(random() % 180);
      const int32_t axis = static_cast<int32_t>(random() % 4), length = 5 + static_cast<int32_t>(random() % 40);
      int32_t b = Cell(r, c);
      for (int32_t s = 0; s < length; ++s) b = CStreetSystem::Step(b, axis);
      if (CHouseMap::InMap(b)) streets.AddSegment(map, Cell(r, c), b);
    }
    for (int k = 0; k < 6; ++k)
      map.PlaceFootprint(static_cast<uint8_t>(10 + random() % 100), static_cast<uint8_t>(20 + random() % 180), 6, 6, true);
    streets.Validate(map);
    ExpectSegmentsOpen();
    ExpectCountsFromSegments();
  }
}
