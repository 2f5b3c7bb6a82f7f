// The coast line before a town: building it from a coast model's points, the land test, what
// it does to a ship that comes close, and its save form against damage.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SeaBattle/Coast/CoastHolder.h"
#include "SeaBattle/Coast/CoastLine.h"
#include "SeaBattle/LoadLines.h"
#include "SeaBattle/ShipLocal.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Random.h"
#include "Simulation/Templates/MemStream.h"
#include "plexa/IniFile.h"
#include "support/DamagedImages.h"

namespace {

// A coast model laid out as the coast reads it: vertices 0 and 1 the start, and in each group
// of six (the first holding the start) the candidates 4 and 5; (x, height, y) triples.
std::vector<float> Model(const std::vector<std::pair<float, float>>& points) {
  std::vector<float> v;
  const auto put = [&v](float x, float y) { v.insert(v.end(), {x, 0.0f, y}); };
  put(points[0].first, points[0].second);
  put(points[0].first, points[0].second);
  for (size_t g = 1; g < points.size(); ++g) {
    for (int k = g == 1 ? 2 : 0; k < 4; ++k) put(-99999, -99999);  // never read
    put(points[g].first, points[g].second);
    put(points[g].first, points[g].second);
  }
  return v;
}

// A coast across the arena along y = 600 (land to the south), open sea to the north.
std::vector<float> SouthCoast() { return Model({{300, 600}, {1500, 600}, {2800, 600}, {4000, 600}}); }

class CoastLine : public ::testing::Test {
 protected:
  void SetUp() override { GetBattleConstants().Load(NPlexa::CIniFile()); }
};

TEST_F(CoastLine, LongPiecesSplitAtHalvesUntilTheyFit) {
  CCoastLine coast;
  coast.AddSegment(0, 100, 500, 100);
  coast.BuildOrders();
  ASSERT_EQ(coast.GetSegmentCount(), 8u);
  for (uint16_t i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(coast.GetSegment(i)->halfLength, 31.25f);
    EXPECT_FLOAT_EQ(coast.GetSegment(i)->midX, 31.25f + 62.5f * i);
  }
  // The pieces of a coast that reaches no number are dropped.
  coast.AddSegment(NAN, 0, 5, 5);
  EXPECT_EQ(coast.GetSegmentCount(), 8u);
}

TEST_F(CoastLine, TheLandTestCountsCrossingsOfARayByTheOpenSeasSide) {
  // Direction 0 (open sea north): a vertical ray towards larger y.
  CCoastLine south;
  const std::vector<float> model = SouthCoast();
  south.Build(model.data(), 3, static_cast<uint32_t>(model.size() / 3), 0, 0, 0);
  EXPECT_TRUE(south.IsOnLand(2000, 300));
  EXPECT_FALSE(south.IsOnLand(2000, 900));
  // Direction 2 (open sea east): a horizontal ray towards larger x sees a coast along y.
  CCoastLine east;
  const std::vector<float> westCoast = Model({{600, 300}, {600, 1500}, {600, 3500}});
  east.Build(westCoast.data(), 3, static_cast<uint32_t>(westCoast.size() / 3), 0, 0, 2);
  EXPECT_TRUE(east.IsOnLand(300, 2000));
  EXPECT_FALSE(east.IsOnLand(900, 2000));
}

TEST_F(CoastLine, TheRayCountsTheLeftEndOfASegmentButNotItsRight) {
  CCoastLine coast;
  coast.AddSegment(1000, 500, 1060, 500);
  coast.Build(nullptr, 3, 0, 0, 0, 0);  // no model: the orders and the open sea's side only
  EXPECT_TRUE(coast.IsOnLand(1000, 400));
  EXPECT_FALSE(coast.IsOnLand(1060, 400));
  EXPECT_FALSE(coast.IsOnLand(1000, 600));
}

TEST_F(CoastLine, AHullOverTheLineIsNudgedOutAndArcsBeyond32AreIgnored) {
  CCoastLine coast;
  coast.AddSegment(0, 100, 60, 100);
  coast.BuildOrders();
  CShipLocal ship;
  ship.Body().Place(30, 95, 0);
  SCoastContacts near;
  coast.Handle(near, ship, 0, 40);
  EXPECT_NEAR(ship.GetX(), 30, 1e-4);
  EXPECT_NEAR(ship.GetY(), 80, 1e-4);  // 15 further from the line
  EXPECT_TRUE(near.overlap);
  EXPECT_EQ(near.factor, 1.0f);
  EXPECT_EQ(near.arcs, 1);

  SCoastContacts contacts;
  for (int i = 0; i < 40; ++i) {
    const float a = i * 0.15f;
    contacts.AddArc(std::sin(a), std::cos(a), std::sin(a + 0.01f), std::cos(a + 0.01f));
  }
  EXPECT_EQ(contacts.arcs, SCoastContacts::kMaxArcs);
  // Overlapping arcs merge into one.
  SCoastContacts merged;
  merged.AddArc(0, 1, 1, 1);    // bytes 0..32
  merged.AddArc(0.5f, 1, 1, 0);  // 17..64
  ASSERT_EQ(merged.arcs, 1);
  EXPECT_EQ(merged.from[0], 0);
  EXPECT_EQ(merged.to[0], 64);
}

TEST_F(CoastLine, ThePassReachesTheCoastBesideAShipPastStraightStretchesOnTheWay) {
  // A coast drawn along a town's ground has long straight stretches: pieces whose middles share
  // their x (north-south) or their y (east-west). Between the start cursors and the ship lie
  // one of each; the piece beside the ship lies beyond both.
  CCoastLine coast;
  coast.AddSegment(0, 30, 60, 30);         // beside the ship
  coast.AddSegment(1500, 500, 1500, 1300);  // north-south: ten middles at x 1500
  coast.AddSegment(500, 1500, 1300, 1500);  // east-west: ten middles at y 1500
  coast.AddSegment(4970, 5000, 5030, 5000);  // far away: the cursors start past the stretches
  coast.BuildOrders();
  CShipLocal ship;
  ship.Body().Place(30, 40, 0);
  uint16_t xCursor = CCoastSegment::kNone, yCursor = CCoastSegment::kNone;
  coast.Collide(ship, xCursor, yCursor);
  // Its hull (130 long) over the line, 10 from it: pushed out to half its length.
  EXPECT_NEAR(ship.GetY(), 95, 1e-3);
  ASSERT_NE(coast.GetSegment(xCursor), nullptr);
  EXPECT_FLOAT_EQ(coast.GetSegment(xCursor)->midX, 30);
}

TEST_F(CoastLine, SavedAndLoadedItSavesTheSameAndDamageIsRefused) {
  CCoastHolder holder;
  const std::vector<float> model = SouthCoast();
  holder.Build(model.data(), 3, static_cast<uint32_t>(model.size() / 3), 0, 0, 0);
  ASSERT_TRUE(holder.HasCoast());
  holder.SetCursors(3, 5, 7);
  const std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) { holder.Save(s); });
  CCoastHolder loaded;
  std::vector<uint8_t> copy = image;
  MemStream in(copy.data(), copy.size());
  loaded.Load(in, 0);
  EXPECT_EQ(MemStream::SaveTwoPass([&](MemStream& s) { loaded.Save(s); }), image);
  EXPECT_TRUE(loaded.IsOnLand(2000, 300));

  // Links, cursors and orders that leave the pool or run in a circle are refused.
  const auto failure = [](std::vector<uint8_t> bytes) -> std::string {
    try {
      CCoastHolder h;
      MemStream s(bytes.data(), bytes.size());
      h.Load(s, 0);
    } catch (const CLoadExeption& e) {
      return std::string(e.GetFile()) + ":" + std::to_string(e.GetLine());
    }
    return "";
  };
  const uint16_t capacity = loaded.GetLine()->GetCapacity();
  const size_t records = 61 + 8 + 2 * size_t{capacity};
  const auto setU16 = [](std::vector<uint8_t> b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
    return b;
  };
  const std::string coast = std::string(NSeaBattleLoad::kCoastSource) + ":";
  EXPECT_EQ(failure(setU16(image, records + 20, capacity)), coast + "104");  // a prevX past the pool
  EXPECT_EQ(failure(setU16(image, records + 22, 0)), coast + "104");         // nextX that does not name it back
  EXPECT_EQ(failure(setU16(image, image.size() - 5, capacity + 3)), coast + "104");  // the x cursor
  EXPECT_EQ(failure(setU16(image, 12, capacity + 3)), coast + "105");        // a slot's cursor
  EXPECT_EQ(failure(setU16(image, 12, 65535)), "");

  CRandom random;
  random.Seed(66);
  ExpectDamagedImagesLoadOrAreRefused(image, 3000, random, [](std::vector<uint8_t> bytes) {
    CCoastHolder h;
    MemStream s(bytes.data(), bytes.size());
    h.Load(s, 0);
    h.IsOnLand(2000, 300);
  });
}
}  // namespace
